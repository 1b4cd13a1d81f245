/*
 * Runs the catalogue's request helpers against a local fake HTTP service and checks both what they
 * return and what they send. Posts, shelves, collections, terms and the watch list go through real
 * requests, while the link and score helpers are checked as plain functions. One store is opened
 * for the whole run and reached through the global storage pointer; the service, the sample
 * catalogue and the query cache start fresh for every test. After a test, any problem the service
 * has recorded makes it fail.
 */
#include "core/base/appinfo.h"
#include "core/base/errors.h"
#include "core/base/tasks.h"
#include "core/net/request.h"
#include "core/query/pagerequests.h"
#include "core/query/querybuilder.h"
#include "core/query/querycache.h"
#include "core/store/storage.h"

#include "support/fakeservice.h"
#include "support/sampleroutes.h"
#include "support/testutil.h"
#include "support/waits.h"

#include <QAbstractItemModelTester>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using velmora::testing::FakeRequest;
using velmora::testing::FakeResponse;
using velmora::testing::FakeService;
using velmora::testing::SampleCatalogue;

namespace {

using velmora::testing::testKey;

// Builds an answer with IDs from 1 to count. A negative total leaves "found_posts" out altogether,
// which is different from reporting 0.
Json postsAnswer(int count, int total)
{
    // Created as an array explicitly, so that a count of 0 still gives an empty list and not null.
    Json posts = Json::array();
    for (int i = 0; i < count; ++i)
        posts.push_back({{"ID", i + 1}});
    Json answer = {{"posts", posts}};
    if (total >= 0)
        answer["found_posts"] = total;
    return answer;
}

} // namespace

class TestPageRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void postsPageHasMore_data();
    void postsPageHasMore();
    void pagerWalksTheCatalogue_data();
    void pagerWalksTheCatalogue();
    void cachedPostsSurviveInTheStore();
    void shelfShowsStoredCopyFirst();
    void collections();
    void termsAreFetchedOnce();
    void toggleWatchlist();
    void browseLink_data();
    void browseLink();
    void hasScore_data();
    void hasScore();

private:
    std::unique_ptr<FakeService> service;
    std::unique_ptr<SampleCatalogue> catalogue;
    // Declared before the store, so at destruction the store goes first and its directory after
    // it.
    QTemporaryDir dir;
    std::unique_ptr<Storage> store;
};

// The unique_ptr owns the store, and the global pointer merely refers to it. The store is not
// reopened between tests, so a test that depends on a stored entry writes it itself or checks that
// it is absent.
void TestPageRequests::initTestCase()
{
    setSigningKey(testKey);
    store.reset(velmora::waitFor(Storage::open(dir.path())));
    storage = store.get();
}

void TestPageRequests::init()
{
    service = std::make_unique<FakeService>();
    QVERIFY(service->listen());
    // The same key that initTestCase() gave to the client side, so both ends agree on signatures.
    service->setSigningKey(testKey);
    catalogue = std::make_unique<SampleCatalogue>(*service);
    catalogue->mount();
    authToken.clear();
    // Without this, results remembered from an earlier test could be served without a request, and
    // the request counts would be off.
    QueryCache::clear();
}

// Problems are read while the service still exists. The service then goes before the catalogue, so
// no request can be served while the catalogue is being destroyed.
void TestPageRequests::cleanup()
{
    QVERIFY2(service->problems().isEmpty(), qPrintable(service->problems().join('\n')));
    service.reset();
    catalogue.reset();
}

// "loaded" is the number of items held before this page and "came" the number on it. With a total,
// more remains while their sum is below it: 20 + 10 reaches 30 and ends the list, 10 + 10 does
// not. Without a total, a page that is not empty promises another.
void TestPageRequests::postsPageHasMore_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("loaded");
    QTest::addColumn<int>("came");
    QTest::addColumn<int>("total"); // -1: not reported
    QTest::addColumn<bool>("hasMore");

    QTest::newRow("reaches the total") << 3 << 20 << 10 << 30 << false;
    QTest::newRow("below the total") << 2 << 10 << 10 << 30 << true;
    QTest::newRow("no total") << 2 << 20 << 10 << -1 << true;
    // An empty page ends the list even though 20 is below 100. Otherwise a total that is too high
    // would keep the pager asking forever.
    QTest::newRow("empty page, total above") << 2 << 20 << 0 << 100 << false;
    QTest::newRow("empty first page") << 1 << 0 << 0 << -1 << false;
}

