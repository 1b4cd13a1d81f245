// In-app locations: the location parser, the route table and the form codec
// of their queries, with the codec's round trips.
#include "fuzzsupport.h"

#include "core/net/querycodec.h"
#include "pages/routetable.h"
#include "ui/location.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzzing::textOf(data, size);
    if (const auto location = parseLocation(text)) {
        (void)routeFor(*location);
        (void)pathSegments(*location);
        (void)locationKey(*location);
        (void)locationId(*location);
        (void)locationParams(*location);
        (void)placeholderTitle(locationKey(*location));
    }
    (void)parseWholeNumber(text);

    // The codec: a URL with a query splits and joins back unchanged (an empty
    // query loses its "?"), a text encodes and decodes back unchanged, and
    // encoded pairs parse back to themselves.
    const UrlParts parts = splitUrl(text);
    if (!parts.query.isEmpty() && parts.join() != text)
        fuzzing::fail("a URL does not join back from its parts");
    const QueryItems items = parseQuery(parts.query);
    (void)encodeQuery(items);
    if (formDecode(formEncode(text)) != text)
        fuzzing::fail("a text does not decode back from its form encoding");
    QueryItems pairs;
    for (const QString &piece : text.split(u'\n'))
        pairs.append({piece, piece.toUpper()});
    if (parseQuery(encodeQuery(pairs)) != pairs)
        fuzzing::fail("encoded pairs do not parse back");
    QueryItems edited = items;
    setQueryValue(edited, text.left(8), text);
    (void)queryValue(edited, text.left(8));
    return 0;
}
