// Groups the links of a large series (30 seasons x 40 episodes x 6 qualities
// x 3 language groups) into season sections and into seasons with the
// client's grouping and with a plain version of the same rules written here,
// and prints the times and their ratios.
//
//   bench_linkgrouping [--quick]
// --quick only checks that both groupings agree with their plain versions
// (exit 1 otherwise); no time is judged.

#include "core/json/coercion.h"
#include "core/links/linkgrouping.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <map>

using namespace velmora;

namespace {

// Builds 30 x 3 x 6 = 540 regular rows of 40 links each, then three odd ones: 543 rows and 21,603
// links. The rows go through JSON so that both groupings start from what LinkRow::fromJson makes.
std::vector<LinkRow> largeSeries()
{
    const QStringList qualities = {"480p", "720p", "720p x265", "1080p", "1080p x265", "4K"};
    const QStringList groups = {"دوبله فارسی", "زیرنویس چسبیده", ""};
    Json rows = Json::array();
    for (int s = 1; s <= 30; ++s) {
        // Even seasons get a doubled space, a Persian zero and a trailing space, so the name needs
        // cleaning and digit mapping: for s = 2 the digits read "۰2", which becomes "02" and then
        // 2.
        const QString season = s % 2 ? QStringLiteral("فصل %1").arg(s) : QStringLiteral("فصل  ۰%1 ").arg(s);
        for (const QString &g : groups) {
            for (const QString &q : qualities) {
                Json row = {{"name", season.toStdString()}, {"quality", q.toStdString()}, {"medium_size", "400MB"}};
                // The third language group is empty and leaves the key out altogether, which
                // exercises the case of a row without subdub.
                if (!g.isEmpty())
                    row["subdub"] = g.toStdString();
                Json links = Json::array();
                for (int e = 40; e >= 1; --e) { // served in reverse, so the sort has work
                    links.push_back(
                        {{"name", QStringLiteral(" قسمت %1 ").arg(e).toStdString()},
                         {"link",
                          QStringLiteral("https://dl.example/s%1/e%2/%3.mkv").arg(s).arg(e).arg(q).toStdString()},
                         {"screenshot", "Encoder: Pahe"},
                         {"filesize", "420 MB"}});
                }
                row["links"] = links;
                rows.push_back(row);
            }
        }
    }
    // A few rows off the common shape: a season named by a word, one without
    // links (a season for buildSeasons, nothing for the sections), and an
    // unnumbered special whose links take their quality from the screenshot.
    rows.push_back({{"name", "فصل  دوم"},
                    {"quality", "1080p"},
                    {"subdub", "بدون زیرنویس"},
                    {"links",
                     Json::array({{{"name", "قسمت ۲"}, {"link", "https://dl.example/w/2.mkv"}},
                                  {{"name", "قسمت 1"}, {"link", "https://dl.example/w/1.mkv"}}})}});
    rows.push_back({{"name", "فصل 31"}, {"quality", "720p"}, {"links", Json::array()}});
    rows.push_back(
        {{"name", " ویژه "},
         {"links",
          Json::array(
              {{{"name", "پشت صحنه"}, {"link", "https://dl.example/x/1.mkv"}, {"screenshot", "Encoder: 2K HEVC"}}})}});
    std::vector<LinkRow> out;
    for (const auto &r : rows)
        out.push_back(LinkRow::fromJson(r));
    return out;
}

// The same rules as a competent engineer writes them plainly: each pattern
// compiled once, the number words in a table built once, keys worked out
// once per element and a standard stable sort; what it leaves out is the
// hand-written scanning, the reuse of a season's identity for a run of rows
// and the checks that skip a sort of sorted lists.
namespace reference {

// A bracketed class, so a quantifier can follow it directly. Its code points are listed because
// plain \s in QRegularExpression covers only ASCII space unless Unicode properties are switched
// on; the no-break space and U+FEFF count as space here.
#define REF_SPACE                                                                                                      \
    "[\\x{09}-\\x{0d}\\x{20}\\x{a0}\\x{1680}\\x{2000}-\\x{200a}\\x{2028}\\x{2029}\\x{202f}\\x{205f}\\x{3000}\\x{feff}" \
    "]"

const QRegularExpression digits(QStringLiteral("[0-9]+"));
// The lookarounds keep the mark from matching inside a longer ASCII word or number: "14K" is no
// 4K. A Persian letter beside it does not prevent a match.
const QRegularExpression uhd(QStringLiteral("(?<![A-Za-z0-9_])(?:4[Kk]|[Uu][Hh][Dd])(?![A-Za-z0-9_])"));
const QRegularExpression twoK(QStringLiteral("(?<![A-Za-z0-9_])2[Kk](?![A-Za-z0-9_])"));
// Three or four digits, optional space, then a P that ends the word: "1080 p" matches, "1080px"
// does not. In "720p x265" only the 720 qualifies.
const QRegularExpression progressive(QStringLiteral("([0-9]{3,4})" REF_SPACE "*[Pp](?![A-Za-z0-9_])"));
// The fallback for a height without a P. Only the listed values count, and not within a longer run
// of digits, so the 265 of "x265" is never taken for a height.
const QRegularExpression height(QStringLiteral("(?<![0-9])(2160|1440|1080|720|576|540|480|360|240)(?![0-9])"));
const QRegularExpression edges(QStringLiteral("^" REF_SPACE "+|" REF_SPACE "+$"));
const QRegularExpression runs(QStringLiteral(REF_SPACE "+"));

// Maps the Persian digits U+06F0 to U+06F9 to ASCII and leaves all else alone. The patterns here
// know only 0-9, so text has to pass through this before they look for numbers.
QString latin(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c.unicode() >= 0x06F0 && c.unicode() <= 0x06F9)
            c = QChar(u'0' + (c.unicode() - 0x06F0));
    }
    return out;
}

