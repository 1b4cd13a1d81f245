/*
 * Checks how playback positions, the played list, seen marks, recent searches and search addresses
 * are stored and read back. One store in a temporary folder is opened at the start and reached
 * through the global storage pointer; it is emptied before each test function and data row, so no
 * case sees the keys of another. Some cases write raw values under the same keys to see how
 * reading copes with them, or look at the raw key after a call. The SearchQuery cases need no
 * stored data and compare encoded text.
 */
#include "core/base/tasks.h"
#include "core/query/searchquery.h"
#include "core/query/watchhistory.h"
#include "core/store/storage.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

using namespace velmora;

namespace {

// The label stays unset, not empty, when none is given. updatedAt grows with the id, so entry 8
// carries 1700000000008, the number the round trip expects in its text.
PlayedEntry entryFor(qint64 postId, const QString &label = {})
{
    PlayedEntry e;
    e.postId = postId;
    e.postTitle = QStringLiteral("Title ") + QString::number(postId);
    if (!label.isEmpty())
        e.episodeLabel = label;
    e.locator = Json{{"seasonKey", "#1"}, {"group", "dubbed"}, {"quality", "1080p"}};
    e.position = 61.5;
    e.duration = 1200;
    e.updatedAt = 1'700'000'000'000 + postId;
    return e;
}

// Keeps order and duplicates, so a caller can count how often an id occurs.
QList<qint64> idsOf(const std::vector<PlayedEntry> &entries)
{
    QList<qint64> out;
    for (const PlayedEntry &e : entries)
        out.append(e.postId);
    return out;
}

QString paramsText(const QueryItems &items)
{
    return encodeQuery(items);
}

// Any ordered comparison with NaN is false, so "a > b" and "!(a <= b)" give different answers for
// it. The rows that use this value pin which way the code must fall.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinite = std::numeric_limits<double>::infinity();

} // namespace

class TestHistory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void savePosition_data();
    void savePosition();
    void playedListKeepsOnePerTitleAndTwenty();
    void wrongShapesReadAsEmpty();
    void playedEntryRoundTrip();
    void progress_data();
    void progress();
    void seenMarks();
    void keys_data();
    void keys();

    void searchHistory_data();
    void searchHistory();
    void searchHistoryLimitAndEdits();

    void fromParams_data();
    void fromParams();
    void locationRoundTrip_data();
    void locationRoundTrip();
    void filterValues();

private:
    // Declared before store because members are destroyed in reverse order: the store goes first,
    // and its folder is removed after it.
    QTemporaryDir dir;
    std::unique_ptr<Storage> store;
};

void TestHistory::initTestCase()
{
    // waitFor runs the open task to its end, and store takes ownership of the pointer it yields.
    store.reset(velmora::waitFor(Storage::open(dir.path())));
    // The global does not own the object; it stays usable as long as store holds it.
    storage = store.get();
}

void TestHistory::init()
{
    // Qt Test calls init() before each data row too, so a row that expects an absent key cannot
    // meet one left by the row before. The predicate accepts every key.
    storage->removeWhere([](const QString &) { return true; });
}

