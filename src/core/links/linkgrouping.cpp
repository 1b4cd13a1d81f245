/*
 * Arranges the link rows of a post into lists to choose from: language groups for a film, and
 * seasons holding sections or episodes for a series. Free text such as names, qualities and
 * language marks is first reduced to keys and numbers. The builders group by those keys in the
 * order first seen, then sort stably. findLinkByLocator runs the builders again and searches their
 * result, so changing how a key, group or quality is formed also changes which stored locators
 * still match.
 */
#include "core/links/linkgrouping.h"

#include "core/json/coercion.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <numeric>

namespace velmora {

namespace {

// ECMAScript's \s, spelled out: PCRE2's \s is narrower, and its \v would also
// take U+0085.
#define VELMORA_ECMA_SPACE                                                                                             \
    "[\\x{09}-\\x{0d}\\x{20}\\x{a0}\\x{1680}\\x{2000}-\\x{200a}\\x{2028}\\x{2029}\\x{202f}\\x{205f}\\x{3000}\\x{feff}" \
    "]"
// ECMAScript's \b next to a word character: no ASCII word character on that side.
#define VELMORA_NOT_WORD_BEFORE "(?<![A-Za-z0-9_])"
#define VELMORA_NOT_WORD_AFTER "(?![A-Za-z0-9_])"

// Case-insensitive letters are spelled as classes: PCRE2's caseless mode in
// UTF mode would also match U+212A for "k".
const QRegularExpression &uhdPattern()
{
    // The tokens have to stand apart from ASCII letters and digits: "x264 4K" matches, "14K" does
    // not. A Persian letter next to them is no obstacle.
    static const QRegularExpression re(
        QStringLiteral(VELMORA_NOT_WORD_BEFORE "(?:4[Kk]|[Uu][Hh][Dd])" VELMORA_NOT_WORD_AFTER));
    return re;
}

const QRegularExpression &twoKPattern()
{
    static const QRegularExpression re(QStringLiteral(VELMORA_NOT_WORD_BEFORE "2[Kk]" VELMORA_NOT_WORD_AFTER));
    return re;
}

const QRegularExpression &progressivePattern()
{
    // There is no guard on the left, so "x1080p" and "1080 P" both give 1080. At most four digits
    // are captured, the ones nearest to the "p".
    static const QRegularExpression re(
        QStringLiteral("([0-9]{3,4})" VELMORA_ECMA_SPACE "*[Pp]" VELMORA_NOT_WORD_AFTER));
    return re;
}

const QRegularExpression &heightPattern()
{
    // Bare heights count when no digit touches them: "x1080" matches, "10800" does not.
    static const QRegularExpression re(QStringLiteral("(?<![0-9])(2160|1440|1080|720|576|540|480|360|240)(?![0-9])"));
    return re;
}

const QRegularExpression &encoderPattern()
{
    static const QRegularExpression re(QStringLiteral("[Ee][Nn][Cc][Oo][Dd][Ee][Rr]" VELMORA_ECMA_SPACE "*:?"));
    return re;
}

const QString dubbedMark = QStringLiteral("دوبله");
const QString subtitledMark = QStringLiteral("زیرنویس");
const QString withoutSubtitleMark = QStringLiteral("بدون زیرنویس");
const QString seasonPrefix = QStringLiteral("فصل ");
// 1073741824, far above ordinary season numbers, so seasons without a number sort after the
// numbered ones and still fit the same ascending order.
constexpr qint64 unnumberedSeasonOrder = qint64(1) << 30;

bool isPersianDigit(QChar c)
{
    return c.unicode() >= 0x06F0 && c.unicode() <= 0x06F9;
}
bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// The caller has to check the character with isAsciiDigit or isPersianDigit first, since anything
// else takes the Persian branch and gives a meaningless value.
int digitValue(QChar c)
{
    return isAsciiDigit(c) ? c.unicode() - u'0' : c.unicode() - 0x06F0;
}

// The number words, built once: ordinals first, then every cardinal from one
// to fifteen and its form with the ordinal suffix unless already there.
const QHash<QString, qint64> &seasonWords()
{
    static const QHash<QString, qint64> table = [] {
        QHash<QString, qint64> t;
        QList<QPair<QString, qint64>> ordered = {
            {QStringLiteral("اول"), 1}, {QStringLiteral("دوم"), 2}, {QStringLiteral("سوم"), 3}};
        const QStringList cardinals = {QStringLiteral("یک"),    QStringLiteral("دو"),     QStringLiteral("سه"),
                                       QStringLiteral("چهار"),  QStringLiteral("پنج"),    QStringLiteral("شش"),
                                       QStringLiteral("هفت"),   QStringLiteral("هشت"),    QStringLiteral("نه"),
                                       QStringLiteral("ده"),    QStringLiteral("یازده"),  QStringLiteral("دوازده"),
                                       QStringLiteral("سیزده"), QStringLiteral("چهارده"), QStringLiteral("پانزده")};
        for (qsizetype i = 0; i < cardinals.size(); ++i) {
            // The value is the position plus one: index 3 enters the word for four and its
            // suffixed form, both as 4.
            ordered.append({cardinals[i], i + 1});
            ordered.append({cardinals[i] + QStringLiteral("م"), i + 1});
        }
        for (const auto &[word, value] : ordered) {
            // The suffixed form of two is already in the table as an ordinal, so the first entry
            // is kept.
            if (!t.contains(word))
                t.insert(word, value);
        }
        return t;
    }();
    return table;
}

// Trimmed, every run of white space one blank.
QString normaliseSpaces(const QString &text)
{
    const QString t = ecmaTrim(text);
    // The first pass looks for something to change. A text that is already tidy is returned as it
    // is, without building a second string.
    bool clean = true;
    for (qsizetype i = 0; i < t.size() && clean; ++i) {
        const QChar c = t.at(i);
        // Reading i - 1 relies on the trim above: a blank cannot be at index 0, and for other
        // characters the right side is not evaluated.
        if (isEcmaSpace(c.unicode()) && (c != u' ' || isEcmaSpace(t.at(i - 1).unicode())))
            clean = false;
    }
    if (clean)
        return t;
    QString out;
    out.reserve(t.size());
    bool inSpace = false;
    for (QChar c : t) {
        if (isEcmaSpace(c.unicode())) {
            if (!inSpace)
                out.append(u' ');
            inSpace = true;
        } else {
            out.append(c);
            inSpace = false;
        }
    }
    return out;
}

// The fallback quality of a link: its screenshot text without the first
// "Encoder" and then the first ":", trimmed.
std::optional<QString> fallbackQuality(const LinkItem &link)
{
    if (!link.screenshot)
        return std::nullopt;
    QString s = *link.screenshot;
    const qsizetype e = s.indexOf(QLatin1String("Encoder"));
    // 7 is the length of "Encoder". This search is case-sensitive, unlike the one in encoderOf.
    // The colon removed next is the first one anywhere, so "Encoder: A:B" ends as "A:B".
    if (e >= 0)
        s.remove(e, 7);
    const qsizetype colon = s.indexOf(u':');
    if (colon >= 0)
        s.remove(colon, 1);
    return ecmaTrim(s);
}

// The row's quality goes before the link's screenshot text, and a link with neither gets an empty
// text. Locators of series are compared with this result.
QString rowQuality(const LinkRow &row, const LinkItem &link)
{
    if (row.quality)
        return *row.quality;
    if (auto q = fallbackQuality(link))
        return *q;
    return QString();
}

// Reorders the list by keys computed once per element; equal keys keep
// their order.
template <class T, class KeyFn>
void stableSortBy(QList<T> &list, KeyFn keyOf)
{
    using Key = decltype(keyOf(list.front()));
    if (list.size() < 2)
        return;
    std::vector<std::pair<Key, qsizetype>> keyed;
    keyed.reserve(size_t(list.size()));
    bool sorted = true;
    for (qsizetype i = 0; i < list.size(); ++i) {
        keyed.emplace_back(keyOf(list.at(i)), i);
        // Comparing each key with the one before tells whether the list is already in order, in
        // which case no element is moved.
        if (i > 0 && keyed[size_t(i)].first < keyed[size_t(i - 1)].first)
            sorted = false;
    }
    if (sorted)
        return;
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<T> out;
    out.reserve(list.size());
    // Each index occurs once in keyed, so no element is moved from twice. Keys 3, 1, 1 give the
    // indexes 1, 2, 0.
    for (const auto &k : keyed)
        out.append(std::move(list[k.second]));
    list = std::move(out);
}

// Dubbed sections come first here. The enum itself starts with subtitled, and buildMovieGroups
// sorts by that order instead.
int sectionGroupRank(SubdubGroup g)
{
    switch (g) {
    case SubdubGroup::dubbed: return 0;
    case SubdubGroup::subtitled: return 1;
    case SubdubGroup::original: return 2;
    }
    return 2;
}

// A stored text: absent when missing or null; false in `ok` for another type.
std::optional<QString> storedText(const Json &object, std::string_view key, bool &ok)
{
    const Json &v = field(object, key);
    if (v.is_null())
        return std::nullopt;
    if (!v.is_string()) {
        // ok is cleared but not set to true here, so one flag can collect the outcome of several
        // calls. The caller starts it as true.
        ok = false;
        return std::nullopt;
    }
    return fromStd(v.get_ref<const std::string &>());
}

} // namespace

// These names are written into stored locators by toJson and compared by subdubGroupNamed, so
// changing one makes older locators lose their group.
QString valueName(SubdubGroup group)
{
    switch (group) {
    case SubdubGroup::subtitled: return QStringLiteral("subtitled");
    case SubdubGroup::dubbed: return QStringLiteral("dubbed");
    case SubdubGroup::original: return QStringLiteral("original");
    }
    return QStringLiteral("original");
}

QString toString(SubdubGroup group)
{
    return QStringLiteral("SubdubGroup.") + valueName(group);
}

std::optional<SubdubGroup> subdubGroupNamed(QStringView name)
{
    // Compares with valueName itself, so the two directions cannot drift apart. The match is
    // exact, including letter case.
    for (SubdubGroup g : {SubdubGroup::subtitled, SubdubGroup::dubbed, SubdubGroup::original}) {
        if (name == valueName(g))
            return g;
    }
    return std::nullopt;
}

const std::map<SubdubGroup, QString> &subdubLabels()
{
    static const std::map<SubdubGroup, QString> labels = {
        {SubdubGroup::subtitled, QStringLiteral("زیرنویس چسبیده")},
        {SubdubGroup::dubbed, QStringLiteral("دوبله فارسی")},
        {SubdubGroup::original, QStringLiteral("زبان اصلی")},
    };
    return labels;
}

const QString &subdubLabel(SubdubGroup group)
{
    // at() throws for a group without an entry, so a new enumerator needs a label in the map
    // above. The map is static, which keeps the returned reference valid.
    return subdubLabels().at(group);
}

// Does for plain JSON what PostDetail::linkRows does for a wrapper. Rows without links are kept,
// and each builder decides what to do with them.
std::vector<LinkRow> linkRowsOf(const Json &detail)
{
    std::vector<LinkRow> rows;
    if (const Json *links = obj(field(detail, "Links"))) {
        const auto list = objList(field(*links, "linkRow"));
        rows.reserve(list.size());
        for (const Json *r : list)
            rows.push_back(LinkRow::fromJson(*r));
    }
    return rows;
}

bool isSerialPost(const Json &detail)
{
    const Json &t = field(detail, "postType");
    return t.is_string() && t.get_ref<const std::string &>() == "serial";
}

Json LinkLocator::toJson() const
{
    // Unset optional parts are left out instead of written as null. fromJson reads both forms as
    // unset.
    Json j = Json::object();
    if (seasonKey)
        j["seasonKey"] = seasonKey->toStdString();
    j["group"] = valueName(group).toStdString();
    if (episodeName)
        j["episodeName"] = episodeName->toStdString();
    j["quality"] = quality.toStdString();
    return j;
}

std::optional<LinkLocator> LinkLocator::fromJson(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    bool ok = true;
    LinkLocator l;
    l.seasonKey = storedText(value, "seasonKey", ok);
    l.episodeName = storedText(value, "episodeName", ok);
    // A missing quality becomes an empty text and does not reject the locator, while a quality of
    // another type does.
    l.quality = storedText(value, "quality", ok).value_or(QString());
    if (!ok)
        return std::nullopt;
    // The group is treated more leniently than the texts: when it is missing, not a string or
    // unknown, the locator stays valid with the group original.
    const Json &g = field(value, "group");
    if (g.is_string())
        l.group = subdubGroupNamed(fromStd(g.get_ref<const std::string &>())).value_or(SubdubGroup::original);
    return l;
}

QString latinDigits(const QString &text)
{
    // Looks for the first Persian digit, and a text without one is returned unchanged.
    qsizetype i = 0;
    while (i < text.size() && !isPersianDigit(text.at(i)))
        ++i;
    if (i == text.size())
        return text;
    QString out = text;
    // data() detaches the copy from the caller's string before anything is written. U+06F5 minus
    // U+06F0 is 5, which becomes the character '5'.
    QChar *d = out.data();
    for (; i < out.size(); ++i) {
        if (isPersianDigit(d[i]))
            d[i] = QChar(u'0' + (d[i].unicode() - 0x06F0));
    }
    return out;
}

// Skips to the first digit and reads until the run ends, so "S02E05" gives 2. Both digit kinds may
// be mixed within one run.
std::optional<qint64> firstNumber(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && !isAsciiDigit(text[i]) && !isPersianDigit(text[i]))
        ++i;
    if (i == text.size())
        return std::nullopt;
    qint64 value = 0;
    bool overflow = false;
    for (; i < text.size() && (isAsciiDigit(text[i]) || isPersianDigit(text[i])); ++i) {
        const int d = digitValue(text[i]);
        // Tests before multiplying, because signed overflow is undefined. With value
        // 922337203685477580 a next digit 7 just fits the 64-bit limit, while 8 sets the flag.
        // Once set, it makes the whole run count as no number.
        if (value > (std::numeric_limits<qint64>::max() - d) / 10)
            overflow = true;
        else
            value = value * 10 + d;
    }
    if (overflow)
        return std::nullopt;
    return value;
}

