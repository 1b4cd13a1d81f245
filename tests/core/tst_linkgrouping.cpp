/*
 * Checks how rows of links are grouped for showing: seasons with sections or merged episodes for
 * serials, and groups of entries for films. The grouping tests make rows from short JSON, from the
 * row helper or from a fixture, run a builder and compare the order, keys and names that come out.
 * The small readers of group, number, season and height have tables of their own, where a marker
 * text stands for an absent optional. The locator tests find a link again in such rows and check
 * the locator's JSON form.
 */
#include "core/links/linkgrouping.h"
#include "support/fixtures.h"

#include <QTest>

using namespace velmora;

namespace {

// Stands for an absent optional in the data tables, whose columns are plain QString. The empty
// text stays free as a value of its own, which several rows need.
const QString absent = QStringLiteral("<null>");
QString show(const std::optional<QString> &v)
{
    return v ? *v : absent;
}
QString show(const std::optional<qint64> &v)
{
    return v ? QString::number(*v) : absent;
}
std::optional<QString> opt(const QString &s)
{
    return s == absent ? std::nullopt : std::optional<QString>(s);
}

// The order expected for a season whose name gives no number: 2^30, or 1073741824, later than the
// season numbers used here, so it sorts after them.
constexpr qint64 unnumbered = qint64(1) << 30;

// Rows from compact JSON: [{"name":…, "quality":…, "subdub":…, "links":[{"name":…}]}].
std::vector<LinkRow> rowsOf(const char *json)
{
    std::vector<LinkRow> rows;
    for (const auto &r : Json::parse(json))
        rows.push_back(LinkRow::fromJson(r));
    return rows;
}

// A row of one season: quality, sub/dub text and episode names.
Json row(const QString &name, const QString &quality, const QString &subdub, const QStringList &episodes)
{
    // A text equal to absent leaves its key out of the object, which is not the same input as a
    // key with an empty text.
    Json r = Json::object();
    if (name != absent)
        r["name"] = name.toStdString();
    if (quality != absent)
        r["quality"] = quality.toStdString();
    if (subdub != absent)
        r["subdub"] = subdub.toStdString();
    r["links"] = Json::array();
    // The link text joins quality and episode, so a test can tell which row an entry came from:
    // 720p and قسمت 2 give 720p/قسمت 2. The inner braces are pairs that begin with a text, which
    // Json reads as an object rather than a list.
    for (const QString &e : episodes)
        r["links"].push_back({{"name", e.toStdString()}, {"link", (quality + "/" + e).toStdString()}});
    return r;
}

std::vector<LinkRow> rowsOf(const QList<Json> &list)
{
    std::vector<LinkRow> rows;
    for (const Json &r : list)
        rows.push_back(LinkRow::fromJson(r));
    return rows;
}

QStringList seasonKeys(const QList<SectionSeason> &seasons)
{
    QStringList keys;
    for (const auto &s : seasons)
        keys << s.key;
    return keys;
}

} // namespace

// Qt Test pairs a slot with the one of the same name ending in _data and runs it once per row, so
// the two names must change together. Several slots share a name with the function they test and
// hide it, so the calls inside are written with velmora::.
class TestLinkGrouping : public QObject
{
    Q_OBJECT

private slots:
    void subdubGroupOf_data();
    void subdubGroupOf();
    void firstNumber_data();
    void firstNumber();
    void seasonIdentity_data();
    void seasonIdentity();
    void resolutionOf_data();
    void resolutionOf();
    void encoderAndFallbackQuality();
    void seasonOrder();
    void emptyNameIsSeasonOneWithLateOrder();
    void sectionOrderAndKeys();
    void episodeOrder();
    void movieGroups();
    void movieEntryQualities();
    void seasonsMergeRowsPerEpisode();
    void findLinkByLocator_data();
    void findLinkByLocator();
    void findFilmLink();
    void locatorJson();
    void locatorOfWrongShapeIsAbsent_data();
    void locatorOfWrongShapeIsAbsent();
    void linkItemFlags();
    void enumNames();
};