// Takes the first run of digits, leading zeros allowed: "قسمت ۲" gives 2. Text without digits, or
// a number too large for qint64, gives nullopt, and the callers choose their own fallback.
std::optional<qint64> firstNumber(const QString &text)
{
    const auto m = digits.match(latin(text));
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 v = m.captured(0).toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

// The order of the tests decides when several marks are present: "4K 1080p" gives 2160 since the
// 4K test comes first. Zero means no known mark, which sections() sorts behind every real height
// of the same group.
int resolution(const QString &quality)
{
    const QString q = latin(quality);
    if (uhd.match(q).hasMatch())
        return 2160;
    if (twoK.match(q).hasMatch())
        return 1440;
    if (auto m = progressive.match(q); m.hasMatch())
        return m.captured(1).toInt();
    if (auto m = height.match(q); m.hasMatch())
        return m.captured(1).toInt();
    return 0;
}

// Dubbed is tested first, so a text that names both dubbing and subtitles counts as dubbed. The
// phrase for "without subtitles" contains the word for subtitles, hence the second check; such a
// text falls through to original.
SubdubGroup group(const std::optional<QString> &t)
{
    if (!t || t->isEmpty())
        return SubdubGroup::original;
    if (t->contains(QStringLiteral("دوبله")))
        return SubdubGroup::dubbed;
    if (t->contains(QStringLiteral("زیرنویس")) && !t->contains(QStringLiteral("بدون زیرنویس")))
        return SubdubGroup::subtitled;
    return SubdubGroup::original;
}

// Built at the first call and kept. The three irregular ordinals are entered by hand; the loop
// adds each cardinal and its form with the ending "م", so "چهار" and "چهارم" both give 4.
const QHash<QString, qint64> &words()
{
    static const QHash<QString, qint64> table = [] {
        QHash<QString, qint64> t = {{"اول", 1}, {"دوم", 2}, {"سوم", 3}};
        const QStringList cardinals = {"یک", "دو", "سه",    "چهار",   "پنج",   "شش",     "هفت",   "هشت",
                                       "نه", "ده", "یازده", "دوازده", "سیزده", "چهارده", "پانزده"};
        for (int i = 0; i < cardinals.size(); ++i) {
            if (!t.contains(cardinals[i]))
                t[cardinals[i]] = i + 1;
            if (!t.contains(cardinals[i] + "م"))
                t[cardinals[i] + "م"] = i + 1;
        }
        return t;
    }();
    return table;
}

// Digits win over words. Without digits, the first whole word found in the table counts, never a
// part of a word: "فصل دوم" gives 2.
std::optional<qint64> seasonNumber(const QString &text)
{
    if (auto n = firstNumber(text))
        return n;
    for (const QString &part : text.split(runs)) {
        if (auto it = words().constFind(part); it != words().constEnd())
            return *it;
    }
    return std::nullopt;
}

// The pattern matches at either end and replace() handles every match, so one call strips both
// sides.
QString trimmed(const QString &s)
{
    QString t = s;
    t.replace(edges, QString());
    return t;
}

// Rows belong to the same season when their keys are equal. "فصل  ۰2 " and "فصل  دوم" both become
// "#2", so the word-named row joins season 2. A name without a number is its own key, with inner
// spaces collapsed first so that spacing does not split a season; its order of 1 << 30 puts it
// behind the usual season numbers. A row without a name shares the key "#1".
SeasonIdentity season(const std::optional<QString> &name)
{
    QString n = trimmed(name.value_or(QString()));
    n.replace(runs, QStringLiteral(" "));
    const auto num = seasonNumber(n);
    if (num)
        return {"#" + QString::number(*num), "فصل " + QString::number(*num), *num};
    if (!n.isEmpty())
        return {n, n, 1 << 30};
    return {"#1", "فصل 1", 1 << 30};
}

// The row's quality wins whenever it is set, even to an empty text. Otherwise the link's
// screenshot text is cleaned: "Encoder: 2K HEVC" loses the first "Encoder" (7 characters), then
// the first colon, then the outer spaces, leaving "2K HEVC".
QString quality(const LinkRow &row, const LinkItem &link)
{
    if (row.quality)
        return *row.quality;
    if (!link.screenshot)
        return QString();
    QString s = *link.screenshot;
    const int e = s.indexOf("Encoder");
    if (e >= 0)
        s.remove(e, 7);
    const int c = s.indexOf(':');
    if (c >= 0)
        s.remove(c, 1);
    return trimmed(s);
}

int sectionRank(SubdubGroup g)
{
    return g == SubdubGroup::dubbed ? 0 : g == SubdubGroup::subtitled ? 1 : 2;
}

// Sorts by a key worked out once per element; equal keys keep their order.
template <class T, class Key>
void sortBy(QList<T> &list, Key key)
{
    // Each key is paired with its element's old index, so elements are copied only once, at the
    // end. The front() inside decltype is not evaluated, so an empty list is fine.
    std::vector<std::pair<decltype(key(list.front())), qsizetype>> keyed;
    for (qsizetype i = 0; i < list.size(); ++i)
        keyed.emplace_back(key(list[i]), i);
    // Compares the keys alone. Comparing whole pairs would demand an order on more than the key,
    // and stability already keeps equal keys in their old order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<T> out;
    for (const auto &k : keyed)
        out.append(list[k.second]);
    list = out;
}

// Every row with links becomes one section of its season; rows are not merged. Seasons are
// collected in order of first appearance, then sorted, then the sections within each. The rows of
// largeSeries() give 31 seasons: the 30 numbered ones and the special.
QList<SectionSeason> sections(const std::vector<LinkRow> &rows)
{
    QList<SectionSeason> seasons;
    QList<qint64> orders;
    QHash<QString, int> byKey;
    for (size_t i = 0; i < rows.size(); ++i) {
        const LinkRow &row = rows[i];
        // Skipped before the season is looked up, so a season whose rows all lack links never
        // appears; "فصل 31" is such a one.
        if (row.links.empty())
            continue;
        const SeasonIdentity id = season(row.name);
        if (!byKey.contains(id.key)) {
            // The stored index serves both seasons and orders, so the two lists must grow
            // together.
            byKey[id.key] = seasons.size();
            seasons.append({id.key, id.label, {}});
            orders.append(id.order);
        }
        SeasonSection section;
        // The row's index makes the key unique within the result. It counts skipped rows too: the
        // special is row 542 and gets "ویژه|542".
        section.key = id.key + "|" + QString::number(i);
        section.group = group(row.subdub);
        section.subdub = row.subdub.value_or(QString());
        section.size = row.mediumSize.value_or(QString());
        for (const LinkItem &link : row.links)
            section.links.append({link, link.name ? trimmed(*link.name) : QString(), quality(row, link)});
        // Episodes go by the first number in their name; a name without one counts as 0 and comes
        // first.
        sortBy(section.links, [](const SectionEntry &e) { return firstNumber(e.name).value_or(0); });
        // Has to follow the sort, as the fallback is the quality of the first link in sorted
        // order. front() is valid because rows without links were skipped above.
        section.quality = row.quality ? *row.quality : section.links.front().quality;
        seasons[byKey[id.key]].sections.append(section);
    }
    // Indices are sorted instead of the seasons, because the sort keys lie in a separate list that
    // has to keep matching by position.
    QList<int> idx;
    for (int k = 0; k < seasons.size(); ++k)
        idx.append(k);
    std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) { return orders[a] < orders[b]; });
    QList<SectionSeason> out;
    for (int k : idx)
        out.append(seasons[k]);
    for (SectionSeason &s : out) {
        // Group first, then the negated height so that higher resolutions lead. In season 2 the
        // word-named row has the key (2, -1080), the same as the "1080p" and "1080p x265" rows
        // without subdub, and stays behind them as it came later.
        sortBy(s.sections, [](const SeasonSection &sec) {
            return std::pair<int, int>(sectionRank(sec.group), -resolution(sec.quality));
        });
    }
    return out;
}