std::optional<qint64> firstNumber(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    return firstNumber(QStringView(*text));
}

SubdubGroup subdubGroupOf(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return SubdubGroup::original;
    // Tested first, so a text that carries both marks counts as dubbed.
    if (text->contains(dubbedMark))
        return SubdubGroup::dubbed;
    // The phrase for "without subtitles" contains the subtitle mark, so it has to be ruled out or
    // such rows would land in the subtitled group.
    if (text->contains(subtitledMark) && !text->contains(withoutSubtitleMark))
        return SubdubGroup::subtitled;
    return SubdubGroup::original;
}

QString encoderOf(const LinkItem &link)
{
    if (!link.screenshot)
        return QString();
    QString s = *link.screenshot;
    const auto m = encoderPattern().match(s);
    if (m.hasMatch())
        s.remove(m.capturedStart(), m.capturedLength());
    return ecmaTrim(s);
}

int resolutionOf(const QString &quality)
{
    // The patterns name ASCII digits, so Persian ones are folded first. The tests then run from
    // the clearest sign to the weakest: "4K 1080p" gives 2160, and "720 x265 1080p" gives 1080
    // because a number with "p" goes before a bare height.
    const QString q = latinDigits(quality);
    if (uhdPattern().match(q).hasMatch())
        return 2160;
    if (twoKPattern().match(q).hasMatch())
        return 1440;
    if (const auto m = progressivePattern().match(q); m.hasMatch())
        return m.capturedView(1).toInt();
    if (const auto m = heightPattern().match(q); m.hasMatch())
        return m.capturedView(1).toInt();
    return 0;
}