void TestLinkGrouping::subdubGroupOf_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<SubdubGroup>("group");
    QTest::newRow("absent") << absent << SubdubGroup::original;
    QTest::newRow("empty") << "" << SubdubGroup::original;
    QTest::newRow("dubbed") << "دوبله فارسی" << SubdubGroup::dubbed;
    // When both are named, dubbing outranks subtitles.
    QTest::newRow("dubbed and subtitled") << "زیرنویس و دوبله" << SubdubGroup::dubbed;
    QTest::newRow("subtitled") << "زیرنویس چسبیده" << SubdubGroup::subtitled;
    QTest::newRow("without subtitles") << "بدون زیرنویس" << SubdubGroup::original;
    // The words for no subtitles cancel only the subtitles; a dub named beside them still counts.
    QTest::newRow("without subtitles, dubbed") << "بدون زیرنویس دوبله" << SubdubGroup::dubbed;
    QTest::newRow("other") << "زبان اصلی" << SubdubGroup::original;
}

void TestLinkGrouping::subdubGroupOf()
{
    QFETCH(QString, text);
    QFETCH(SubdubGroup, group);
    QCOMPARE(velmora::subdubGroupOf(opt(text)), group);
}

void TestLinkGrouping::firstNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("number");
    QTest::newRow("absent") << absent << absent;
    QTest::newRow("no digits") << "قسمت آخر" << absent;
    QTest::newRow("ascii") << "قسمت 12"
                           << "12";
    QTest::newRow("persian") << "قسمت ۱۲"
                             << "12";
    // Persian and ASCII digits side by side are one run, so the three characters read as 123 and
    // not as 1.
    QTest::newRow("mixed run") << "۱2۳"
                               << "123";
    QTest::newRow("first run only") << "S01E05"
                                    << "1";
    // Arabic-Indic digits are not folded and are no digits for \d.
    QTest::newRow("arabic-indic") << "قسمت ٣" << absent;
    QTest::newRow("leading zeros") << "007"
                                   << "7";
    // Twenty digits do not fit in qint64; the result is absent, not a clamped or wrapped number.
    // The next row is the largest value that fits.
    QTest::newRow("too long") << "99999999999999999999" << absent;
    QTest::newRow("int64 max") << "9223372036854775807"
                               << "9223372036854775807";
}

void TestLinkGrouping::firstNumber()
{
    QFETCH(QString, text);
    QFETCH(QString, number);
    QCOMPARE(show(velmora::firstNumber(opt(text))), number);
    if (text != absent)
        QCOMPARE(latinDigits(text).contains(QChar(0x06F1)), false);
}

void TestLinkGrouping::seasonIdentity_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("label");
    QTest::addColumn<qint64>("order");
    // The key is # and the number, and the label is built afresh from that number, so the
    // different spellings of season 2 below all give #2 and the same label.
    QTest::newRow("ascii digit") << "فصل 2"
                                 << "#2"
                                 << "فصل 2" << qint64(2);
    QTest::newRow("persian digit") << "فصل ۲"
                                   << "#2"
                                   << "فصل 2" << qint64(2);
    QTest::newRow("ordinal word, blanks") << "  فصل   دوم "
                                          << "#2"
                                          << "فصل 2" << qint64(2);
    QTest::newRow("cardinal word") << "فصل دو"
                                   << "#2"
                                   << "فصل 2" << qint64(2);
    QTest::newRow("twelfth, tab and nbsp") << "فصل\t\u00a0دوازدهم"
                                           << "#12"
                                           << "فصل 12" << qint64(12);
    QTest::newRow("third") << "سوم"
                           << "#3"
                           << "فصل 3" << qint64(3);
    QTest::newRow("three with suffix") << "فصل سهم"
                                       << "#3"
                                       << "فصل 3" << qint64(3);
    QTest::newRow("fifteenth") << "فصل پانزدهم"
                               << "#15"
                               << "فصل 15" << qint64(15);
    // The word for first would give 1, but the digits decide: key #2019 and order 2019.
    QTest::newRow("digits win over words") << "فصل اول 2019"
                                           << "#2019"
                                           << "فصل 2019" << qint64(2019);
    // A longer word that only begins like the word for second is no number, so the name itself
    // becomes the key and the label.
    QTest::newRow("word must be whole") << "فصل دومی"
                                        << "فصل دومی"
                                        << "فصل دومی" << unnumbered;
    // Blanks at the ends are dropped and inner runs shrink to one, so spellings that differ only
    // in blanks share a key.
    QTest::newRow("free text") << " فصل   ویژه "
                               << "فصل ویژه"
                               << "فصل ویژه" << unnumbered;
    // U+200C joins the word; it is not white space and does not split it.
    QTest::newRow("zwnj is no blank") << "فصل\u200cدوم"
                                      << "فصل\u200cدوم"
                                      << "فصل\u200cدوم" << unnumbered;
    // An empty, blank or absent name shares key and label with season 1 but not its order of 1;
    // emptyNameIsSeasonOneWithLateOrder shows what that does to the list.
    QTest::newRow("empty") << ""
                           << "#1"
                           << "فصل 1" << unnumbered;
    QTest::newRow("blank") << " \u3000 "
                           << "#1"
                           << "فصل 1" << unnumbered;
    QTest::newRow("absent") << absent << "#1"
                            << "فصل 1" << unnumbered;
}

