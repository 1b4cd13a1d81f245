/*
 * Drives the browse page and watchlist states against a fake service that serves a sample
 * catalogue. Each test gets a new service, catalogue, route map and session link from init, builds
 * a state over the link, and then checks both what the state shows and what the service received.
 * Requests run on the event loop, so tests either wait on a returned task or poll with the QTRY
 * macros. The auth token, query cache and toasts are shared by the whole process and are reset
 * between tests.
 */
#include "pages/browse/browsepagestate.h"
#include "pages/browse/watchliststate.h"

#include "core/base/appinfo.h"
#include "core/base/tasks.h"
#include "core/net/request.h"
#include "core/query/querycache.h"
#include "support/waits.h"
#include "ui/toastcontroller.h"

#include "support/fakeservice.h"
#include "support/pagetestutil.h"
#include "support/sampleroutes.h"
#include "support/testutil.h"

#include <QSignalSpy>
#include <QTest>

using namespace velmora;
using velmora::testing::FakeRequest;
using velmora::testing::FakeResponse;
using velmora::testing::FakeService;
using velmora::testing::SampleCatalogue;

class TestBrowseState : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void firstPageCarriesRouteParams();
    void filterChangeStartsOverAndDropsTheOldAnswer();
    void clearingIsOneChange();
    void termsOfTheBar();
    void watchlistRemoval();

private:
    // The catalogue is built over *service, so the service is declared first and released last.
    std::unique_ptr<FakeService> service;
    std::unique_ptr<SampleCatalogue> catalogue;
    std::unique_ptr<SessionLink> link;
    // Tests remove entries from this map after the link was made and expect the link to miss them,
    // so linkOver has to be given this member and not a temporary copy.
    QMap<QString, QString> routes;
};

void TestBrowseState::initTestCase()
{
    setSigningKey(velmora::testing::testKey);
}

void TestBrowseState::init()
{
    service = std::make_unique<FakeService>();
    QVERIFY(service->listen());
    service->setSigningKey(velmora::testing::testKey);
    catalogue = std::make_unique<SampleCatalogue>(*service);
    catalogue->mount();
    routes = catalogue->routes();
    link = velmora::testing::linkOver(routes, true);
    authToken = QStringLiteral("t");
    // The cache outlives a single test. Without this, terms loaded by one test could answer the
    // next one with no request made.
    QueryCache::clear();
    toast().clear();
}

void TestBrowseState::cleanup()
{
    // Has to come before the resets below, as the list of problems belongs to the service.
    QVERIFY2(service->problems().isEmpty(), qPrintable(service->problems().join('\n')));
    // Released in the reverse order of init, so nothing is left holding an object that is already
    // gone.
    link.reset();
    catalogue.reset();
    service.reset();
    authToken.clear();
}

void TestBrowseState::firstPageCarriesRouteParams()
{
    BrowsePageState state(QStringLiteral("فیلم‌ها"), {{"cat", "27"}}, true, link.get());
    PagedList *list = state.list();
    // No load call is made here: taking the list is enough for page 1 to be requested.
    QTRY_VERIFY(list->count() > 0);
    const QString path = SampleCatalogue::routePath(QStringLiteral("posts-list"));
    const FakeRequest *sent = service->lastRequest(path);
    QVERIFY(sent);
    QCOMPARE(sent->queryValue("per_page"), QStringLiteral("30"));
    QCOMPARE(sent->queryValue("cat"), QStringLiteral("27"));
    // The first page is asked for without a page key. The key appears with loadMore, as page=2.
    QVERIFY(!sent->hasQueryKey("page"));
    QVERIFY(!sent->hasQueryKey("sort"));

    velmora::waitFor(list->loadMore());
    QCOMPARE(service->lastRequest(path)->queryValue("page"), QStringLiteral("2"));
}