void TestHistory::savePosition_data()
{
    QTest::addColumn<double>("stored"); // before; -1: nothing stored
    QTest::addColumn<double>("position");
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("after"); // -1: key absent

    // The lower bound is strict: 5.0 is refused, while 5.9 passes and is then cut to 5.
    QTest::newRow("exactly 5 s stores nothing") << -1.0 << 5.0 << 1200.0 << -1.0;
    QTest::newRow("5.9 s stores 5") << -1.0 << 5.9 << 1200.0 << 5.0;
    QTest::newRow("6.7 s stores 6") << -1.0 << 6.7 << 1200.0 << 6.0;
    // The fraction is cut off, not rounded, so 600.5 becomes 600.
    QTest::newRow("half second rounds down") << -1.0 << 600.5 << 1200.0 << 600.0;
    QTest::newRow("short position keeps the old one") << 300.0 << 3.0 << 1200.0 << 300.0;
    // The rows fit a tail of 5 % of the duration, at most 90 s. For 3600 s, 5 % would be 180, so
    // 90 applies and the edge is 3510. The edge itself is still stored; 3510.5 is past it and
    // removes the key.
    QTest::newRow("hour: tail 90 s, at the edge") << -1.0 << 3510.0 << 3600.0 << 3510.0;
    QTest::newRow("hour: past the edge removes") << 3000.0 << 3510.5 << 3600.0 << -1.0;
    // 5 % of 1200 is 60, below the cap, so the edge is 1140 and 1140.5 counts as finished.
    QTest::newRow("20 min: tail 60 s") << 100.0 << 1140.5 << 1200.0 << -1.0;
    QTest::newRow("20 min: before the tail") << -1.0 << 1139.0 << 1200.0 << 1139.0;
    // 5 % of 6000 would be 300; the cap of 90 puts the edge at 5910.
    QTest::newRow("100 min: after 98:30 removes") << 10.0 << 5910.5 << 6000.0 << -1.0;
    // The tail is 5 s, so the edge is 95 and 96 removes the stored 7.
    QTest::newRow("short clip: 5 % tail") << 7.0 << 96.0 << 100.0 << -1.0;
    // Without a usable duration there is no end to be near, so the position is stored however
    // large it is. The same holds for the negative, NaN and infinite durations below.
    QTest::newRow("duration 0 never removes") << -1.0 << 5000.0 << 0.0 << 5000.0;
    QTest::newRow("negative duration") << -1.0 << 50.0 << -3.0 << 50.0;
    QTest::newRow("NaN duration stores") << -1.0 << 50.0 << notANumber << 50.0;
    QTest::newRow("infinite duration stores") << -1.0 << 50.0 << infinite << 50.0;
    // NaN must neither overwrite the stored 40 nor remove it.
    QTest::newRow("NaN position changes nothing") << 40.0 << notANumber << 1200.0 << 40.0;
    // An infinite position cannot be stored as a whole number, and with no duration it is not past
    // an end either, so the old value stays. With a duration of 1200, in the next row, it counts
    // as past the end and removes the key.
    QTest::newRow("infinite position, no duration") << 40.0 << infinite << 0.0 << 40.0;
    QTest::newRow("infinite position past the end") << 40.0 << infinite << 1200.0 << -1.0;
    QTest::newRow("beyond the duration removes") << 40.0 << 1300.0 << 1200.0 << -1.0;
}

void TestHistory::savePosition()
{
    QFETCH(double, stored);
    QFETCH(double, position);
    QFETCH(double, duration);
    QFETCH(double, after);
    const QString key = positionKeyOf(7, QStringLiteral("#1"), QStringLiteral("E02"));
    // Written straight to the store, so the starting state does not depend on the method under
    // test.
    if (stored >= 0)
        storage->set("pos:" + key, qint64(stored));
    WatchHistory::savePosition(key, position, duration);
    if (after < 0) {
        // positionOf gives 0 for an absent key, so its result alone could not tell a removed key
        // from a stored zero.
        QVERIFY(!storage->hasKey("pos:" + key));
        QCOMPARE(WatchHistory::positionOf(key), 0.0);
    } else {
        // A stored 5.0 would pass the comparison of values below; this check insists on a whole
        // number in the store.
        QVERIFY(storage->getValue("pos:" + key).is_number_integer());
        QCOMPARE(WatchHistory::positionOf(key), after);
    }
}