void TestLinkGrouping::seasonIdentity()
{
    QFETCH(QString, name);
    QFETCH(QString, key);
    QFETCH(QString, label);
    QFETCH(qint64, order);
    const SeasonIdentity id = seasonOf(opt(name));
    QCOMPARE(id.key, key);
    QCOMPARE(id.label, label);
    QCOMPARE(id.order, order);
}

void TestLinkGrouping::resolutionOf_data()
{
    QTest::addColumn<QString>("quality");
    QTest::addColumn<int>("height");
    QTest::newRow("4K") << "4K" << 2160;
    QTest::newRow("uhd any case") << "Web-dl uHd" << 2160;
    QTest::newRow("4k inside a word") << "x4kx 720p" << 720;
    QTest::newRow("2k") << "2k HDR" << 1440;
    QTest::newRow("1080p") << "1080p" << 1080;
    QTest::newRow("720 P") << "720 P" << 720;
    QTest::newRow("nbsp before p") << "480\u00a0p" << 480;
    // 265 is a number but not taken for a height, so 1080 decides.
    QTest::newRow("codec then height") << "x265 1080" << 1080;
    QTest::newRow("height then letter") << "1080x" << 1080;
    QTest::newRow("p followed by word char") << "720px265" << 720;
    QTest::newRow("persian digits") << "۷۲۰p" << 720;
    QTest::newRow("no digits") << "BluRay" << 0;
    // 1080 stands inside a longer run of digits here, so it is not taken; 0 means that no height
    // was found.
    QTest::newRow("height inside a number") << "21080" << 0;
    QTest::newRow("empty") << "" << 0;
    // U+212A (Kelvin sign) folds to k in Unicode but not in these patterns.
    QTest::newRow("kelvin sign") << "4\u212A" << 0;
}

void TestLinkGrouping::resolutionOf()
{
    QFETCH(QString, quality);
    QFETCH(int, height);
    QCOMPARE(velmora::resolutionOf(quality), height);
}

void TestLinkGrouping::encoderAndFallbackQuality()
{
    LinkItem link;
    // With no screenshot text the encoder is an empty text. Otherwise the label is matched in any
    // case and the blanks around the colon go: ENCODER : Pahe leaves Pahe.
    QCOMPARE(encoderOf(link), QString());
    link.screenshot = QStringLiteral("ENCODER : Pahe");
    QCOMPARE(encoderOf(link), QStringLiteral("Pahe"));

    // The groupings use the case-sensitive fallback: the first "Encoder",
    // then the first ":" anywhere.
    const auto rows = rowsOf(R"([{"links":[{"screenshot":"Encoder: Pahe"},{"screenshot":"ENCODER: A:B"}]}])");
    // Neither link has a name and the row has no quality, so both fall back to the screenshot
    // text. The first loses Encoder and its colon; the second keeps ENCODER because of its case
    // and loses only the first colon, so A:B stays whole.
    const auto groups = buildMovieGroups(rows);
    QCOMPARE(groups.size(), 1);
    QCOMPARE(groups[0].links[0].quality, QStringLiteral("Pahe"));
    QCOMPARE(groups[0].links[1].quality, QStringLiteral("ENCODER A:B"));
}