void TestPageRequests::postsPageHasMore()
{
    QFETCH(int, page);
    QFETCH(int, loaded);
    QFETCH(int, came);
    QFETCH(int, total);
    QFETCH(bool, hasMore);

    service->routeJson("/wp-json/velmora/v1/list", postsAnswer(came, total));
    const QString url = service->url("/wp-json/velmora/v1/list?cat=27");
    const PageResult result = velmora::waitFor(fetchPostsPage(url, page, loaded));
    QCOMPARE(int(result.items.size()), came);
    QCOMPARE(result.hasMore, hasMore);
    // The -1 of the data rows turns into an empty optional here, as a missing total must not be
    // reported as a number.
    QCOMPARE(result.total, total < 0 ? std::optional<qint64>() : std::optional<qint64>(total));

    const FakeRequest *request = service->lastRequest("/wp-json/velmora/v1/list");
    QVERIFY(request);
    QCOMPARE(request->method, QByteArray("POST"));
    // The URL already has a query of its own, which has to survive when the page number is added.
    QCOMPARE(request->queryValue("cat"), QStringLiteral("27"));
    // The first page is requested without a page parameter; later ones name their number.
    if (page > 1)
        QCOMPARE(request->queryValue("page"), QString::number(page));
    else
        QVERIFY(!request->hasQueryKey("page"));
}

void TestPageRequests::pagerWalksTheCatalogue_data()
{
    QTest::addColumn<bool>("reportTotal");
    QTest::addColumn<int>("requests");
    // With a total, the third page reaches it and no further request is needed.
    QTest::newRow("with total") << true << 3;
    QTest::newRow("without total") << false << 4; // the empty fourth page ends it
}