void TestHistory::playedListKeepsOnePerTitleAndTwenty()
{
    // Each save goes to the front, so after the loop the order is 20 down to 1.
    for (qint64 id = 1; id <= 20; ++id)
        WatchHistory::savePlayed(entryFor(id));
    QCOMPARE(WatchHistory::played().size(), size_t(20));
    QCOMPARE(WatchHistory::played().front().postId, 20);

    // Another episode of a listed title: one entry, first.
    WatchHistory::savePlayed(entryFor(5, QStringLiteral("E03")));
    // A copy of the list at this moment; it has to be read again after each later change.
    auto played = WatchHistory::played();
    QCOMPARE(played.size(), size_t(20));
    QCOMPARE(played.front().postId, 5);
    QCOMPARE(played.front().episodeLabel, std::optional<QString>("E03"));
    QCOMPARE(idsOf(played).count(5), 1);

    // A new title pushes the oldest out.
    WatchHistory::savePlayed(entryFor(21));
    played = WatchHistory::played();
    QCOMPARE(played.size(), size_t(20));
    QCOMPARE(played.front().postId, 21);
    QVERIFY(!idsOf(played).contains(1));
    // Title 5 had moved to the front, so the order is now 21, 5, 20, 19 and so on down to 2. Title
    // 1 was last and fell out.
    QCOMPARE(played.back().postId, 2);

    // The result is the list without the title; the second check reads the store to see that the
    // removal was written too.
    const auto rest = WatchHistory::removePlayed(5);
    QCOMPARE(rest.size(), size_t(19));
    QVERIFY(!idsOf(WatchHistory::played()).contains(5));
}

void TestHistory::wrongShapesReadAsEmpty()
{
    // An object where a list is expected reads as an empty list.
    storage->set("userPlayedList", Json{{"postId", 1}});
    QVERIFY(WatchHistory::played().empty());
    // The number and the string are skipped, but the object is kept and repaired field by field:
    // "9" and "12.5" are read as numbers, a locator that is no object becomes an empty one, and
    // the array given as duration becomes 0.
    storage->set(
        "userPlayedList",
        Json::array(
            {1, "x",
             Json{{"postId", "9"}, {"locator", "not an object"}, {"position", "12.5"}, {"duration", Json::array()}}}));
    const auto played = WatchHistory::played();
    QCOMPARE(played.size(), size_t(1));
    QCOMPARE(played[0].postId, 9);
    QVERIFY(played[0].locator.is_object() && played[0].locator.empty());
    QCOMPARE(played[0].position, 12.5);
    QCOMPARE(played[0].duration, 0.0);
    // The next write replaces the bad shape.
    WatchHistory::savePlayed(entryFor(3));
    // Entry 9 was still readable, so it stays beside the new entry 3.
    QCOMPARE(WatchHistory::played().size(), size_t(2));

    storage->set("pos:1", "ten");
    QCOMPARE(WatchHistory::positionOf("1"), 0.0);
    storage->set("seenEpisodes_4", "#1|E01");
    QVERIFY(WatchHistory::seen(4).isEmpty());
    // Entries that are no strings are skipped one by one, without giving up the rest of the list.
    storage->set("searchHistory", Json::array({"a", 3, Json(), "b"}));
    QCOMPARE(SearchHistory::items(), (QStringList{"a", "b"}));
    storage->set("searchHistory", Json{{"a", 1}});
    QVERIFY(SearchHistory::items().isEmpty());
}

void TestHistory::playedEntryRoundTrip()
{
    PlayedEntry e = entryFor(8, QStringLiteral("قسمت 2"));
    e.thumbnail = QStringLiteral("https://img.example/8.jpg");
    const Json j = e.toJson();
    // Comparing the whole text pins the order of the keys and the form of the numbers: a duration
    // of 1200 is a double and is written as 1200.0.
    QCOMPARE(
        QString::fromUtf8(dumpJson(j)),
        QStringLiteral(R"({"postId":8,"postTitle":"Title 8","thumbnail":"https://img.example/8.jpg",)"
                       R"("episodeLabel":"قسمت 2","locator":{"seasonKey":"#1","group":"dubbed","quality":"1080p"},)"
                       R"("position":61.5,"duration":1200.0,"updatedAt":1700000000008})"));
    const PlayedEntry back = PlayedEntry::fromJson(j);
    QVERIFY(back.toJson() == j);

    PlayedEntry bare;
    bare.postId = 1;
    // Unset optional fields are left out altogether, not written as null.
    QVERIFY(!bare.toJson().contains("thumbnail"));
    QVERIFY(!bare.toJson().contains("episodeLabel"));
    // JSON has no NaN, so the position is written as 0.
    bare.position = notANumber;
    QVERIFY(bare.toJson()["position"] == 0.0);
}

