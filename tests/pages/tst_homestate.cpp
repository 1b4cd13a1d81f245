/*
 * Runs the states behind the home page against a fake service and a real Storage in a temporary
 * directory: the block list with its announcement, the shelves, the hero, the continue-watching
 * row, the search panel and the name suggestions. init gives each test a new service, link and
 * store and an empty query cache; cleanup closes the store and removes its file. The link's route
 * lookup consults missingRoutes, so a test can take a route away at any moment. Several handlers
 * read local variables of their test by reference, which lets a later request get a different
 * answer from the same route.
 */
#include "pages/home/collectionsshelfstate.h"
#include "pages/home/continuewatchingstate.h"
#include "pages/home/herostate.h"
#include "pages/home/homeherostate.h"
#include "pages/home/homepagestate.h"
#include "pages/home/homesearchstate.h"
#include "pages/home/namesuggeststate.h"
#include "pages/home/postarraymodel.h"
#include "pages/home/postsshelfstate.h"

#include "core/base/appinfo.h"
#include "core/base/tasks.h"
#include "core/net/request.h"
#include "core/query/pagerequests.h"
#include "core/query/querycache.h"
#include "core/query/watchhistory.h"
#include "core/store/storage.h"

#include "support/fakeservice.h"
#include "support/testutil.h"
#include "support/waits.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using velmora::testing::FakeRequest;
using velmora::testing::FakeResponse;
using velmora::testing::FakeService;

namespace {

// IDs run upwards from firstId and the titles repeat them. A test that compares two answers gives
// them different first IDs, to tell which one is shown.
Json postsAnswer(int count, int firstId = 1)
{
    Json posts = Json::array();
    for (int i = 0; i < count; ++i)
        posts.push_back(Json{{"ID", firstId + i}, {"post_title", "t" + std::to_string(firstId + i)}});
    return Json{{"posts", posts}};
}

// Serves both as the names the fake service sends and as the list expected back, which keeps the
// two in step.
QStringList suggestionsAnswer(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out.append(QStringLiteral("name %1").arg(i));
    return out;
}

} // namespace

class TestHomeState : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void blockRoles();
    void announcementOncePerPage();
    void postsShelfModes_data();
    void postsShelfModes();
    void diskCopyWhenTheNetworkFails();
    void collectionsShelf();
    void continueWatchingRemoval();
    void blockStatesAreKeptPerBlock_data();
    void blockStatesAreKeptPerBlock();
    void newBlocksDropTheKeptStates();
    void newPostsChangeRows_data();
    void newPostsChangeRows();
    void heroFromTheQuery();
    void searchLabelsAndValues();
    void searchTermsAndLocation();
    void compactColumns_data();
    void compactColumns();
    void suggestionsDebounceAndLimit();
    void staleSuggestionsAreDropped();
    void suggestionsWithoutRouteOrOnError();

private:
    std::unique_ptr<FakeService> service;
    std::unique_ptr<SessionLink> link;
    // Comes before the store, which is therefore closed before the directory is deleted.
    QTemporaryDir dir;
    std::unique_ptr<Storage> store;
    // Route keys for which the link gives no address, as if the service had not announced them.
    QSet<QString> missingRoutes;
};

void TestHomeState::initTestCase()
{
    setSigningKey(velmora::testing::testKey);
    // Both statics hold for the whole run. They are short so that several periods pass quickly;
    // the tests wait in multiples of them.
    HeroState::advanceInterval = std::chrono::milliseconds(40);
    NameSuggestState::debounce = std::chrono::milliseconds(30);
}

void TestHomeState::init()
{
    service = std::make_unique<FakeService>();
    QVERIFY(service->listen());
    service->setSigningKey(velmora::testing::testKey);
    link = std::make_unique<SessionLink>();
    missingRoutes.clear();
    link->isLoggedIn = [] { return true; };
    // The set is read at each lookup and not when the link is made, so a key added in the middle
    // of a test takes effect at once.
    link->route = [this](const QString &key) -> std::optional<QString> {
        if (missingRoutes.contains(key))
            return std::nullopt;
        return service->url("/r/" + key);
    };
    authToken = QStringLiteral("t");
    QueryCache::clear();
    // The directory is the same for all tests, but cleanup has removed the file, so the store
    // opens without the keys of the test before.
    store.reset(velmora::waitFor(Storage::open(dir.path())));
    storage = store.get();
}