void TestLinkGrouping::seasonOrder()
{
    // Season 1 is written once with a Persian digit and once with an ASCII one, and comes after
    // season 2. Both rows must join under #1 as two sections, ahead of #2, with the unnumbered
    // season last.
    const auto rows = rowsOf({row("فصل 2", "720p", absent, {"قسمت 1"}), row("فصل ۱", "720p", absent, {"قسمت 1"}),
                              row("فصل ویژه", "720p", absent, {"قسمت 1"}), row("فصل 1", "1080p", absent, {"قسمت 1"})});
    const auto seasons = buildSeasonSections(rows);
    QCOMPARE(seasonKeys(seasons), (QStringList{"#1", "#2", "فصل ویژه"}));
    QCOMPARE(seasons[0].label, QStringLiteral("فصل 1"));
    QCOMPARE(seasons[0].sections.size(), 2);
}

void TestLinkGrouping::emptyNameIsSeasonOneWithLateOrder()
{
    // The empty name shares season 1's key; whichever comes first fixes the order.
    auto seasons = buildSeasonSections(
        rowsOf({row("فصل 2", "", absent, {"1"}), row("", "", absent, {"1"}), row("فصل 1", "", absent, {"1"})}));
    // The nameless row made #1 first, with order 2^30, and the later season 1 row joined it
    // without changing that, so #2 with order 2 leads.
    QCOMPARE(seasonKeys(seasons), (QStringList{"#2", "#1"}));
    QCOMPARE(seasons[1].sections.size(), 2);

    seasons = buildSeasonSections(
        rowsOf({row("فصل 2", "", absent, {"1"}), row("فصل 1", "", absent, {"1"}), row(absent, "", absent, {"1"})}));
    // Here the numbered row made #1 first, with order 1, so the nameless row after it does not
    // push the season back.
    QCOMPARE(seasonKeys(seasons), (QStringList{"#1", "#2"}));
}

void TestLinkGrouping::sectionOrderAndKeys()
{
    const auto rows = rowsOf({row("فصل 1", absent, absent, {}), row("فصل 1", "720p", "دوبله", {"1"}),
                              row("فصل 1", "1080p", "زیرنویس", {"1"}), row("فصل 1", "1080p", "دوبله", {"1"}),
                              row("فصل 1", "1080p x265", "دوبله", {"1"})});
    const auto seasons = buildSeasonSections(rows);
    QCOMPARE(seasons.size(), 1);
    QStringList order;
    for (const auto &s : seasons[0].sections)
        order << s.key + " " + valueName(s.group) + " " + s.quality;
    // The number after the bar is the row's zero-based place in the input; row 0 has no episodes
    // and gives no section, but is still counted. Dubbed comes before subtitled. Inside a group
    // the greater height comes first, and rows 3 and 4, both 1080, keep their input order.
    QCOMPARE(order,
             (QStringList{"#1|3 dubbed 1080p", "#1|4 dubbed 1080p x265", "#1|1 dubbed 720p", "#1|2 subtitled 1080p"}));
    QCOMPARE(seasons[0].sections[0].subdub, QStringLiteral("دوبله"));
    QCOMPARE(seasons[0].sections[0].size, QString());
}