std::optional<qint64> seasonNumber(const QString &text)
{
    // Digits win over number words, wherever they stand in the name.
    if (auto n = firstNumber(QStringView(text)))
        return n;
    const auto &words = seasonWords();
    qsizetype start = -1;
    // The loop runs one step past the end and treats that position as a blank, so the last word is
    // looked up too. Words are compared whole, and the first known one decides.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool space = i == text.size() || isEcmaSpace(text.at(i).unicode());
        if (space) {
            if (start >= 0) {
                const auto it = words.constFind(text.mid(start, i - start));
                if (it != words.constEnd())
                    return it.value();
                start = -1;
            }
        } else if (start < 0) {
            start = i;
        }
    }
    return std::nullopt;
}

SeasonIdentity seasonOf(const std::optional<QString> &name)
{
    const QString normalised = name ? normaliseSpaces(*name) : QString();
    SeasonIdentity id;
    if (const auto n = seasonNumber(normalised)) {
        // Names that give the same number share a key, whether written with digits or words: both
        // forms of season two become "#2" and their rows merge.
        id.key = QStringLiteral("#") + QString::number(*n);
        id.label = seasonPrefix + QString::number(*n);
        id.order = *n;
    } else if (!normalised.isEmpty()) {
        // A name reaches this branch without a usable number, so its key cannot equal a "#" key of
        // a numbered season.
        id.key = normalised;
        id.label = normalised;
        id.order = unnumberedSeasonOrder;
    } else {
        // Rows without a name share the key of season 1, so both kinds end up in one season.
        id.key = QStringLiteral("#1");
        id.label = seasonPrefix + QStringLiteral("1");
        id.order = unnumberedSeasonOrder;
    }
    return id;
}