void TestHomeState::cleanup()
{
    // The global goes first, so that it never points at a closed store.
    storage = nullptr;
    store.reset();
    QFile::remove(dir.filePath(QStringLiteral("storage.json")));
    authToken.clear();
}

void TestHomeState::blockRoles()
{
    AppSettings settings;
    for (const Json &j : {Json{{"component", "BannerPost"}, {"image", "i.png"}, {"movie_name", "M"}},
                          Json{{"component", "BannerPost"}, {"image", "i.png"}, {"postId", 7}, {"imdb_score", "N/A"}},
                          Json{{"component", "notificationHome"}, {"text", "x"}, {"link", "javascript:alert(1)"}},
                          Json{{"component", "notificationHome"}, {"text", "x"}, {"link", "https://a.example/n"}},
                          Json{{"component", "PostsSlider"}, {"title", "T"}, {"url", "http://h/p?x=1"}}})
        settings.homeBlocks.push_back(HomeBlock(makeRef(j)));
    HomePageState page;
    page.setSettings(settings);
    QAbstractListModel *m = page.blocks();
    // Quick access comes first: the first block is no notice.
    QCOMPARE(m->rowCount(), 6);
    // Rows count quick access as row 0, so block n is found on row n + 1.
    auto role = [&](int row, int r) { return m->data(m->index(row), r); };
    QCOMPARE(role(0, HomeBlocksModel::KindRole).toString(), QStringLiteral("quick"));
    QCOMPARE(role(0, HomeBlocksModel::KeyRole).toString(), QString());
    // The key follows the block's own index and not its row.
    QCOMPARE(role(1, HomeBlocksModel::KeyRole).toString(), QStringLiteral("block0"));
    // The block has no title, so the movie name stands in for it.
    QCOMPARE(role(1, HomeBlocksModel::TitleRole).toString(), QStringLiteral("M"));
    // A banner without a post id opens nothing; one with it opens the title.
    QCOMPARE(role(1, HomeBlocksModel::TitleRouteRole).toString(), QString());
    QCOMPARE(role(2, HomeBlocksModel::TitleRouteRole).toString(), QStringLiteral("/title/7"));
    // The score "N/A" is text without a number, so no score is shown.
    QCOMPARE(role(2, HomeBlocksModel::HasScoreRole).toBool(), false);
    // Notice links open only when they are web addresses.
    QCOMPARE(role(3, HomeBlocksModel::LinkRole).toString(), QString());
    QCOMPARE(role(4, HomeBlocksModel::LinkRole).toString(), QStringLiteral("https://a.example/n"));
    // A shelf without taxonomy or term: sent empty, its link falls back to "category" and 0.
    QCOMPARE(role(5, HomeBlocksModel::AddressRole).toString(), QStringLiteral("http://h/p?x=1&tax=&id=&per_page=20"));
    QCOMPARE(role(5, HomeBlocksModel::MoreRouteRole).toString(), browseLink("category", 0, "T"));
}

void TestHomeState::announcementOncePerPage()
{
    AppSettings settings;
    Announcement a;
    a.enabled = true;
    a.id = QStringLiteral("news");
    a.displayCount = 3;
    // A local file address, kept for the last check, where the button must come out without it.
    a.buttonUrl = QStringLiteral("file:///etc/passwd");
    settings.announcement = a;

    // Shown on three home pages, whichever way it was closed, not on the fourth.
    for (int page = 0; page < 3; ++page) {
        // A new state stands for a new visit. That the announcement was taken is remembered in the
        // page; the number of showings is in the store and carries over to the next page.
        HomePageState state;
        state.setSettings(settings);
        QVERIFY2(state.takeAnnouncement(), qPrintable(QString::number(page)));
        // Once per page.
        QVERIFY(!state.takeAnnouncement());
        // The showing is counted here, when the dialog closes, and not when the announcement is
        // taken.
        state.announcementClosed();
    }
    HomePageState fourth;
    fourth.setSettings(settings);
    QVERIFY(!fourth.takeAnnouncement());
    QCOMPARE(store->getInt(QStringLiteral("announcementCount_news")), 3);
    // A page that never closed its dialog (the program quit) counts nothing.
    a.id = QStringLiteral("other");
    settings.announcement = a;
    {
        // Destroyed at the end of this scope without announcementClosed(), so the stored count
        // stays at 0.
        HomePageState quit;
        quit.setSettings(settings);
        QVERIFY(quit.takeAnnouncement());
    }
    QCOMPARE(store->getInt(QStringLiteral("announcementCount_other")), 0);
    // The default label; the button's address only when it is a web address.
    HomePageState page;
    page.setSettings(settings);
    QCOMPARE(page.announcementMap().value("buttonText").toString(), QStringLiteral("متوجه شدم"));
    QCOMPARE(page.announcementMap().value("buttonUrl").toString(), QString());
}