void TestLinkGrouping::episodeOrder()
{
    const auto rows = rowsOf({row("فصل 1", absent, absent, {" قسمت 10 ", "قسمت 2", "قسمت ۱", "ویژه"})});
    const auto seasons = buildSeasonSections(rows);
    QStringList names;
    for (const auto &e : seasons[0].sections[0].links)
        names << e.name;
    // The name without a number comes first, then 1, 2 and 10 by value. Blanks at the ends are
    // gone, while the Persian digit stays as written.
    QCOMPARE(names, (QStringList{"ویژه", "قسمت ۱", "قسمت 2", "قسمت 10"}));
    // Without a row quality the section takes its first entry's quality.
    QCOMPARE(seasons[0].sections[0].quality, QString());

    // The merged view must sort the same way. The row has no subdub text, so its episodes are
    // under original; at throws if that group is not there.
    const auto merged = buildSeasons(rows);
    names.clear();
    for (const auto &e : merged[0].episodes.at(SubdubGroup::original))
        names << e.name;
    QCOMPARE(names, (QStringList{"ویژه", "قسمت ۱", "قسمت 2", "قسمت 10"}));
}

void TestLinkGrouping::movieGroups()
{
    const auto rows = linkRowsOf(testing::fixture("post-single-movie"));
    const auto groups = buildMovieGroups(rows);
    QStringList shown;
    for (const auto &g : groups) {
        QStringList qualities;
        for (const auto &e : g.links)
            qualities << e.quality;
        // Nothing after the second colon can mean no entries or one entry without a quality.
        shown << valueName(g.group) + ":" + g.label + ":" + qualities.join(",");
    }
    // Film groups are not sorted by kind as season sections are: subtitled stands before dubbed
    // here. Two original groups with the same label also stay apart.
    QCOMPARE(shown,
             (QStringList{"subtitled:زیرنویس:", "dubbed:دوبله فارسی:720p,1080p",
                          "dubbed:نسخه سینمایی:", "original:زبان اصلی:1080p", "original:زبان اصلی:480p"}));
}

void TestLinkGrouping::movieEntryQualities()
{
    const auto rows = rowsOf(R"([{"quality":"720p","links":[{"name":"1080p BluRay"},{"screenshot":"Encoder: Pahe"},{}]},
                   {"links":[{"screenshot":"Encoder: Pahe"},{}]}])");
    const auto groups = buildMovieGroups(rows);
    QCOMPARE(groups.size(), 1);
    QStringList qualities;
    for (const auto &e : groups[0].links)
        qualities << e.quality;
    // An entry's own name wins, then the row's quality, then the screenshot text, and last an
    // empty text. In the first row 720p therefore hides Pahe; the second row has no quality, so
    // there Pahe shows. Neither row has a subdub text, and they end in one group.
    QCOMPARE(qualities, (QStringList{"1080p BluRay", "720p", "720p", "Pahe", ""}));
}

void TestLinkGrouping::seasonsMergeRowsPerEpisode()
{
    const auto rows = rowsOf({row("فصل 1", "720p", "دوبله", {"قسمت 1", "قسمت 2"}),
                              row("فصل  1", "1080p", "دوبله", {"قسمت 2", " قسمت 1"}),
                              row("فصل 1", "1080p", absent, {"قسمت 1"}), row("فصل 2", absent, absent, {})});
    const auto seasons = buildSeasons(rows);
    QCOMPARE(seasons.size(), 2);
    QCOMPARE(seasons[1].key, QStringLiteral("#2"));
    // A season whose only row has no links is still listed, with an empty map.
    QVERIFY(seasons[1].episodes.empty());
    const auto &dubbed = seasons[0].episodes.at(SubdubGroup::dubbed);
    QCOMPARE(dubbed.size(), 2);
    QCOMPARE(dubbed[0].name, QStringLiteral("قسمت 1"));
    // Episode 1 gathers one link from each dubbed row, in row order: 720p, then 1080p. The names
    // differ in blanks and the second row lists it last, and neither keeps them apart.
    QCOMPARE(dubbed[0].links.size(), 2);
    QCOMPARE(dubbed[0].links[0].quality, QStringLiteral("720p"));
    QCOMPARE(dubbed[0].links[1].quality, QStringLiteral("1080p"));
    QCOMPARE(seasons[0].episodes.at(SubdubGroup::original).size(), 1);
    // A group without links has no key in the map at all, so look before using at.
    QVERIFY(!seasons[0].episodes.count(SubdubGroup::subtitled));
}