// Unlike sections(), this merges rows: links of the same season, group and episode name end up in
// one episode, so a regular episode gathers six links, one per quality. The season is opened
// before the links are read, so "فصل 31" appears here, empty, and the result has 32 seasons.
QList<Season> seasons(const std::vector<LinkRow> &rows)
{
    QList<Season> list;
    QList<qint64> orders;
    QHash<QString, int> byKey;
    // Per season, "group||name" to the episode's place in its group's list.
    QList<QHash<QString, int>> episodeIndex;
    for (const LinkRow &row : rows) {
        const SeasonIdentity id = season(row.name);
        if (!byKey.contains(id.key)) {
            byKey[id.key] = list.size();
            list.append(Season{id.key, {}});
            orders.append(id.order);
            episodeIndex.append(QHash<QString, int>());
        }
        const int at = byKey[id.key];
        const SubdubGroup g = group(row.subdub);
        for (const LinkItem &link : row.links) {
            const QString name = link.name ? trimmed(*link.name) : QString();
            // Links without a name share the empty name and so fall into one episode per season
            // and group.
            const QString key = valueName(g) + "||" + name;
            // The reference stays valid through the loop body because seasons are appended only
            // before the links of a row are read.
            QList<Episode> &episodes = list[at].episodes[g];
            if (!episodeIndex[at].contains(key)) {
                episodeIndex[at][key] = episodes.size();
                episodes.append(Episode{name, {}});
            }
            episodes[episodeIndex[at][key]].links.append(LinkEntry{link, quality(row, link)});
        }
    }
    QList<int> idx;
    for (int k = 0; k < list.size(); ++k)
        idx.append(k);
    std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) { return orders[a] < orders[b]; });
    QList<Season> out;
    for (int k : idx)
        out.append(list[k]);
    for (Season &s : out) {
        // Bound by reference, so each group's list is sorted in place; the links served from 40
        // down to 1 come out from 1 to 40.
        for (auto &[g, episodes] : s.episodes)
            sortBy(episodes, [](const Episode &e) { return firstNumber(e.name).value_or(0); });
    }
    return out;
}

} // namespace reference