void TestHomeState::postsShelfModes_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("posts");
    QTest::addColumn<int>("mode");
    QTest::newRow("posts") << 200 << 3 << int(PostsShelfState::Shown);
    // An answer without posts and a failed one end alike: the shelf hides instead of showing an
    // empty row or an error.
    QTest::newRow("no posts") << 200 << 0 << int(PostsShelfState::Hidden);
    QTest::newRow("failure") << 500 << 0 << int(PostsShelfState::Hidden);
}

void TestHomeState::postsShelfModes()
{
    QFETCH(int, status);
    QFETCH(int, posts);
    QFETCH(int, mode);
    service->route("/shelf", [&](const FakeRequest &) { return FakeResponse::json(postsAnswer(posts), status); });
    PostsShelfState shelf;
    shelf.setSession(link.get());
    // A shelf is given its full address, while the collections below are found through a route
    // key.
    shelf.setAddress(service->url("/shelf?tax=category&id=27&per_page=20"));
    // Loading starts with the address itself; the answer can arrive only once the event loop runs.
    QCOMPARE(shelf.mode(), PostsShelfState::Loading);
    QTRY_COMPARE(int(shelf.mode()), mode);
    QCOMPARE(shelf.postModel().count(), posts);
    QCOMPARE(service->requests().last().queryValue("per_page"), QStringLiteral("20"));
}

void TestHomeState::diskCopyWhenTheNetworkFails()
{
    // Both shelves use this very address, so the second one can find what the first one left.
    const QString address = service->url("/shelf?tax=category&id=27&per_page=20");
    // IDs from 10, so the last check can recognise these posts.
    service->route("/shelf", [](const FakeRequest &) { return FakeResponse::json(postsAnswer(4, 10)); });
    {
        PostsShelfState first;
        first.setSession(link.get());
        first.setAddress(address);
        QTRY_COMPARE(first.mode(), PostsShelfState::Shown);
    }
    // A later start: nothing cached in memory, the service down.
    QueryCache::clear();
    service->route("/shelf", [](const FakeRequest &) { return FakeResponse::json(Json::object(), 503); });
    PostsShelfState later;
    later.setSession(link.get());
    later.setAddress(address);
    // Compared without waiting: the stored posts are shown as soon as the address is set.
    QCOMPARE(later.mode(), PostsShelfState::Shown);
    QCOMPARE(later.postModel().count(), 4);
    // The stored copy does not replace the request; the shelf asks the service again behind it.
    QTRY_COMPARE(service->requestCount("/shelf"), 2);
    // The request is counted when it reaches the service. This wait gives the 503 time to come
    // back, which must not hide posts already shown.
    QTest::qWait(50);
    QCOMPARE(later.mode(), PostsShelfState::Shown);
    QCOMPARE(later.postModel().posts().front().id(), 10);
}

void TestHomeState::collectionsShelf()
{
    // Without the route nothing is asked and nothing shown.
    missingRoutes.insert("collections");
    CollectionsShelfState none;
    none.start(link.get());
    // Gives a request that should not exist time to turn up before the count is read.
    QTest::qWait(30);
    QVERIFY(!none.shown());
    QCOMPARE(service->requests().size(), 0);
    missingRoutes.clear();

    // Read by the handler at each request: empty for the second shelf, with one entry for the
    // third.
    Json list = Json::array();
    service->route("/r/collections", [&](const FakeRequest &request) {
        // Any other body gets a 400. The shelf would then stay hidden and the last part of the
        // test would fail.
        if (request.json() != Json{{"per_page", 10}})
            return FakeResponse::json(Json::object(), 400);
        return FakeResponse::json(Json{{"collections", list}});
    });
    CollectionsShelfState empty;
    empty.start(link.get());
    QTRY_COMPARE(service->requestCount("/r/collections"), 1);
    // The shelf is hidden before the answer as well, so the check has to wait until the empty
    // answer has been handled.
    QTest::qWait(30);
    QVERIFY(!empty.shown());

    // The empty list may be held in the cache, and the next shelf would then show nothing although
    // the service has a collection by now.
    QueryCache::clear();
    list.push_back(Json{{"term_id", 3}, {"name", "Marvel"}, {"count", 12}, {"thumbnail", "c.png"}});
    CollectionsShelfState shown;
    shown.start(link.get());
    QTRY_VERIFY(shown.shown());
    const QVariantMap first = shown.collections().first().toMap();
    QCOMPARE(first.value("collectionId").toLongLong(), 3);
    QCOMPARE(first.value("name").toString(), QStringLiteral("Marvel"));
    QCOMPARE(first.value("count").toLongLong(), 12);
}