void TestHistory::progress_data()
{
    QTest::addColumn<double>("position");
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("progress");
    QTest::newRow("half") << 50.0 << 100.0 << 0.5;
    // 150 / 100 would be 1.5; the result is held between 0 and 1.
    QTest::newRow("past the end") << 150.0 << 100.0 << 1.0;
    QTest::newRow("negative") << -5.0 << 100.0 << 0.0;
    // Dividing by zero would give infinity here, so a duration that is not above zero has to yield
    // 0.
    QTest::newRow("no duration") << 50.0 << 0.0 << 0.0;
    QTest::newRow("negative duration") << 50.0 << -1.0 << 0.0;
    QTest::newRow("NaN duration") << 50.0 << notANumber << 0.0;
    QTest::newRow("infinite duration") << 50.0 << infinite << 0.0;
}

void TestHistory::progress()
{
    QFETCH(double, position);
    QFETCH(double, duration);
    QFETCH(double, progress);
    PlayedEntry e;
    e.position = position;
    e.duration = duration;
    QCOMPARE(e.progress(), progress);
}

void TestHistory::seenMarks()
{
    WatchHistory::markSeen(4, seenKeyOf("#1", "E02"));
    WatchHistory::markSeen(4, seenKeyOf("#1", "E01"));
    WatchHistory::markSeen(4, seenKeyOf("#1", "E02"));
    // The list keeps the order of first marking. Marking E02 again neither adds it twice nor moves
    // it.
    QCOMPARE(WatchHistory::seenList(4), (QStringList{"#1|E02", "#1|E01"}));
    QCOMPARE(WatchHistory::seen(4), (QSet<QString>{"#1|E01", "#1|E02"}));
    QVERIFY(WatchHistory::seen(5).isEmpty());
}

void TestHistory::keys_data()
{
    QTest::addColumn<std::optional<QString>>("season");
    QTest::addColumn<std::optional<QString>>("episode");
    QTest::addColumn<QString>("key");
    QTest::newRow("film") << std::optional<QString>() << std::optional<QString>() << "42";
    QTest::newRow("episode") << std::optional<QString>("#2") << std::optional<QString>("E05") << "42:#2:E05";
    // An empty part is treated like an absent one, so no doubled colon appears in the key.
    QTest::newRow("empty season left out") << std::optional<QString>("") << std::optional<QString>("E05") << "42:E05";
    QTest::newRow("season only") << std::optional<QString>("#1") << std::optional<QString>() << "42:#1";
}

void TestHistory::keys()
{
    QFETCH(std::optional<QString>, season);
    QFETCH(std::optional<QString>, episode);
    QFETCH(QString, key);
    QCOMPARE(positionKeyOf(42, season, episode), key);
}

void TestHistory::searchHistory_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("after");

    // The text is trimmed, then an entry that differs only in case is taken out and the new
    // spelling goes to the front.
    QTest::newRow("other case replaced") << QStringList{"joker", "matrix", "up"} << "  Matrix \t"
                                         << QStringList{"Matrix", "joker", "up"};
    QTest::newRow("new text first") << QStringList{"a"} << "b" << QStringList{"b", "a"};
    QTest::newRow("Persian text") << QStringList{"a"} << " سریال " << QStringList{"سریال", "a"};
    QTest::newRow("eight at most") << QStringList{"1", "2", "3", "4", "5", "6", "7", "8"} << "9"
                                   << QStringList{"9", "1", "2", "3", "4", "5", "6", "7"};
    // The old "8" is removed before the limit of eight applies, so no other entry is lost.
    QTest::newRow("again at the top of a full list") << QStringList{"1", "2", "3", "4", "5", "6", "7", "8"} << "8"
                                                     << QStringList{"8", "1", "2", "3", "4", "5", "6", "7"};
}

