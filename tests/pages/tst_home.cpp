/*
 * Checks the rules of the home page that need no service: the order of its blocks, the request of
 * a posts shelf, a banner's title, the quick-access tiles and their grid, and how often an
 * announcement is shown. The composition tests work on short strings of letters. blocksOf turns
 * the letters into blocks, composeHome arranges them and codesOf turns the result back into
 * letters, so one comparison covers order and kind. The announcement test is the one that needs a
 * Storage, which it opens in its own temporary directory.
 */
#include "pages/home/home.h"

#include "core/base/tasks.h"
#include "core/store/storage.h"

#include <QTemporaryDir>
#include <QTest>

using namespace velmora;

namespace {

HomeBlock block(const Json &json)
{
    return HomeBlock(makeRef(json));
}

// "N" notice, "P" posts shelf, "B" banner, "C" collections, "W" continue
// watching, "S" search, "x" a kind nobody knows, "p" "postsslider".
std::vector<HomeBlock> blocksOf(const QString &codes)
{
    std::vector<HomeBlock> out;
    for (QChar c : codes) {
        const char *component = "";
        // Case matters here: "P" gives the known component name and "p" the same word in lower
        // case, which the composition has to treat as unknown.
        switch (c.toLatin1()) {
        case 'N': component = "notificationHome"; break;
        case 'P': component = "PostsSlider"; break;
        case 'B': component = "BannerPost"; break;
        case 'C': component = "CollectionsSlider"; break;
        case 'W': component = "PlayedList"; break;
        case 'S': component = "HomeSearch"; break;
        case 'p': component = "postsslider"; break;
        default: component = "Unknown"; break;
        }
        out.push_back(block(Json{{"component", component}}));
    }
    return out;
}

// The composition as codes: block codes by kind, "Q" for quick access, "-" for an empty view.
QString codesOf(const std::vector<HomeEntry> &entries)
{
    QString out;
    for (const HomeEntry &e : entries) {
        // An entry of a kind not listed would add no letter, and the comparison would fail on the
        // shorter string.
        switch (e.kind) {
        case HomeBlockKind::Notice: out += 'N'; break;
        case HomeBlockKind::PostsShelf: out += 'P'; break;
        case HomeBlockKind::Banner: out += 'B'; break;
        case HomeBlockKind::CollectionsShelf: out += 'C'; break;
        case HomeBlockKind::ContinueWatching: out += 'W'; break;
        case HomeBlockKind::Search: out += 'S'; break;
        case HomeBlockKind::QuickAccess: out += 'Q'; break;
        case HomeBlockKind::Empty: out += '-'; break;
        }
    }
    return out;
}

} // namespace

class TestHome : public QObject
{
    Q_OBJECT

private slots:
    void composition_data();
    void composition();
    void keysFollowTheBlockIndex();
    void shelfRequest_data();
    void shelfRequest();
    void bannerTitle();
    void quickTiles();
    void quickGrid_data();
    void quickGrid();
    void announcementCounts();
};

// The bodies hold JSON fixtures in raw strings, which moc cannot read.
#ifndef Q_MOC_RUN
void TestHome::composition_data()
{
    // Quick access goes in after the unbroken run of notices at the start. In NNPB the run is two
    // long, which gives NNQPB; in PN the run is empty, so quick access comes first and the later
    // notice stays where it was.
    QTest::addColumn<QString>("blocks");
    QTest::addColumn<QString>("views");
    QTest::newRow("notices lead") << "NNPB"
                                  << "NNQPB";
    QTest::newRow("only a leading notice precedes quick access") << "PN"
                                                                 << "QPN";
    QTest::newRow("no blocks") << ""
                               << "Q";
    // The unknown block ends the run and also keeps its place as an empty view, so the second
    // notice comes after quick access.
    QTest::newRow("unknown kind ends the lead") << "NxN"
                                                << "NQ-N";
    QTest::newRow("kind names are case-sensitive") << "pN"
                                                   << "Q-N";
    QTest::newRow("every notice") << "NNN"
                                  << "NNNQ";
    QTest::newRow("every kind") << "CWS"
                                << "QCWS";
}