QList<MovieGroup> buildMovieGroups(const std::vector<LinkRow> &rows)
{
    static const QString originalKey = QStringLiteral("original");
    QList<MovieGroup> groups;
    QHash<QString, qsizetype> byKey;
    for (const LinkRow &row : rows) {
        // Groups are formed by the row's own text, not by the enum. Two different texts that both
        // mean dubbed stay two groups, while a row without text joins one that says "original".
        const QString &key = row.subdub ? *row.subdub : originalKey;
        auto it = byKey.constFind(key);
        if (it == byKey.constEnd()) {
            MovieGroup g;
            g.group = subdubGroupOf(row.subdub);
            // The first row of a group names it: its name, else its language text, else the
            // standard heading.
            g.label = row.name ? *row.name : row.subdub ? *row.subdub : subdubLabel(g.group);
            groups.append(std::move(g));
            // The map stores a position instead of a pointer, because a later append may relocate
            // the groups.
            it = byKey.insert(key, groups.size() - 1);
        }
        MovieGroup &g = groups[it.value()];
        // For films the link's own name serves as the quality when there is one. The series
        // builders use rowQuality directly.
        for (const LinkItem &link : row.links)
            g.links.append(LinkEntry{link, link.name ? *link.name : rowQuality(row, link)});
    }
    stableSortBy(groups, [](const MovieGroup &g) { return int(g.group); });
    return groups;
}