// Joins the texts in result order, so a difference in order shows as well as one in content. It
// covers keys, labels, groups, qualities, names and link addresses; a missing address counts as
// empty.
QString fingerprint(const QList<SectionSeason> &seasons)
{
    QString f;
    for (const auto &s : seasons) {
        f += s.key + s.label;
        for (const auto &sec : s.sections) {
            f += sec.key + sec.quality + valueName(sec.group);
            for (const auto &e : sec.links)
                f += e.name + e.quality + e.link.link.value_or(QString());
        }
    }
    return f;
}

QString fingerprint(const QList<Season> &seasons)
{
    QString f;
    for (const auto &s : seasons) {
        f += s.key;
        for (const auto &[g, episodes] : s.episodes) {
            f += valueName(g);
            for (const auto &e : episodes) {
                f += e.name;
                for (const auto &l : e.links)
                    f += l.quality + l.link.link.value_or(QString());
            }
        }
    }
    return f;
}

// Returns the fastest run in milliseconds, since other load on the machine can only add time. With
// runs below 1 the starting value of 1e300 comes back.
template <class F>
double bestMs(int runs, F &&f)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool quick = args.contains("--quick");

    const std::vector<LinkRow> rows = largeSeries();
    size_t links = 0;
    for (const auto &r : rows)
        links += r.links.size();

    // Leaves before the comparison and the plain versions run, so a profile shows the client's
    // grouping and little else. The sizes are summed so that the results are used.
    if (args.contains("--ours-only")) { // for profiling
        qsizetype n = 0;
        for (int i = 0; i < 50; ++i)
            n += buildSeasonSections(rows).size() + buildSeasons(rows).size();
        return n ? 0 : 2;
    }
    // Both groupings must give the same result as their plain versions.
    bool agree = true;
    if (fingerprint(buildSeasonSections(rows)) != fingerprint(reference::sections(rows))) {
        std::printf("FAIL: buildSeasonSections disagrees with the plain version\n");
        agree = false;
    }
    if (fingerprint(buildSeasons(rows)) != fingerprint(reference::seasons(rows))) {
        std::printf("FAIL: buildSeasons disagrees with the plain version\n");
        agree = false;
    }
    if (!agree)
        return 1;
    std::printf("rows %zu, links %zu; both groupings agree with their plain versions\n", rows.size(), links);
    if (quick)
        return 0;

    // The best of several runs of each, the two sides alternating.
    const int runs = 15;
    // Collects the result sizes of every timed call, which keeps the calls from being optimised
    // away as unused.
    qsizetype sink = 0;
    double sections = 1e300, seasons = 1e300, plainSections = 1e300, plainSeasons = 1e300;
    // Three rounds of 15 runs make 45 per grouping. Taking turns spreads a slow spell of the
    // machine over both sides instead of one.
    for (int round = 0; round < 3; ++round) {
        sections = std::min(sections, bestMs(runs, [&] { sink += buildSeasonSections(rows).size(); }));
        plainSections = std::min(plainSections, bestMs(runs, [&] { sink += reference::sections(rows).size(); }));
        seasons = std::min(seasons, bestMs(runs, [&] { sink += buildSeasons(rows).size(); }));
        plainSeasons = std::min(plainSeasons, bestMs(runs, [&] { sink += reference::seasons(rows).size(); }));
    }
    if (sink == 0)
        return 2;
    // The ratio is the plain time over the client's, so a figure above 1 means the client's
    // grouping is faster.
    std::printf("buildSeasonSections: %.2f ms, plain version %.2f ms, ratio %.1f\n", sections, plainSections,
                plainSections / sections);
    std::printf("buildSeasons:        %.2f ms, plain version %.2f ms, ratio %.1f\n", seasons, plainSeasons,
                plainSeasons / seasons);
    return 0;
}