void TestPageRequests::pagerWalksTheCatalogue()
{
    QFETCH(bool, reportTotal);
    QFETCH(int, requests);
    // Set before the pager sends its first request, so all answers of the walk agree on whether a
    // total is reported.
    catalogue->reportTotal = reportTotal;

    std::unique_ptr<PagedList> list(postsPager(catalogue->routeUrl("posts-list")));
    QAbstractItemModelTester tester(list.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // A failed page leaves hasMore() true, so the error check inside the loop is also what stops a
    // failing service from being asked endlessly.
    while (list->hasMore()) {
        velmora::waitFor(list->loadMore());
        QVERIFY(!list->hasError());
    }
    QCOMPARE(list->count(), catalogue->postCount);
    QCOMPARE(service->requestCount(SampleCatalogue::routePath("posts-list")), requests);
    // The sample posts are numbered from 1. Checking both ends together with the count shows that
    // the walk started at the first post and reached the last.
    QCOMPARE(list->items().front()["ID"].get<qint64>(), SampleCatalogue::postIdOf(1));
    QCOMPARE(list->items().back()["ID"].get<qint64>(), SampleCatalogue::postIdOf(catalogue->postCount));
}

// A successful fetch writes the posts to the store under "cache:" plus the URL, and
// diskCachedPosts() reads them back from there. The query key uses the prefix "posts:" instead, so
// the two names must not be mixed up.
void TestPageRequests::cachedPostsSurviveInTheStore()
{
    const QString url = catalogue->routeUrl("popular-posts");
    QCOMPARE(diskCachedPosts(url), std::nullopt);
    const Json posts = velmora::waitFor(fetchCachedPosts(url));
    QCOMPARE(int(posts.size()), catalogue->perPage);
    QCOMPARE(storage->getList("cache:" + url).size(), posts.size());
    const auto kept = diskCachedPosts(url);
    QVERIFY(kept);
    QVERIFY(*kept == posts);
    QCOMPARE(cachedPostsKey(url), "posts:" + url);

    // What is not a list is not a cache; elements that are not objects are skipped.
    storage->set("cache:" + url, Json{{"posts", 1}});
    // An object in place of a list counts as no copy at all, which callers can tell apart from an
    // empty list.
    QCOMPARE(diskCachedPosts(url), std::nullopt);
    storage->set("cache:" + url, Json::array({1, Json{{"ID", 5}}, "x"}));
    // Of the three elements 1, {"ID": 5} and "x", the object alone is kept.
    QCOMPARE(diskCachedPosts(url)->size(), size_t(1));

    // A failure stores nothing.
    storage->set("cache:" + url, Json::array({Json{{"ID", 5}}}));
    // Replaces the catalogue's route with a failing one. The single post stored just before must
    // still be there afterwards.
    service->routeJson(SampleCatalogue::routePath("popular-posts"), Json{{"message", "down"}}, 500);
    QVERIFY_THROWS_EXCEPTION(HttpError, velmora::waitFor(fetchCachedPosts(url)));
    QCOMPARE(diskCachedPosts(url)->size(), size_t(1));
}

// The stored copy has one post with an ID of its own, so it cannot be confused with the full page
// from the service. The shelf has to show it at once and swap it for the fresh page later.
void TestPageRequests::shelfShowsStoredCopyFirst()
{
    const QString url = catalogue->routeUrl("popular-posts");
    storage->set("cache:" + url, Json::array({Json{{"ID", 77}}}));
    QueryBuilder shelf(cachedPostsQuery(url));
    // Checked before the event loop runs, so this value can come from the store but not from the
    // service.
    QCOMPARE(shelf.state(), QueryBuilder::AsyncData);
    QVERIFY(shelf.value() == Json::array({Json{{"ID", 77}}}));
    QTRY_COMPARE(int(shelf.value().size()), catalogue->perPage);
    QCOMPARE(storage->getList("cache:" + url).size(), size_t(catalogue->perPage));

    // A second shelf of the same list within the age limit asks nothing.
    QueryBuilder again(cachedPostsQuery(url));
    // Read without waiting: the second shelf has to hold the full page right after construction,
    // and the request count stays at 1.
    QCOMPARE(int(again.value().size()), catalogue->perPage);
    QCOMPARE(service->requestCount(SampleCatalogue::routePath("popular-posts")), 1);
}

void TestPageRequests::collections()
{
    const auto list = velmora::waitFor(fetchCollections(catalogue->routeUrl("collections")));
    QCOMPARE(list.size(), size_t(10));
    QCOMPARE(list[0].id, 501);
    QCOMPARE(list[0].count, 2);
    QCOMPARE(list[0].thumbnail, std::nullopt);
    // The page size travels in the JSON body, not in the query.
    QVERIFY(service->lastRequest(SampleCatalogue::routePath("collections"))->json() == Json({{"per_page", 10}}));
}

void TestPageRequests::termsAreFetchedOnce()
{
    // The loader answers an object of objects; only those with a term id count.
    int calls = 0;
    service->route("/wp-json/velmora/v1/terms", [&](const FakeRequest &r) {
        ++calls;
        // Of the three entries "a" alone is valid: "b" has no term id and "c" is not an object.
        // The name echoes the taxonomy the service decoded, so comparing it later proves that the
        // text survived the trip.
        FakeResponse response =
            FakeResponse::json({{"a", {{"term_id", 11}, {"name", r.queryValue("tax").toStdString()}}},
                                {"b", {{"name", "no id"}}},
                                {"c", 3}});
        // Holds the answer back so that the second fetch starts while the first is still open.
        response.headDelay = std::chrono::milliseconds(20);
        return response;
    });
    const QString loader = service->url("/wp-json/velmora/v1/terms?lang=fa");
    // Persian letters, blanks and an ampersand: unencoded, the ampersand would cut the value short
    // and start another parameter.
    const QString tax = QStringLiteral("سال & ماه");
    QCOMPARE(cachedTerms(loader, tax), std::nullopt);

    // Both tasks are started before either is awaited. That overlap is what lets them share one
    // request, and waiting for the first before starting the second would send two.
    auto one = fetchTerms(loader, tax);
    auto two = fetchTerms(loader, tax);
    const auto first = velmora::waitFor(std::move(one));
    const auto second = velmora::waitFor(std::move(two));
    QCOMPARE(calls, 1);
    QCOMPARE(first.size(), size_t(1));
    QCOMPARE(first[0].id, 11);
    QCOMPARE(first[0].name, tax);
    QCOMPARE(second[0].name, tax);

    // The taxonomy goes in with the form encoding; the loader's own query stays.
    const FakeRequest *request = service->lastRequest("/wp-json/velmora/v1/terms");
    QVERIFY(request->target.contains("lang=fa"));
    QVERIFY(request->target.contains("tax=" + formEncode(tax).toLatin1()));

    const auto cached = cachedTerms(loader, tax);
    QVERIFY(cached);
    QCOMPARE(cached->size(), size_t(1));
    velmora::waitFor(fetchTerms(loader, tax)); // fetchTerms itself always asks
    QCOMPARE(calls, 2);

    // The sample catalogue's loader answers a plain list.
    const auto genres = velmora::waitFor(fetchTerms(catalogue->routeUrl("search-options-loader"), "genre"));
    QCOMPARE(genres.size(), size_t(5));
}

void TestPageRequests::toggleWatchlist()
{
    authToken = QStringLiteral("token-1");
    const RouteMap routes(catalogue->routes());
    const qint64 id = SampleCatalogue::postIdOf(3);
    // Qualified because inside this class the plain name means the test slot itself.
    velmora::waitFor(velmora::toggleWatchlist(routes, id));
    QVERIFY(catalogue->watchlist.contains(id));
    QCOMPARE(service->lastRequest(SampleCatalogue::routePath("toggleto-watchlist"))->queryValue("PostId"),
             QString::number(id));
    // The post id goes in the query, and the body is an empty JSON object.
    QVERIFY(service->lastRequest(SampleCatalogue::routePath("toggleto-watchlist"))->json() == Json::object());

    // A refused toggle: HttpError 400 with the server's message.
    try {
        velmora::waitFor(velmora::toggleWatchlist(routes, -1));
        // Reached when the call returns normally, so a refusal that is silently swallowed fails
        // the test.
        QFAIL("no failure");
    } catch (const HttpError &e) {
        QCOMPARE(e.statusCode(), 400);
        QCOMPARE(e.message(), QStringLiteral("شناسه نامعتبر است"));
    }

    // No route: fails before anything is sent.
    const int before = int(service->requests().size());
    // An empty route map offers no address to call. The unchanged request count shows that the
    // StateError came before any traffic.
    QVERIFY_THROWS_EXCEPTION(StateError, velmora::waitFor(velmora::toggleWatchlist(RouteMap{}, id)));
    QCOMPARE(int(service->requests().size()), before);
}

void TestPageRequests::browseLink_data()
{
    QTest::addColumn<QString>("tax");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("asParam");
    QTest::addColumn<QString>("location");

    QTest::newRow("plain") << "genre" << qint64(12) << "Drama" << false << "/browse?tax=genre&id=12&title=Drama";
    // The title is form encoded, so its blank becomes a plus sign and the letters become UTF-8
    // percent codes. The "as" parameter is appended at the end and left out when the flag is
    // false.
    QTest::newRow("as param, Persian title with a blank")
        << "collection" << qint64(5) << "علمی تخیلی" << true
        << "/browse?tax=collection&id=5&title=%D8%B9%D9%84%D9%85%DB%8C+%D8%AA%D8%AE%DB%8C%D9%84%DB%8C&as=param";
    // Reserved characters are escaped in both text values: "a&b" becomes a%26b and "x=y?" becomes
    // x%3Dy%3F.
    QTest::newRow("reserved characters") << "a&b" << qint64(1) << "x=y?" << false
                                         << "/browse?tax=a%26b&id=1&title=x%3Dy%3F";
}

void TestPageRequests::browseLink()
{
    QFETCH(QString, tax);
    QFETCH(qint64, id);
    QFETCH(QString, title);
    QFETCH(bool, asParam);
    QFETCH(QString, location);
    QCOMPARE(velmora::browseLink(tax, id, title, asParam), location);
}

void TestPageRequests::hasScore_data()
{
    QTest::addColumn<std::optional<QString>>("score");
    QTest::addColumn<bool>("shown");
    // An absent score, an empty one, "0" and "N/A" all count as nothing to show.
    QTest::newRow("absent") << std::optional<QString>() << false;
    QTest::newRow("empty") << std::optional<QString>("") << false;
    QTest::newRow("zero") << std::optional<QString>("0") << false;
    QTest::newRow("N/A") << std::optional<QString>("N/A") << false;
    QTest::newRow("7.5") << std::optional<QString>("7.5") << true;
}

void TestPageRequests::hasScore()
{
    QFETCH(std::optional<QString>, score);
    QFETCH(bool, shown);
    QCOMPARE(velmora::hasScore(score), shown);
}

QTEST_GUILESS_MAIN(TestPageRequests)
#include "tst_pagerequests.moc"