QList<SectionSeason> buildSeasonSections(const std::vector<LinkRow> &rows)
{
    QList<SectionSeason> seasons;
    // Runs parallel to seasons, one order per season, since SectionSeason has no field for it.
    std::vector<qint64> orders;
    QHash<QString, qsizetype> byKey;
    // Rows of one season usually share one name; its identity is worked out once.
    std::optional<QString> lastName;
    SeasonIdentity lastId;
    bool haveLast = false;
    for (size_t i = 0; i < rows.size(); ++i) {
        const LinkRow &row = rows[i];
        // Skipping rows without links keeps empty seasons out of the result and makes the front()
        // call below valid.
        if (row.links.empty())
            continue;
        // haveLast is needed for the first row: an unset name equals the initial lastName, and
        // without the flag seasonOf would be skipped.
        if (!haveLast || lastName != row.name) {
            lastId = seasonOf(row.name);
            lastName = row.name;
            haveLast = true;
        }
        const SeasonIdentity &id = lastId;
        auto it = byKey.constFind(id.key);
        if (it == byKey.constEnd()) {
            seasons.append(SectionSeason{id.key, id.label, {}});
            orders.push_back(id.order);
            it = byKey.insert(id.key, seasons.size() - 1);
        }
        SeasonSection section;
        // The row's index makes the key unique within one result, such as "#2|5" for the sixth
        // row. It changes when rows are added or removed before it.
        section.key = id.key + u'|' + QString::number(i);
        section.group = subdubGroupOf(row.subdub);
        section.subdub = row.subdub.value_or(QString());
        section.size = row.mediumSize.value_or(QString());
        section.links.reserve(qsizetype(row.links.size()));
        for (const LinkItem &link : row.links) {
            section.links.append(
                SectionEntry{link, link.name ? ecmaTrim(*link.name) : QString(), rowQuality(row, link)});
        }
        // Sorts by number, so "10" follows "9". Names without a number count as 0 and come first.
        stableSortBy(section.links, [](const SectionEntry &e) { return firstNumber(QStringView(e.name)).value_or(0); });
        // Has to follow the sort, because a row without a quality takes that of its first link in
        // the sorted order.
        section.quality = row.quality ? *row.quality : section.links.front().quality;
        seasons[it.value()].sections.append(std::move(section));
    }

    // The positions are sorted instead of the seasons, as the orders live in a separate vector:
    // orders 3, 1 turn positions 0, 1 into 1, 0. Equal orders keep the sequence in which the
    // seasons appeared.
    QList<qsizetype> positions(seasons.size());
    std::iota(positions.begin(), positions.end(), 0);
    std::stable_sort(positions.begin(), positions.end(),
                     [&](qsizetype a, qsizetype b) { return orders[size_t(a)] < orders[size_t(b)]; });
    QList<SectionSeason> sorted;
    sorted.reserve(seasons.size());
    for (qsizetype p : positions)
        sorted.append(std::move(seasons[p]));

    for (SectionSeason &season : sorted) {
        // The pair sorts by language first and then by falling resolution: dubbed 1080 is (0,
        // -1080) and goes before dubbed 720, (0, -720). An unknown resolution is 0 and ends its
        // group.
        stableSortBy(season.sections, [](const SeasonSection &s) {
            return std::pair<int, int>(sectionGroupRank(s.group), -resolutionOf(s.quality));
        });
    }
    return sorted;
}