void TestHome::composition()
{
    QFETCH(QString, blocks);
    QFETCH(QString, views);
    QCOMPARE(codesOf(composeHome(blocksOf(blocks))), views);
}

void TestHome::keysFollowTheBlockIndex()
{
    const auto entries = composeHome(blocksOf("NxP"));
    // Checked before the entries are indexed. The cast gives both sides the same type, which
    // QCOMPARE requires.
    QCOMPARE(entries.size(), size_t(4));
    QCOMPARE(entries[0].key, QStringLiteral("block0"));
    QCOMPARE(entries[1].key, QString()); // quick access
    QCOMPARE(entries[2].key, QString()); // unknown: no key
    QCOMPARE(entries[3].key, QStringLiteral("block2"));
    // The index counts the blocks as they were given, the unknown one included and quick access
    // left out. The shelf is entry 3 on the page but block 2, and its key follows the block.
    QCOMPARE(entries[3].blockIndex, 2);
}

void TestHome::shelfRequest_data()
{
    // A missing page size or one of 12 becomes 20, while 30 is kept: 20 is the least a shelf asks
    // for.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("address");

    QTest::newRow("small page asks 20") << QByteArray(
        R"({"url":"https://s.example/p","taxonomy":"genre","term_id":7,"per_page":12})")
                                        << qint64(20) << "https://s.example/p?tax=genre&id=7&per_page=20";
    // The term id is a string here and a number above; both give the same address.
    QTest::newRow("30 stays") << QByteArray(
        R"({"url":"https://s.example/p","taxonomy":"genre","term_id":"7","per_page":30})")
                              << qint64(30) << "https://s.example/p?tax=genre&id=7&per_page=30";
    QTest::newRow("no page size") << QByteArray(R"({"url":"https://s.example/p","taxonomy":"category","term_id":1})")
                                  << qint64(20) << "https://s.example/p?tax=category&id=1&per_page=20";
    // The address already has a query, so the parameters are joined with "&" instead of a second
    // "?".
    QTest::newRow("address with a query")
        << QByteArray(R"({"url":"https://s.example/p?lang=fa","taxonomy":"genre","term_id":7})") << qint64(20)
        << "https://s.example/p?lang=fa&tax=genre&id=7&per_page=20";
    // Missing values are sent as empty parameters; they are not left out.
    QTest::newRow("no taxonomy or term") << QByteArray(R"({"url":"https://s.example/p"})") << qint64(20)
                                         << "https://s.example/p?tax=&id=&per_page=20";
}

void TestHome::shelfRequest()
{
    QFETCH(QByteArray, json);
    QFETCH(qint64, size);
    QFETCH(QString, address);
    // Parsed from text so that a row can leave a field out or choose between a number and a
    // string.
    const HomeBlock b = block(Json::parse(json.toStdString()));
    QCOMPARE(shelfPageSize(b), size);
    QCOMPARE(shelfAddress(b), address);
}

void TestHome::bannerTitle()
{
    // Title comes first, then movie_name, then post_title, and an empty string counts as missing.
    // The namespace is spelled out because the test slot has the same name and would hide the
    // function; quickTiles and quickGrid below need it too.
    QCOMPARE(velmora::bannerTitle(block(Json{{"title", "a"}, {"movie_name", "b"}, {"post_title", "c"}})), "a");
    QCOMPARE(velmora::bannerTitle(block(Json{{"title", ""}, {"movie_name", "b"}, {"post_title", "c"}})), "b");
    QCOMPARE(velmora::bannerTitle(block(Json{{"post_title", "c"}})), "c");
    QCOMPARE(velmora::bannerTitle(block(Json::object())), QString());
}

void TestHome::quickTiles()
{
    const auto all = velmora::quickTiles(false);
    QCOMPARE(all.size(), 6);
    QCOMPARE(all.first().to, QStringLiteral("/vip"));
    QCOMPARE(all.last().to, QStringLiteral("/reels"));
    // With true the /vip tile, first of the six, is left out and the support request moves to the
    // front.
    const auto free = velmora::quickTiles(true);
    QCOMPARE(free.size(), 5);
    QCOMPARE(free.first().label, QStringLiteral("درخواست پشتیبانی"));
    for (const QuickTile &t : free)
        QVERIFY(t.to != u"/vip");
}

void TestHome::quickGrid_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("columns");
    QTest::addColumn<double>("tile");
    // The tiles share what the gaps of 10 leave over: 400 in two columns is (400 - 10) / 2 = 195,
    // and 1190 in six is (1190 - 50) / 6 = 190.
    QTest::newRow("400") << 400.0 << 2 << 195.0;
    QTest::newRow("1190") << 1190.0 << 6 << 190.0;
    QTest::newRow("narrow") << 150.0 << 1 << 150.0;
    // The columns stop at 12, so the tiles grow from there on; 110 is the eleven gaps between
    // them.
    QTest::newRow("very wide") << 5000.0 << 12 << (5000.0 - 110) / 12;
    // At least one column is given even without any width, so a division by the column count stays
    // defined. A width that is not a number is treated like 0.
    QTest::newRow("zero") << 0.0 << 1 << 0.0;
    QTest::newRow("not a number") << qQNaN() << 1 << 0.0;
}

void TestHome::quickGrid()
{
    QFETCH(double, width);
    QFETCH(int, columns);
    QFETCH(double, tile);
    const QuickGrid grid = velmora::quickGrid(width);
    QCOMPARE(grid.columns, columns);
    QCOMPARE(grid.tileWidth, tile);
}

void TestHome::announcementCounts()
{
    QTemporaryDir dir;
    // Declared after the directory and so closed before the directory is deleted.
    std::unique_ptr<Storage> store(velmora::waitFor(Storage::open(dir.path())));

    Announcement a;
    a.enabled = true;
    a.id = QStringLiteral("7");
    a.displayCount = 3;
    // The announcement is due while the stored count is 0, 1 and 2. Each recorded close adds one,
    // so the fourth question finds 3 and is refused.
    for (int shown = 0; shown < 3; ++shown) {
        QVERIFY2(AnnouncementGate::isDue(a, *store), qPrintable(QString::number(shown)));
        AnnouncementGate::recordClosed(a, *store);
    }
    QVERIFY(!AnnouncementGate::isDue(a, *store));
    // The count is stored under a key that ends in the announcement's id, so a new id starts from
    // nothing.
    QCOMPARE(store->getInt(QStringLiteral("announcementCount_7")), 3);

    // Another id is shown again; a count of 0 or none means once.
    a.id = QStringLiteral("8");
    a.displayCount = 0;
    QVERIFY(AnnouncementGate::isDue(a, *store));
    AnnouncementGate::recordClosed(a, *store);
    QVERIFY(!AnnouncementGate::isDue(a, *store));
    a.id = QStringLiteral("9");
    a.displayCount.reset();
    QVERIFY(AnnouncementGate::isDue(a, *store));

    // A stored count that is not an integer reads as 0.
    store->set(QStringLiteral("announcementCount_9"), "two");
    QVERIFY(AnnouncementGate::isDue(a, *store));

    // Disabled or without id: never.
    a.enabled = false;
    QVERIFY(!AnnouncementGate::isDue(a, *store));
    a.enabled = true;
    a.id = QString();
    QVERIFY(!AnnouncementGate::isDue(a, *store));
}

#endif

// The test bodies above are hidden from moc, but the class declaration is not, so the slots are
// still found and run.
QTEST_GUILESS_MAIN(TestHome)
#include "tst_home.moc"