void TestHomeState::continueWatchingRemoval()
{
    // Saved as 3, 2, 1. The row lists the newest first, so title 1 stands at the top.
    for (qint64 id : {3, 2, 1}) {
        PlayedEntry e;
        e.postId = id;
        e.postTitle = QStringLiteral("title %1").arg(id);
        // With the duration below this gives the progress checked further down: 30 / 120 = 0.25.
        e.position = 30;
        e.duration = 120;
        WatchHistory::savePlayed(e);
    }
    // The resume position is a record of its own beside the played entry, and it has to survive
    // the removal of that entry.
    WatchHistory::savePosition(positionKeyOf(2), 40, 1000);
    ContinueWatchingState row;
    // The spies are attached after the row is filled, so they count the removals alone.
    QSignalSpy resets(&row, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&row, &QAbstractItemModel::rowsRemoved);
    QCOMPARE(row.count(), 3);
    QCOMPARE(row.data(row.index(0), ContinueWatchingState::LocationRole).toString(),
             QStringLiteral("/title/1?resume=1"));
    QCOMPARE(row.data(row.index(0), ContinueWatchingState::ProgressRole).toDouble(), 0.25);
    // The argument is a post's ID and not a row: after this call and the next a single row is
    // left, and remove(3) still finds it.
    row.remove(2);
    QCOMPARE(row.count(), 2);
    QCOMPARE(WatchHistory::played().size(), size_t(2));
    // Resume positions stay.
    QCOMPARE(WatchHistory::positionOf(positionKeyOf(2)), 40.0);
    row.remove(1);
    row.remove(3);
    QCOMPARE(row.count(), 0);
    // Each removal took its own row away; the view kept the others.
    QCOMPARE(removed.count(), 3);
    QCOMPARE(resets.count(), 0);
}

namespace {

// Posts shelf, banner, collections, continue watching, search, notice.
AppSettings everyKind(const QString &shelfUrl)
{
    // The notice is last on purpose. No notice leads, so quick access takes row 0 and the six
    // blocks follow on rows 1 to 6.
    AppSettings settings;
    for (const Json &j : {Json{{"component", "PostsSlider"}, {"title", "T"}, {"url", shelfUrl.toStdString()}},
                          Json{{"component", "BannerPost"}, {"postId", 7}}, Json{{"component", "CollectionsSlider"}},
                          Json{{"component", "PlayedList"}}, Json{{"component", "HomeSearch"}},
                          Json{{"component", "notificationHome"}, {"text", "x"}}})
        settings.homeBlocks.push_back(HomeBlock(makeRef(j)));
    return settings;
}

} // namespace

void TestHomeState::blockStatesAreKeptPerBlock_data()
{
    // Rows: quick access first, then the blocks in order.
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("type"); // empty: no state
    QTest::newRow("quick access") << 0 << QString();
    QTest::newRow("posts shelf") << 1 << "velmora::PostsShelfState";
    QTest::newRow("banner") << 2 << QString();
    QTest::newRow("collections") << 3 << "velmora::CollectionsShelfState";
    QTest::newRow("continue watching") << 4 << "velmora::ContinueWatchingState";
    QTest::newRow("search") << 5 << "velmora::HomeSearchState";
    QTest::newRow("notice") << 6 << QString();
    // Seven rows end at 6. A row outside them, on either side, gives no state instead of failing.
    QTest::newRow("past the end") << 7 << QString();
    QTest::newRow("before the start") << -1 << QString();
}

