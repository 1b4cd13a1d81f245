// Values found in JSON text by their place (the download list's reader):
// on any text that is JSON, each list's and object's spans parse to the
// values the whole text's parse holds, in order, down every level.
#include "fuzzsupport.h"

#include "core/json/jsonscan.h"

using namespace velmora;

namespace {

void checkSpans(const QByteArray &text, qsizetype at, const Json &expected, int depth)
{
    if (depth > 20 || !(expected.is_object() || expected.is_array()))
        return;
    const qsizetype end = jsonscan::skipValue(text, at);
    if (end > text.size() || jsonscan::parseSpan(text, at, end) != expected)
        fuzzing::fail("a value's span is not the value");
    Json rebuilt = expected.is_object() ? Json::object() : Json::array();
    jsonscan::eachEntry(text, at, [&](qsizetype keyFrom, qsizetype keyTo, qsizetype from, qsizetype to) {
        if (from < at || to > end || from >= to)
            fuzzing::fail("a span outside its container");
        const Json value = jsonscan::parseSpan(text, from, to);
        if (value.is_discarded())
            fuzzing::fail("a span that is not JSON");
        if (expected.is_object()) {
            const Json key = jsonscan::parseSpan(text, keyFrom, keyTo);
            if (!key.is_string())
                fuzzing::fail("a key's span that is not a string");
            // A repeated key: the last value, at the first key's place.
            rebuilt[key.get<std::string>()] = value;
        } else {
            rebuilt.push_back(value);
        }
        checkSpans(text, from, value, depth + 1);
    });
    if (rebuilt != expected)
        fuzzing::fail("the spans do not make the parsed value");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text = fuzzing::bytesOf(data, size);
    // The reader's own precondition: text checked whole first.
    if (nestsTooDeep(text) || !Json::accept(text.constBegin(), text.constEnd()))
        return 0;
    const Json whole = Json::parse(text.constBegin(), text.constEnd(), nullptr, false);
    if (whole.is_discarded())
        return 0;
    checkSpans(text, jsonscan::skipSpace(text, 0), whole, 0);
    return 0;
}