QList<Season> buildSeasons(const std::vector<LinkRow> &rows)
{
    // Holds what is needed during the build but not in the result: the sort order and the episode
    // lookup.
    struct Building
    {
        Season season;
        qint64 order = 0;
        // Per group, an episode name to its position in that group's list.
        std::map<SubdubGroup, QHash<QString, qsizetype>> index;
    };
    std::vector<Building> seasons;
    QHash<QString, size_t> byKey;
    std::optional<QString> lastName;
    SeasonIdentity id;
    bool haveLast = false;
    for (const LinkRow &row : rows) {
        if (!haveLast || lastName != row.name) {
            id = seasonOf(row.name);
            lastName = row.name;
            haveLast = true;
        }
        auto it = byKey.constFind(id.key);
        if (it == byKey.constEnd()) {
            Building b;
            b.season.key = id.key;
            b.order = id.order;
            seasons.push_back(std::move(b));
            it = byKey.insert(id.key, seasons.size() - 1);
        }
        // Checked after the season has been added, so a season whose rows have no links still
        // appears, without episodes. buildSeasonSections leaves it out.
        if (row.links.empty())
            continue;
        // Taken after the push_back above, which may relocate the vector and would leave an
        // earlier reference dangling.
        Building &b = seasons[it.value()];
        const SubdubGroup g = subdubGroupOf(row.subdub);
        QList<Episode> &list = b.season.episodes[g];
        QHash<QString, qsizetype> &index = b.index[g];
        for (const LinkItem &link : row.links) {
            // Links with the same trimmed name in one season and group become one episode, even
            // from different rows, so a 720p row and a 1080p row give each episode two links.
            // Links without a name gather under the empty name.
            QString name = link.name ? ecmaTrim(*link.name) : QString();
            auto e = index.constFind(name);
            if (e == index.constEnd()) {
                // The name is copied into the episode before the next line moves it into the
                // index, so the order of these two steps matters.
                list.append(Episode{name, {}});
                e = index.insert(std::move(name), list.size() - 1);
            }
            list[e.value()].links.append(LinkEntry{link, rowQuality(row, link)});
        }
    }
    std::stable_sort(seasons.begin(), seasons.end(),
                     [](const Building &a, const Building &b) { return a.order < b.order; });
    QList<Season> out;
    out.reserve(qsizetype(seasons.size()));
    for (Building &b : seasons) {
        // Episodes are put in number order within each group, and those without a number come
        // first. The positions in index no longer apply after this.
        for (auto &[group, list] : b.season.episodes)
            stableSortBy(list, [](const Episode &e) { return firstNumber(QStringView(e.name)).value_or(0); });
        out.append(std::move(b.season));
    }
    return out;
}

std::optional<LinkItem> findLinkByLocator(bool isSerial, const std::vector<LinkRow> &rows, const LinkLocator &locator)
{
    QList<LinkEntry> entries;
    if (isSerial) {
        const QList<Season> seasons = buildSeasons(rows);
        for (const Season &s : seasons) {
            // A locator without a season key matches no season, so for a series it finds nothing.
            if (!locator.seasonKey || s.key != *locator.seasonKey)
                continue;
            const auto list = s.episodes.find(locator.group);
            if (list != s.episodes.end()) {
                for (const Episode &e : list->second) {
                    // An episode name is needed too. It is compared with the trimmed name that
                    // buildSeasons stores.
                    if (locator.episodeName && e.name == *locator.episodeName) {
                        entries = e.links;
                        break;
                    }
                }
            }
            break;
        }
    } else {
        const QList<MovieGroup> groups = buildMovieGroups(rows);
        for (const MovieGroup &g : groups) {
            if (g.group == locator.group) {
                entries = g.links;
                break;
            }
        }
    }
    // Empty means that the season, group or episode is gone, which is reported as no link.
    if (entries.isEmpty())
        return std::nullopt;
    for (const LinkEntry &e : entries) {
        if (e.quality == locator.quality)
            return e.link;
    }
    // The place still exists but the stored quality does not, so its first link stands in: a
    // locator for "1080p" gets the 720p link if that is all there is.
    return entries.front().link;
}

std::optional<LinkItem> findLinkByLocator(const Json &detail, const LinkLocator &locator)
{
    return findLinkByLocator(isSerialPost(detail), linkRowsOf(detail), locator);
}

} // namespace velmora
