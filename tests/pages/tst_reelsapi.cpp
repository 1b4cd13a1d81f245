/*
 * Runs the reels feed fetch against a local fake HTTP service and checks how one reel is read from
 * JSON. Before each test init() builds a new service, points both routes at it and clears the
 * static priming time, so a successful first fetch calls the settings route and then the feed.
 * Time comes from a member that tests move by hand, so the ten-minute limit is checked without
 * waiting.
 */
#include "pages/reels/reelsapi.h"

#include "core/base/appinfo.h"
#include "core/base/errors.h"
#include "core/base/tasks.h"
#include "core/net/request.h"

#include "support/fakeservice.h"
#include "support/testutil.h"

#include <QTest>

using namespace velmora;
using velmora::testing::FakeRequest;
using velmora::testing::FakeResponse;
using velmora::testing::FakeService;
using namespace std::chrono_literals;

class TestReelsApi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void readsReels();
    void feedOnAnotherHostIsRefused_data();
    void feedOnAnotherHostIsRefused();
    void primesOnceEveryTenMinutes();
    void forbiddenFeedPrimesAgain();
    void failedPrimingFailsTheFetch();

private:
    Json fetch(int page);
    std::unique_ptr<FakeService> service;
    RouteMap routes;
    std::chrono::steady_clock::time_point clock;
};

// The bodies hold JSON fixtures in raw strings, which moc cannot read.
#ifndef Q_MOC_RUN
void TestReelsApi::initTestCase()
{
    setSigningKey(velmora::testing::testKey);
    // The hook reads the member at each call, so assigning clock in a test is enough to move the
    // time that the fetch sees.
    ReelsApi::now = [this] { return clock; };
}

void TestReelsApi::init()
{
    service = std::make_unique<FakeService>();
    QVERIFY(service->listen());
    service->setSigningKey(velmora::testing::testKey);
    service->routeJson("/settings", Json{{"ok", true}});
    service->routeJson("/reels", Json{{"reels", Json::array()}, {"page", 1}});
    routes = RouteMap();
    routes.insert("app-setting", service->url("/settings"));
    routes.insert("reels-list", service->url("/reels"));
    // The priming time is static and outlives a test. Left over, it could make the first fetch
    // skip the settings request and upset the counts.
    ReelsApi::lastPrime.reset();
    clock = std::chrono::steady_clock::time_point(1000s);
    authToken = QStringLiteral("tok");
}

void TestReelsApi::cleanup()
{
    QVERIFY2(service->problems().isEmpty(), qPrintable(service->problems().join('\n')));
    authToken.clear();
}

Json TestReelsApi::fetch(int page)
{
    // Blocks until the task ends. An error inside the task is thrown again here, which the
    // exception checks below depend on.
    return velmora::waitFor(ReelsApi::fetch(routes, page));
}

void TestReelsApi::readsReels()
{
    // The fixture mixes types on purpose: id and likes are strings, liked is the number 1. They
    // must read as 4, 12 and true. Entities in titles are decoded, a blank caption counts as none,
    // and a post without an id is kept with id 0.
    const Json json = Json::parse(R"({"id":"4","title":"A &amp; B","caption":"  ","videoUrl":"https://v.example/4.mp4",
        "posts":[{"id":9,"title":"X&quot;Y"},{"title":"no id"}],"likes":"12","liked":1,"commentsCount":3,"commentsOpen":true})");
    const Reel r = Reel::fromJson(json);
    QCOMPARE(r.id, 4);
    QCOMPARE(r.title, QStringLiteral("A & B"));
    QVERIFY(!r.caption);
    QCOMPARE(r.posts.size(), size_t(2));
    QCOMPARE(r.posts[0].title, QStringLiteral("X\"Y"));
    QCOMPARE(r.posts[1].id, 0);
    QCOMPARE(r.likes, 12);
    QVERIFY(r.liked);
    QVERIFY(r.commentsOpen);
}

void TestReelsApi::feedOnAnotherHostIsRefused_data()
{
    QTest::addColumn<QString>("feed");
    QTest::newRow("other host") << "http://localhost:1/reels";
    QTest::newRow("not a URL") << "http://bad host/reels";
}

void TestReelsApi::feedOnAnotherHostIsRefused()
{
    QFETCH(QString, feed);
    routes.insert("reels-list", feed);
    QVERIFY_THROWS_EXCEPTION(StateError, fetch(1));
    // The settings route is still good in this test, so an empty list shows that the feed address
    // is checked before priming starts.
    QVERIFY(service->requests().isEmpty());
}

void TestReelsApi::primesOnceEveryTenMinutes()
{
    fetch(1);
    QCOMPARE(service->requestCount("/settings"), 1);
    const FakeRequest *prime = service->lastRequest("/settings");
    // The token is set in init(), yet the priming request goes without it; the feed request
    // carries it.
    QVERIFY(prime->header("Authorization").isEmpty());
    const FakeRequest *feed = service->lastRequest("/reels");
    QCOMPARE(feed->header("Authorization"), QByteArray("Bearer tok"));
    const auto fields = feed->formFields();
    QCOMPARE(fields.size(), 2);
    QCOMPARE(fields[0], (QPair<QString, QString>{"page", "1"}));
    QCOMPARE(fields[1], (QPair<QString, QString>{"per_page", "3"}));

    clock += 600s;
    fetch(2);
    QCOMPARE(service->requestCount("/settings"), 1); // exactly 600 s: not yet
    // The first priming was at 1000 s. At 1600 s it still holds, and at 1601 s it is renewed,
    // giving two primings for three feed requests.
    clock += 1s;
    fetch(3);
    QCOMPARE(service->requestCount("/settings"), 2);
    QCOMPARE(service->requestCount("/reels"), 3);
}

void TestReelsApi::forbiddenFeedPrimesAgain()
{
    fetch(1);
    service->routeJson("/reels", Json{{"message", "no"}}, 403);
    QVERIFY_THROWS_EXCEPTION(HttpError, fetch(2));
    // A 403 drops the priming time, so the next fetch calls the settings route again although the
    // clock has not moved.
    QVERIFY(!ReelsApi::lastPrime);
    service->routeJson("/reels", Json{{"reels", Json::array()}});
    fetch(2);
    QCOMPARE(service->requestCount("/settings"), 2);

    // Other failures leave the priming as it is.
    service->routeJson("/reels", Json::object(), 500);
    QVERIFY_THROWS_EXCEPTION(HttpError, fetch(3));
    QVERIFY(ReelsApi::lastPrime);
}

void TestReelsApi::failedPrimingFailsTheFetch()
{
    service->routeJson("/settings", Json::object(), 502);
    QVERIFY_THROWS_EXCEPTION(HttpError, fetch(1));
    // No time is recorded for a failed priming, so it cannot count as recent for a later fetch.
    QVERIFY(!ReelsApi::lastPrime);
    QCOMPARE(service->requestCount("/reels"), 0);
}

#endif

// Nothing here draws, so a core application with its event loop is enough.
QTEST_GUILESS_MAIN(TestReelsApi)
#include "tst_reelsapi.moc"