void TestHomeState::blockStatesAreKeptPerBlock()
{
    QFETCH(int, row);
    QFETCH(QString, type);
    service->route("/shelf", [](const FakeRequest &) { return FakeResponse::json(postsAnswer(3)); });
    HomePageState page;
    page.setSettings(everyKind(service->url("/shelf")));
    QCOMPARE(page.blocks()->rowCount(), 7);
    QObject *state = page.blockState(row);
    // The class name includes its namespace. A null state becomes the empty string, which is how
    // the rows mark blocks that need none.
    QCOMPARE(state ? QString::fromLatin1(state->metaObject()->className()) : QString(), type);
    // Asked again (a view made again for the block), the same state.
    QCOMPARE(page.blockState(row), state);
    // States are made when they are asked for. Four blocks of this page could have one, but a
    // single row was asked, so at most one is kept.
    QCOMPARE(page.keptStates(), state ? 1 : 0);
    // Only the shelf's row goes further: its state comes with the address of its row already set
    // and loads without another call.
    if (auto *shelf = qobject_cast<PostsShelfState *>(state)) {
        QCOMPARE(shelf->address(),
                 page.blocks()->data(page.blocks()->index(row), HomeBlocksModel::AddressRole).toString());
        QTRY_COMPARE(shelf->mode(), PostsShelfState::Shown);
        QCOMPARE(shelf->postModel().count(), 3);
    }
}

void TestHomeState::newBlocksDropTheKeptStates()
{
    service->route("/shelf", [](const FakeRequest &) { return FakeResponse::json(postsAnswer(3)); });
    HomePageState page;
    page.setSettings(everyKind(service->url("/shelf")));
    QSignalSpy resets(page.blocks(), &QAbstractItemModel::modelReset);
    // The page owns the state and deletes it; a QPointer turns null then, where a plain pointer
    // would dangle.
    QPointer<QObject> before = page.blockState(1);
    QVERIFY(before);
    // The same kinds of block in the same order, with another shelf address. Equal kinds are not
    // enough for a state to be kept.
    page.setSettings(everyKind(service->url("/shelf?other=1")));
    // The rows went and came, the model was not reset.
    QCOMPARE(resets.count(), 0);
    QCOMPARE(page.blocks()->rowCount(), 7);
    // Waits, because the deletion may be left to the event loop.
    QTRY_VERIFY(!before);
    // Row 1 is asked anew and makes a state for the new address, not one that still loads the old
    // posts.
    auto *shelf = qobject_cast<PostsShelfState *>(page.blockState(1));
    QVERIFY(shelf);
    QVERIFY(shelf->address().contains(QStringLiteral("other=1")));
}

void TestHomeState::newPostsChangeRows_data()
{
    // The rows both answers have in common are announced as changed, and the difference as
    // inserted or removed at the end. From 5 posts to 2 this means 2 changed and 3 removed; from 3
    // to 5 it means 3 changed and 2 inserted.
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("changed"); // rows announced changed
    QTest::addColumn<int>("inserted");
    QTest::addColumn<int>("removed");
    QTest::newRow("first answer") << 0 << 3 << 0 << 3 << 0;
    QTest::newRow("same size") << 3 << 3 << 3 << 0 << 0;
    QTest::newRow("more") << 3 << 5 << 3 << 2 << 0;
    QTest::newRow("fewer") << 5 << 2 << 2 << 0 << 3;
    QTest::newRow("none") << 4 << 0 << 0 << 0 << 4;
}

void TestHomeState::newPostsChangeRows()
{
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(int, changed);
    QFETCH(int, inserted);
    QFETCH(int, removed);
    PostArrayModel model;
    model.setPosts(postsAnswer(before)["posts"]);
    // Attached after the first list is in place, so that only the replacement is counted.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
    // IDs from 100 differ from the first answer's, so no row can pass the last check with an old
    // post.
    model.setPosts(postsAnswer(after, 100)["posts"]);
    QCOMPARE(resets.count(), 0);
    // Adds up the rows of a spy's signals, so one signal for a range counts the same as several
    // for single rows. Both ends belong to the range: first 3 and last 4 make 2 rows. For
    // insertions and removals the ends are arguments 1 and 2, after the parent index.
    auto rows = [](const QSignalSpy &spy, int first, int last) {
        int n = 0;
        for (const QList<QVariant> &args : spy)
            n += args.at(last).toInt() - args.at(first).toInt() + 1;
        return n;
    };
    // dataChanged carries its ends as two model indexes in arguments 0 and 1, so it needs a sum of
    // its own.
    auto changedRows = [&] {
        int n = 0;
        for (const QList<QVariant> &args : changes)
            n += args.at(1).toModelIndex().row() - args.at(0).toModelIndex().row() + 1;
        return n;
    };
    QCOMPARE(changedRows(), changed);
    QCOMPARE(rows(inserts, 1, 2), inserted);
    QCOMPARE(rows(removals, 1, 2), removed);
    QCOMPARE(model.count(), after);
    // The rows show the new answer's posts.
    for (int i = 0; i < after; ++i)
        QCOMPARE(model.posts()[size_t(i)].id(), 100 + i);
}