void TestLinkGrouping::findLinkByLocator_data()
{
    QTest::addColumn<QString>("seasonKey");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("episode");
    QTest::addColumn<QString>("quality");
    QTest::addColumn<QString>("found");
    QTest::newRow("exact") << "#1"
                           << "dubbed"
                           << "قسمت 2"
                           << "1080p"
                           << "1080p/قسمت 2";
    // No 4K row exists, so the first entry of that episode is taken, from the 720p row. Only the
    // quality may give way like this; the rows further down show that a missing season, group or
    // episode finds nothing.
    QTest::newRow("quality gone") << "#1"
                                  << "dubbed"
                                  << "قسمت 2"
                                  << "4K"
                                  << "720p/قسمت 2";
    QTest::newRow("other group") << "#1"
                                 << "original"
                                 << "قسمت 1"
                                 << "480p"
                                 << "480p/قسمت 1";
    QTest::newRow("episode gone") << "#1"
                                  << "dubbed"
                                  << "قسمت 9"
                                  << "720p" << absent;
    QTest::newRow("season gone") << "#3"
                                 << "dubbed"
                                 << "قسمت 1"
                                 << "720p" << absent;
    QTest::newRow("group gone") << "#1"
                                << "subtitled"
                                << "قسمت 1"
                                << "720p" << absent;
    QTest::newRow("no season key") << absent << "dubbed"
                                   << "قسمت 1"
                                   << "720p" << absent;
    QTest::newRow("no episode name") << "#1"
                                     << "dubbed" << absent << "720p" << absent;
}

void TestLinkGrouping::findLinkByLocator()
{
    QFETCH(QString, seasonKey);
    QFETCH(QString, group);
    QFETCH(QString, episode);
    QFETCH(QString, quality);
    QFETCH(QString, found);
    const auto rows = rowsOf({row("فصل 1", "720p", "دوبله", {"قسمت 1", "قسمت 2"}),
                              row("فصل 1", "1080p", "دوبله", {"قسمت 2"}), row("فصل 1", "480p", absent, {"قسمت 1"})});
    const LinkLocator locator{opt(seasonKey), *subdubGroupNamed(group), opt(episode), quality};
    const auto link = velmora::findLinkByLocator(true, rows, locator);
    // No match and a match without link text both print as the absent marker.
    QCOMPARE(show(link ? link->link : std::nullopt), found);
}

void TestLinkGrouping::findFilmLink()
{
    const Json detail = testing::fixture("post-single-film");
    // A film's locator has neither season nor episode, so only group and quality are varied here.
    auto find = [&](SubdubGroup g, const QString &q) {
        const auto link = velmora::findLinkByLocator(detail, LinkLocator{std::nullopt, g, std::nullopt, q});
        return show(link ? link->link : std::nullopt);
    };
    QCOMPARE(find(SubdubGroup::dubbed, "1080p"), QStringLiteral("d1080"));
    // An unmatched quality falls back inside the group, to d720 rather than the d1080 found above.
    QCOMPARE(find(SubdubGroup::dubbed, "4K"), QStringLiteral("d720"));
    QCOMPARE(find(SubdubGroup::original, ""), QStringLiteral("o480"));
    QCOMPARE(find(SubdubGroup::subtitled, "720p"), absent);

    // "Serial" is not "serial": the rows are read as a film's.
    Json serial = detail;
    serial["postType"] = "Serial";
    QVERIFY(!isSerialPost(serial));
    // Links must be a list: an object there yields no match, and entries that are not objects
    // yield no rows.
    QVERIFY(!velmora::findLinkByLocator(Json::parse(R"({"Links":{}})"), LinkLocator{}));
    QVERIFY(linkRowsOf(Json::parse(R"({"Links":[1,2]})")).empty());
}