void TestHistory::searchHistory()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, text);
    QFETCH(QStringList, after);
    // The starting list is built by hand because add() would reorder and shorten it.
    Json list = Json::array();
    for (const QString &s : stored)
        list.push_back(s.toStdString());
    storage->set("searchHistory", list);
    QCOMPARE(SearchHistory::add(text), after);
    QCOMPARE(SearchHistory::items(), after);
}

void TestHistory::searchHistoryLimitAndEdits()
{
    SearchHistory::add("matrix");
    // Blanks only: the list as it is, and no write.
    storage->set("searchHistory", Json::array({"matrix", 5}));
    // The no-break space counts as blank too, so nothing is added. The result leaves out the 5,
    // while the size of 2 below shows that the stored list still holds it.
    QCOMPARE(SearchHistory::add(" \u00a0 "), QStringList{"matrix"});
    QCOMPARE(storage->getList("searchHistory").size(), size_t(2));

    SearchHistory::add("Up");
    SearchHistory::add("up "); // replaces "Up"
    SearchHistory::add("x");
    QCOMPARE(SearchHistory::items(), (QStringList{"x", "up", "matrix"}));
    // Unlike add(), remove() respects case, so "UP" does not match "up".
    QCOMPARE(SearchHistory::remove("UP"), (QStringList{"x", "up", "matrix"})); // exact comparison
    QCOMPARE(SearchHistory::remove("up"), (QStringList{"x", "matrix"}));
    QCOMPARE(SearchHistory::clear(), QStringList{});
    // Clearing removes the key instead of storing an empty list.
    QVERIFY(!storage->hasKey("searchHistory"));
}

void TestHistory::fromParams_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("params"); // toParams of the result, encoded

    // A plus sign decodes to a space, which is then trimmed. Text given as q comes out as s.
    QTest::newRow("q as text") << "q=+joker+"
                               << "s=joker";
    QTest::newRow("s wins over q") << "s=up&q=down"
                                   << "s=up";
    QTest::newRow("unknown movie type") << "movieType=documentary&s=x"
                                        << "s=x";
    QTest::newRow("known movie type") << "movieType=anime"
                                      << "movieType=anime";
    // The pieces are blank, not a number, zero and negative between the two good ones; just 12 and
    // 7 remain. The comma between them is encoded as %2C.
    QTest::newRow("genre pieces") << "genre=12,%20,x,0,-3,7"
                                  << "genre=12%2C7";
    // Single choices may be negative, unlike the pieces of a genre list. "abc" is dropped, and
    // "+7" decodes to a space and 7, which still reads as 7.
    QTest::newRow("negative choices stay") << "sort=-2&subOrDub=abc&imdbRate=+7"
                                           << "sort=-2&imdbRate=7";
    // The output order is fixed and does not follow the order of the input, so equal searches give
    // equal text.
    QTest::newRow("all filters in order") << "director=+Nolan+&actor=Bale&release=2020&country=3,4&genre=1&imdbRate=8&"
                                             "sort=2&subOrDub=1&movieType=movie&s=bat"
                                          << "s=bat&movieType=movie&subOrDub=1&sort=2&imdbRate=8&genre=1&country=3%2C4&"
                                             "release=2020&actor=Bale&director=Nolan";
    QTest::newRow("blank texts dropped") << "s=+&actor=%20"
                                         << "";
}