void TestHomeState::heroFromTheQuery()
{
    // The handler reads this at each request, so changing it and refetching plays a new answer.
    int count = 3;
    service->route("/r/popular-posts", [&](const FakeRequest &) { return FakeResponse::json(postsAnswer(count)); });
    HomeHeroState hero;
    QCOMPARE(HomeHeroState::addressOf("http://h/p"), QStringLiteral("http://h/p?per_page=8"));
    // Every post the hero shows, in order (the carousel may move on before
    // the test looks again).
    QList<qint64> shown;
    // Taken at the moment the first post appears; a look after the wait could not tell whether the
    // timer had started with it.
    bool timerAtShow = false;
    // Listens to both signals, since a change of mode or of the current post can bring a post into
    // view. A post reported twice in a row is noted once.
    const auto record = [&] {
        if (hero.mode() != HomeHeroState::Shown)
            return;
        const qint64 id = hero.current().value("postId").toLongLong();
        if (shown.isEmpty())
            timerAtShow = hero.carousel()->timerActive();
        if (shown.isEmpty() || shown.last() != id)
            shown << id;
    };
    // Connected before start(), so the very first post is recorded too.
    connect(&hero, &HomeHeroState::modeChanged, this, record);
    connect(&hero, &HomeHeroState::currentChanged, this, record);
    hero.start(link.get());
    QCOMPARE(hero.mode(), HomeHeroState::Loading);
    QTRY_COMPARE(hero.mode(), HomeHeroState::Shown);
    QCOMPARE(service->requests().last().queryValue("per_page"), QStringLiteral("8"));
    QVERIFY(timerAtShow);
    QTRY_VERIFY(shown.size() >= 2);
    QCOMPARE(shown.mid(0, 2), (QList<qint64>{1, 2}));

    // A refetch with fewer posts than the shown position goes back to the first.
    hero.carousel()->setPaused(true);
    // Index 2 is the third post. The refetched list has two, so the index is out of range and goes
    // back to 0.
    hero.carousel()->pick(2);
    count = 2;
    hero.query()->refetch();
    QTRY_COMPARE(hero.carousel()->count(), 2);
    QCOMPARE(hero.carousel()->index(), 0);
    // The pause skips ticks without stopping the timer, so it still counts as active.
    QVERIFY(hero.carousel()->timerActive());

    // An empty answer hides the hero and stops its timer.
    count = 0;
    hero.query()->refetch();
    QTRY_COMPARE(hero.mode(), HomeHeroState::Hidden);
    QVERIFY(!hero.carousel()->timerActive());
}

void TestHomeState::searchLabelsAndValues()
{
    HomeSearchState panel;
    QVERIFY(panel.expanded());
    // A panel nobody has touched shows each field's own name as its label and has no field active.
    for (const auto &f : HomeSearchState::fields()) {
        QCOMPARE(panel.labelOf(f.key), f.name);
        QVERIFY(!panel.isActive(f.key));
    }
    QCOMPARE(panel.location(), QStringLiteral("/search"));

    // The value is the number of a choice. 2 goes into the query as "series", and 0 clears the
    // field again.
    panel.setValue("movieType", 2);
    QCOMPARE(panel.query().movieType, QStringLiteral("series"));
    QCOMPARE(panel.labelOf("movieType"), QStringLiteral("سریال"));
    QVERIFY(panel.isActive("movieType"));
    panel.setValue("movieType", 0);
    QCOMPARE(panel.query().movieType, QString());
    QVERIFY(!panel.isActive("movieType"));

    // Unlike the movie type, the rating stays a number in the query; only the label turns it into
    // words.
    panel.setValue("imdbRate", 3);
    QCOMPARE(panel.labelOf("imdbRate"), QStringLiteral("بالای 7"));
    QCOMPARE(panel.query().imdbRate, 3);
    QCOMPARE(panel.allLabel("imdbRate"), QStringLiteral("پیش‌فرض"));
    QCOMPARE(panel.allLabel("sort"), QStringLiteral("پیش‌فرض"));
    QCOMPARE(panel.allLabel("genre"), QStringLiteral("همه"));

    // Ids without a loaded term show the field's name; two or more its count.
    panel.setValue("genre", QVariantList{5});
    QCOMPARE(panel.labelOf("genre"), QStringLiteral("ژانر"));
    QVERIFY(panel.isActive("genre"));
    panel.setValue("genre", QVariantList{5, 6});
    QCOMPARE(panel.labelOf("genre"), QStringLiteral("ژانر (2)"));
    // An empty list counts as no choice, the same as never having set the field.
    panel.setValue("genre", QVariantList{});
    QVERIFY(!panel.isActive("genre"));
}

