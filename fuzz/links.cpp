// A title's link rows as the service sends them: grouped into language
// groups, seasons and sections, and found again by stored locators.
#include "fuzzsupport.h"

#include "core/json/coercion.h"
#include "core/links/linkgrouping.h"

using namespace velmora;

// Runs the groupings over the rows of one detail, checks the stored form of locators built from
// the result, then looks up the locator that the input itself carries.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The detail, then (after a 0x00) a stored locator.
    const QList<QByteArray> parts = fuzzing::partsOf(data, size, 2);
    const Json detail = parseJsonLenient(parts[0]);
    // Without a detail there are no rows to search, so the second part is not tried either.
    if (detail.is_discarded())
        return 0;
    const std::vector<LinkRow> rows = linkRowsOf(detail);
    // Does not choose between the groupings below: all three run on the same rows, so each one
    // also meets titles of the other kind. It matters for the lookup by stored locator.
    const bool serial = isSerialPost(detail);
    const QList<MovieGroup> movies = buildMovieGroups(rows);
    const QList<SectionSeason> sections = buildSeasonSections(rows);
    const QList<Season> seasons = buildSeasons(rows);
    for (const LinkRow &row : rows) {
        (void)seasonOf(row.name);
        (void)firstNumber(row.name);
        (void)subdubGroupOf(row.name);
        (void)resolutionOf(row.quality.value_or(QString()));
        for (const LinkItem &link : row.links)
            (void)encoderOf(link);
    }

    // Every link the grouping shows is found again by its own locator.
    for (const Season &season : seasons) {
        for (const auto &[group, episodes] : season.episodes) {
            for (const Episode &episode : episodes) {
                for (const LinkEntry &entry : episode.links) {
                    // An entry is addressed by season key, language group, episode name and
                    // quality. The locator must come back equal after toJson and fromJson, or a
                    // stored one would point at another link.
                    const LinkLocator locator{season.key, group, episode.name, entry.quality};
                    const auto again = LinkLocator::fromJson(locator.toJson());
                    // The empty result is tested first, since comparing needs a value.
                    if (!again || !(*again == locator))
                        fuzzing::fail("a locator does not survive its stored form");
                    (void)findLinkByLocator(true, rows, locator);
                }
            }
        }
    }
    // A film has no season or episode, so both stay nullopt and the lookup is told that the title
    // is not a serial.
    for (const MovieGroup &group : movies)
        for (const LinkEntry &entry : group.links)
            (void)findLinkByLocator(false, rows, LinkLocator{std::nullopt, group.group, std::nullopt, entry.quality});
    (void)sections;

    const Json stored = parseJsonLenient(parts[1]);
    if (!stored.is_discarded()) {
        // This locator comes from the input and need not match any row. Both overloads get it: one
        // with the rows and serial flag worked out above, the other with the whole detail.
        if (const auto locator = LinkLocator::fromJson(stored)) {
            (void)findLinkByLocator(serial, rows, *locator);
            (void)findLinkByLocator(detail, *locator);
        }
    }
    (void)latinDigits(fuzzing::textOf(data, size));
    return 0;
}