void TestLinkGrouping::locatorJson()
{
    const LinkLocator episode{QStringLiteral("#2"), SubdubGroup::dubbed, QStringLiteral("قسمت 5"),
                              QStringLiteral("720p")};
    const Json j = episode.toJson();
    QCOMPARE(QString::fromStdString(j.dump()),
             QStringLiteral(R"({"seasonKey":"#2","group":"dubbed","episodeName":"قسمت 5","quality":"720p"})"));
    QCOMPARE(LinkLocator::fromJson(j), std::optional<LinkLocator>(episode));

    const LinkLocator film{std::nullopt, SubdubGroup::original, std::nullopt, QString()};
    // An absent season and episode leave their keys out, while quality is written even when empty.
    QCOMPARE(QString::fromStdString(film.toJson().dump()), QStringLiteral(R"({"group":"original","quality":""})"));

    const auto bare = LinkLocator::fromJson(Json::object());
    QVERIFY(bare);
    QCOMPARE(*bare, film);
    // An unknown or non-text group reads as original instead of failing the whole locator, unlike
    // the other fields in locatorOfWrongShapeIsAbsent. A null season key counts as absent.
    QCOMPARE(LinkLocator::fromJson(Json::parse(R"({"group":"noise"})"))->group, SubdubGroup::original);
    QCOMPARE(LinkLocator::fromJson(Json::parse(R"({"group":3})"))->group, SubdubGroup::original);
    QCOMPARE(LinkLocator::fromJson(Json::parse(R"({"group":"subtitled","seasonKey":null})"))->group,
             SubdubGroup::subtitled);
}

void TestLinkGrouping::locatorOfWrongShapeIsAbsent_data()
{
    QTest::addColumn<QString>("json");
    QTest::newRow("list") << "[1]";
    QTest::newRow("text") << "\"#1\"";
    QTest::newRow("null") << "null";
    // One field of the wrong type makes the whole locator absent, even beside a good group, so no
    // half-read locator comes out.
    QTest::newRow("season key number") << R"({"seasonKey":2,"group":"dubbed"})";
    QTest::newRow("episode name object") << R"({"episodeName":{},"group":"dubbed"})";
    QTest::newRow("quality list") << R"({"quality":["720p"]})";
    QTest::newRow("quality false") << R"({"quality":false})";
}

void TestLinkGrouping::locatorOfWrongShapeIsAbsent()
{
    QFETCH(QString, json);
    QVERIFY(!LinkLocator::fromJson(Json::parse(json.toStdString())));
}

void TestLinkGrouping::linkItemFlags()
{
    // A flag can be true, false or absent. An empty name and a null flag read as absent, 0 as
    // false and the text 1 as true; isLoginPlay has no key and is absent as well.
    const auto item =
        LinkItem::fromJson(Json::parse(R"({"name":"","hasAccess":null,"hasAccessPlay":0,"isLogin":"1","link":"u"})"));
    QVERIFY(!item.name);
    QVERIFY(!item.hasAccess);
    QCOMPARE(item.hasAccessPlay, std::optional<bool>(false));
    QCOMPARE(item.isLogin, std::optional<bool>(true));
    QVERIFY(!item.isLoginPlay);
    QCOMPARE(item.link, std::optional<QString>(QStringLiteral("u")));
}

void TestLinkGrouping::enumNames()
{
    // toString puts the type name in front, unlike valueName, which gives dubbed alone in the
    // section test.
    QCOMPARE(toString(SubdubGroup::dubbed), QStringLiteral("SubdubGroup.dubbed"));
    QCOMPARE(subdubLabel(SubdubGroup::subtitled), QStringLiteral("زیرنویس چسبیده"));
    QCOMPARE(subdubLabel(SubdubGroup::dubbed), QStringLiteral("دوبله فارسی"));
    QCOMPARE(subdubLabel(SubdubGroup::original), QStringLiteral("زبان اصلی"));
    // Names are matched with their case, so Dubbed is not dubbed.
    QVERIFY(!subdubGroupNamed(u"Dubbed"));
}

QTEST_GUILESS_MAIN(TestLinkGrouping)
#include "tst_linkgrouping.moc"