void TestHomeState::searchTermsAndLocation()
{
    service->route("/r/search-options-loader", [](const FakeRequest &request) {
        // The second record has no term_id and is dropped, so one genre is left to choose from.
        if (request.queryValue("tax") == u"genre")
            return FakeResponse::json(Json::array({Json{{"term_id", 5}, {"name", "درام"}}, Json{{"name", "x"}}}));
        // A failed list ends its loading too, with no options, and does not hold up the other two.
        if (request.queryValue("tax") == u"country")
            return FakeResponse::json(Json::object(), 500);
        return FakeResponse::json(Json::array({Json{{"term_id", 2020}, {"name", "2020"}}}));
    });
    HomeSearchState panel;
    panel.start(link.get());
    QVERIFY(panel.isLoading("genre"));
    QTRY_VERIFY(!panel.isLoading("genre") && !panel.isLoading("country") && !panel.isLoading("release"));
    QCOMPARE(panel.options("genre").size(), 1);
    QCOMPARE(panel.options("country").size(), 0);
    panel.setValue("genre", QVariantList{5});
    // Now that the term is loaded, a single chosen ID shows its name. Without terms, as in the
    // test before, the label stays with the field's name.
    QCOMPARE(panel.labelOf("genre"), QStringLiteral("درام"));

    // A second panel takes the cached terms without asking.
    const int asked = service->requests().size();
    HomeSearchState again;
    again.start(link.get());
    QVERIFY(!again.isLoading("genre"));
    QCOMPARE(again.options("release").size(), 1);
    // The failure was not cached, so country alone is asked again. That is the one extra request
    // expected below.
    QVERIFY(again.isLoading("country"));
    QTRY_VERIFY(!again.isLoading("country"));
    QCOMPARE(service->requests().size(), asked + 1);

    // Names go in as typed and out trimmed; the search text is never set.
    panel.setActor(QStringLiteral("  سارا "));
    panel.setValue("release", QVariantList{2020});
    QCOMPARE(panel.query().actor, QStringLiteral("  سارا "));
    QCOMPARE(panel.query().s, QString());
    // Reads the location back as a search page could. The query is passed still encoded, so that
    // an encoded separator inside a name is not taken for a real one before the parameters are
    // split.
    const SearchQuery back = SearchQuery::fromParams(parseQuery(QUrl(panel.location()).query(QUrl::FullyEncoded)));
    QCOMPARE(back.actor, QStringLiteral("سارا"));
    QCOMPARE(back.genre, QList<qint64>{5});
    QCOMPARE(back.release, QList<qint64>{2020});
}

void TestHomeState::compactColumns_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("columns");
    QTest::addColumn<double>("cell");
    // The cells share the width left by gaps of 8: 336 in two columns is (336 - 8) / 2 = 164, and
    // 832 in five is (832 - 32) / 5 = 160. A width too small for two columns goes to one cell
    // whole.
    QTest::newRow("narrower than one") << 100.0 << 1 << 100.0;
    QTest::newRow("two") << 336.0 << 2 << 164.0;
    QTest::newRow("five") << 832.0 << 5 << 160.0;
    // The columns stop at 10 and the cells grow instead; 72 is the nine gaps between them.
    QTest::newRow("at most ten") << 4000.0 << 10 << (4000.0 - 72) / 10;
}

void TestHomeState::compactColumns()
{
    QFETCH(double, width);
    QFETCH(int, columns);
    QFETCH(double, cell);
    QCOMPARE(HomeSearchState::compactColumns(width), columns);
    HomeSearchState panel;
    QCOMPARE(panel.compactCellWidth(width), cell);
}