void TestHistory::fromParams()
{
    QFETCH(QString, query);
    QFETCH(QString, params);
    const SearchQuery q = SearchQuery::fromParams(parseQuery(query));
    QCOMPARE(paramsText(q.toParams()), params);
    // hasQuery() must agree with the encoded form: a query counts as present exactly when it has
    // something to write.
    QCOMPARE(q.hasQuery(), !params.isEmpty());
}

void TestHistory::locationRoundTrip_data()
{
    QTest::addColumn<SearchQuery>("query");
    QTest::addColumn<QString>("location");
    QTest::addColumn<int>("filters");

    QTest::newRow("new query") << SearchQuery{} << "/search" << 0;
    // The search text is not counted as a filter. Outer spaces are dropped and the inner one
    // becomes a plus sign.
    QTest::newRow("text only") << SearchQuery{.s = "  مرد عنکبوتی "}
                               << "/search?s=%D9%85%D8%B1%D8%AF+%D8%B9%D9%86%DA%A9%D8%A8%D9%88%D8%AA%DB%8C" << 0;
    QTest::newRow("reserved characters") << SearchQuery{.s = "a&b=c+d?", .actor = "O'Neil"}
                                         << "/search?s=a%26b%3Dc%2Bd%3F&actor=O%27Neil" << 1;
    // A list counts as one filter however many values it has: movieType, sort, genre and release
    // make 4.
    QTest::newRow("filters") << SearchQuery{.movieType = "series", .sort = 3, .genre = {5, 9}, .release = {2021}}
                             << "/search?movieType=series&sort=3&genre=5%2C9&release=2021" << 4;
}

void TestHistory::locationRoundTrip()
{
    QFETCH(SearchQuery, query);
    QFETCH(QString, location);
    QFETCH(int, filters);
    QCOMPARE(query.toLocation(), location);
    QCOMPARE(query.activeFilterCount(), filters);

    // Takes all that follows the first question mark; one inside a value is encoded as %3F and
    // does not split the text.
    const QString q = location.contains('?') ? location.section('?', 1) : QString();
    const SearchQuery back = SearchQuery::fromParams(parseQuery(q));
    QCOMPARE(back.toLocation(), location);
    // Trimmed texts are what survive; everything else comes back as it was.
    QVERIFY(back == query.copyWith({.s = ecmaTrim(query.s), .actor = ecmaTrim(query.actor)}));
}

void TestHistory::filterValues()
{
    // withValue() returns a changed copy, which lets the calls be chained.
    const SearchQuery q = SearchQuery{.s = "x"}.withValue("sort", qint64(4)).withValue("genre", QList<qint64>{1, 2});
    QCOMPARE(std::get<qint64>(q.valueOf("sort")), 4);
    QCOMPARE(std::get<QList<qint64>>(q.valueOf("genre")), (QList<qint64>{1, 2}));
    // Text fields are outside this interface: s reads as 0, and setting s or actor gives back an
    // equal query.
    QCOMPARE(std::get<qint64>(q.valueOf("s")), 0);
    QVERIFY(q.withValue("s", qint64(3)) == q);
    QVERIFY(q.withValue("actor", qint64(3)) == q);
    QVERIFY(q.withValue("sort", QList<qint64>{1}) == q); // wrong kind
    QVERIFY(q.copyWith({.imdbRate = 7}).imdbRate == 7);
    QCOMPARE(q.copyWith({.imdbRate = 7}).s, QStringLiteral("x"));
    // The first choice stands for no filter, so its value must be empty.
    QCOMPARE(movieTypeChoices.size(), 4);
    QCOMPARE(movieTypeChoices[0].label(), QStringLiteral("همه"));
    QVERIFY(movieTypeChoices[0].value().toString().isEmpty());
}

// No window system is needed. The include below must stay, because the Q_OBJECT class is defined
// in this source file and its generated code has to be compiled with it.
QTEST_GUILESS_MAIN(TestHistory)
#include "tst_history.moc"