void TestBrowseState::filterChangeStartsOverAndDropsTheOldAnswer()
{
    // Holds each answer back for 150 ms, so the filter below changes while page 1 is still under
    // way.
    catalogue->delay = std::chrono::milliseconds(150);
    BrowsePageState state(QStringLiteral("فیلم‌ها"), {{"sort", "9"}}, true, link.get());
    // A QPointer turns null when its object is deleted, which lets the test see the old list go
    // without touching freed memory.
    QPointer<PagedList> first = state.list();
    QSignalSpy lists(&state, &BrowsePageState::listChanged);

    // Choosing a value while page 1 is on its way: a new list asks page 1 with it.
    state.setFilter(BrowsePageState::Sort, 2);
    // Checked without waiting: setFilter announces the new list before it returns.
    QCOMPARE(lists.count(), 1);
    QVERIFY(first.isNull()); // the old list is gone with its request
    PagedList *second = state.list();
    QVERIFY(second->loading());
    QTRY_VERIFY(!second->loading());
    const QString path = SampleCatalogue::routePath(QStringLiteral("posts-list"));
    QCOMPARE(service->lastRequest(path)->queryValue("sort"), QStringLiteral("2"));
    QVERIFY(state.filtered());

    // The same choice again still starts over.
    state.setFilter(BrowsePageState::Sort, 2);
    QCOMPARE(lists.count(), 2);
    QTRY_VERIFY(!state.list()->loading());
    // One request from the abandoned first list and one for each of the two setFilter calls. The
    // repeated choice was not answered from a cache.
    QCOMPARE(service->requestCount(path), 3);

    // Back to 0: the route's own value is sent again.
    state.setFilter(BrowsePageState::Sort, 0);
    QTRY_VERIFY(!state.list()->loading());
    QCOMPARE(service->lastRequest(path)->queryValue("sort"), QStringLiteral("9"));
    // The route's sort=9 is being sent, yet filtered() is false: it reflects the chosen filters
    // and not the route's parameters.
    QVERIFY(!state.filtered());
}

void TestBrowseState::clearingIsOneChange()
{
    BrowsePageState state(QStringLiteral("سریال‌ها"), {{"cat", "28"}}, true, link.get());
    state.list();
    state.setFilter(BrowsePageState::Genre, 12);
    state.setFilter(BrowsePageState::ImdbRate, 3);
    QTRY_VERIFY(!state.list()->loading());
    // The spies start after both filters are set and loaded, so they count only what clearFilters
    // emits: one signal of each kind for two cleared values.
    QSignalSpy lists(&state, &BrowsePageState::listChanged);
    QSignalSpy filters(&state, &BrowsePageState::filtersChanged);
    state.clearFilters();
    QCOMPARE(lists.count(), 1);
    QCOMPARE(filters.count(), 1);
    QCOMPARE(state.genre(), 0);
    QCOMPARE(state.imdbRate(), 0);
    QCOMPARE(state.requestUrl(),
             SampleCatalogue::routePath("posts-list").prepend(service->url()) + "?per_page=30&cat=28");
}

void TestBrowseState::termsOfTheBar()
{
    BrowsePageState state(QStringLiteral("فیلم‌ها"), {}, true, link.get());
    velmora::waitFor(state.loadTerms());
    QVERIFY(!state.genreChoices().isEmpty());
    QVERIFY(!state.releaseChoices().isEmpty());

    // With the route gone and the cache emptied there is no source of terms left. Loading must
    // still finish, with empty choices.
    routes.remove(QStringLiteral("search-options-loader"));
    QueryCache::clear();
    BrowsePageState bare(QStringLiteral("فیلم‌ها"), {}, true, link.get());
    velmora::waitFor(bare.loadTerms());
    QVERIFY(bare.genreChoices().isEmpty());
    QVERIFY(bare.releaseChoices().isEmpty());
}

void TestBrowseState::watchlistRemoval()
{
    catalogue->watchlist = {SampleCatalogue::postIdOf(1)};
    WatchlistState state(link.get());
    PagedList *list = state.list();
    QTRY_COMPARE(list->count(), 1);
    QCOMPARE(list->total().value_or(-1), 1);

    // A second press while the first is on its way sends nothing more.
    auto first = state.removePost(SampleCatalogue::postIdOf(1));
    auto second = state.removePost(SampleCatalogue::postIdOf(1));
    velmora::waitFor(std::move(first));
    velmora::waitFor(std::move(second));
    QCOMPARE(service->requestCount(SampleCatalogue::routePath("toggleto-watchlist")), 1);
    // The row and the total of 1 both go down to 0 once the removal is answered.
    QCOMPARE(list->count(), 0);
    QCOMPARE(list->total().value_or(-1), 0);
    QCOMPARE(toast().items().last().text, QStringLiteral("از لیست تماشا حذف شد"));

    // Without the route every removal fails with the fall-back text.
    routes.remove(QStringLiteral("toggleto-watchlist"));
    // Post 5 was never in the list, and the message is the same: the missing route alone decides
    // the outcome.
    velmora::waitFor(state.removePost(5));
    QCOMPARE(toast().items().last().text, QStringLiteral("بعدا دوباره تلاش کنید!"));
}

QTEST_GUILESS_MAIN(TestBrowseState)
#include "tst_browsestate.moc"