void TestHomeState::suggestionsDebounceAndLimit()
{
    int asked = 0;
    QString lastQuery, lastTax;
    service->route("/r/search-tax-names", [&](const FakeRequest &request) {
        ++asked;
        lastQuery = request.queryValue("query");
        lastTax = request.queryValue("tax");
        Json results = Json::array();
        for (const QString &n : suggestionsAnswer(8))
            results.push_back(Json{{"name", n.toStdString()}});
        // A null name in front of the eight real ones. The first five real names are expected, so
        // the unusable entry is dropped before the list is cut to five; cut first, it would leave
        // four.
        results.insert(results.begin(), Json{{"name", nullptr}});
        return FakeResponse::json(Json{{"results", results}});
    });
    NameSuggestState names;
    names.setSession(link.get());
    names.setTax("actor");
    // One character, or a blank and one: nothing.
    names.edited("a");
    names.edited(" a");
    QVERIFY(!names.pending());
    // Three debounce periods, so a request wrongly scheduled would have been sent by now.
    QVERIFY(velmora::testing::waitPast(NameSuggestState::debounce * 3));
    QCOMPARE(asked, 0);
    // Keystrokes within the debounce make one request, for the last text.
    names.edited(" ab");
    names.edited(" abc ");
    QTRY_COMPARE(names.suggestions(), suggestionsAnswer(5));
    QCOMPARE(asked, 1);
    // Sent without the blanks typed around it.
    QCOMPARE(lastQuery, QStringLiteral("abc"));
    QCOMPARE(lastTax, QStringLiteral("actor"));
    // Back to one character hides the list.
    names.edited("a");
    // Emptied at once, without waiting for the debounce or an answer.
    QVERIFY(names.suggestions().isEmpty());
}

void TestHomeState::staleSuggestionsAreDropped()
{
    QList<QString> queries;
    service->route("/r/search-tax-names", [&](const FakeRequest &request) {
        queries.append(request.queryValue("query"));
        FakeResponse r = FakeResponse::json(
            Json{{"results", Json::array({Json{{"name", request.queryValue("query").toStdString()}}})}});
        // Only the first answer is slow, so the answer to the second query overtakes it.
        if (queries.size() == 1)
            r.headDelay = std::chrono::milliseconds(150);
        return r;
    });
    NameSuggestState names;
    names.setSession(link.get());
    names.setTax("director");
    names.edited("ab");
    // The first request has to be on its way before the text changes. Within the debounce the new
    // text would simply replace the old one, and no stale answer would come.
    QTRY_COMPARE(queries.size(), 1);
    // The user typed on: the slow first answer is dropped.
    names.edited("abc");
    QTRY_COMPARE(names.suggestions(), QStringList{"abc"});
    // Longer than the 150 ms delay, so the first answer has arrived and been passed over by the
    // time of the check.
    QTest::qWait(200);
    QCOMPARE(names.suggestions(), QStringList{"abc"});

    // A pick drops what is pending.
    names.edited("abcd");
    // Comes within the debounce, so "abcd" is never sent and the query count below stays at 2. The
    // names already shown go as well.
    names.pick();
    QVERIFY(velmora::testing::waitPast(NameSuggestState::debounce * 3));
    QVERIFY(names.suggestions().isEmpty());
    QCOMPARE(queries.size(), 2);
}

void TestHomeState::suggestionsWithoutRouteOrOnError()
{
    service->route("/r/search-tax-names", [](const FakeRequest &) {
        // The answer holds a usable name next to "error": true; the flag wins and the name is not
        // shown.
        return FakeResponse::json(Json{{"error", true}, {"results", Json::array({Json{{"name", "x"}}})}});
    });
    NameSuggestState names;
    names.setSession(link.get());
    names.setTax("actor");
    names.edited("xy");
    QTRY_COMPARE(service->requestCount("/r/search-tax-names"), 1);
    // The count rises when the request arrives. The answer still needs this time to reach the
    // state before an empty list means anything.
    QTest::qWait(50);
    QVERIFY(names.suggestions().isEmpty());

    missingRoutes.insert("search-tax-names");
    names.edited("xyz");
    // Without a route the edit does not even start the debounce, so nothing is pending and the
    // count below stays at 1.
    QVERIFY(!names.pending());
    QVERIFY(velmora::testing::waitPast(NameSuggestState::debounce * 3));
    QCOMPARE(service->requestCount("/r/search-tax-names"), 1);
}

// None of these states needs a window, so the tests run on a core application.
QTEST_GUILESS_MAIN(TestHomeState)
#include "tst_homestate.moc"
