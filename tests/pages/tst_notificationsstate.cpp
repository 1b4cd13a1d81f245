/*
 * Checks the state behind the notifications page together with the real store, both talking to a
 * fake service that serves a sample catalogue. The store loads the inbox and holds the items and
 * the unread count; the view state sits on top, tracks which card is expanded and sends read
 * marks. Tests look at the view, then at the requests the service recorded, since a wrong or
 * surplus read mark would change the user's inbox. The store must be made before the view and
 * outlive it, as the view gets a plain pointer to it.
 */
#include "pages/account/notificationsstate.h"

#include "core/base/appinfo.h"
#include "core/base/tasks.h"
#include "core/net/request.h"
#include "state/notificationsstore.h"

#include "support/fakeservice.h"
#include "support/sampleroutes.h"
#include "support/testutil.h"
#include "support/waits.h"

#include <QTest>

using namespace velmora;
using namespace std::chrono_literals;
using velmora::testing::FakeRequest;
using velmora::testing::FakeResponse;
using velmora::testing::FakeService;
using velmora::testing::SampleCatalogue;

class TestNotificationsState : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensWithOneRefresh();
    void oneCardExpandedAndReadMarks();
    void itemWithoutIdMarksOnlyItself();
    void headFollowsServerCount_data();
    void headFollowsServerCount();
    void spinnerAndEmptyState();
    void markAllRead();

private:
    // Collects the bodies of the read marks in order of arrival, skipping inbox loads, so a test
    // can compare the exact sequence sent.
    QList<Json> readBodies() const
    {
        QList<Json> out;
        for (const FakeRequest &r : service->requests())
            if (r.path == SampleCatalogue::routePath("read-notifications"))
                out << r.json();
        return out;
    }
    int inboxRequests() const { return service->requestCount(SampleCatalogue::routePath("user-notifications")); }

    std::unique_ptr<FakeService> service;
    std::unique_ptr<SampleCatalogue> catalogue;
    // Lives for the whole run, unlike the service. Its callbacks read the token and the routes
    // when called, so the values that init() sets for a new service take effect without wiring the
    // link again.
    SessionLink link;
    RouteMap routes;
};

void TestNotificationsState::initTestCase()
{
    setSigningKey(velmora::testing::testKey);
    // No timer refreshes during a test.
    NotificationsStore::refreshInterval = 1h;
    link.authVersion = [] { return 1; };
    // Signed in means having a token, so init() signs in and cleanup() signs out by setting and
    // clearing the global.
    link.isLoggedIn = [] { return !authToken.isEmpty(); };
    link.route = [this](const QString &key) { return routes.value(key); };
}

void TestNotificationsState::init()
{
    service = std::make_unique<FakeService>();
    QVERIFY(service->listen());
    service->setSigningKey(velmora::testing::testKey);
    catalogue = std::make_unique<SampleCatalogue>(*service);
    catalogue->mount();
    routes = RouteMap(catalogue->routes());
    authToken = QStringLiteral("token-a");
}

void TestNotificationsState::cleanup()
{
    QVERIFY2(service->problems().isEmpty(), qPrintable(service->problems().join('\n')));
    service.reset();
    catalogue.reset();
    authToken.clear();
}

// Two inbox requests are expected: the store's own first load, then one from opening the view.
void TestNotificationsState::opensWithOneRefresh()
{
    NotificationsStore store(&link);
    QTRY_VERIFY(store.loaded());
    QCOMPARE(inboxRequests(), 1);
    {
        NotificationsViewState view(&store, nullptr);
        QVERIFY(!view.hasExpanded());
        QTRY_COMPARE(inboxRequests(), 2);
        QTRY_VERIFY(!store.loading());
    }
    // Without a store (before the main view) it stays empty and asks nothing.
    NotificationsViewState none(nullptr, nullptr);
    QVERIFY(!none.showEmpty());
    QVERIFY(!none.canMarkAll());
    none.open(2, false);
    QCOMPARE(inboxRequests(), 2);
}

// open() takes the id and whether the item is already read. Four calls give three marks, for 2, 3
// and 3 again, since the fourth item is read.
void TestNotificationsState::oneCardExpandedAndReadMarks()
{
    NotificationsStore store(&link);
    QTRY_VERIFY(store.loaded());
    NotificationsViewState view(&store, nullptr);
    // Lets the refresh caused by opening the view finish, so that it does not mix with those that
    // follow the marks.
    QTRY_VERIFY(!store.loading());

    view.open(2, false);
    QVERIFY(view.isExpanded(2));
    view.open(3, false); // the other one collapses
    QVERIFY(view.isExpanded(3));
    QVERIFY(!view.isExpanded(2));
    view.open(3, false); // collapsing an unread card marks it too
    QVERIFY(!view.hasExpanded());
    view.open(1, true); // read: nothing sent
    QVERIFY(view.isExpanded(1));
    QTRY_COMPARE(readBodies().size(), 3);
    QVERIFY(readBodies() == (QList<Json>{Json{{"id", 2}}, Json{{"id", 3}}, Json{{"id", 3}}}));
    // The store's refresh brings the service's new state.
    QTRY_COMPARE(store.unreadCount(), 0);
}

// An id of 0 is still sent as an id. Dropping it as empty would lose the limit to one item.
void TestNotificationsState::itemWithoutIdMarksOnlyItself()
{
    NotificationsStore store(&link);
    NotificationsViewState view(&store, nullptr);
    // Two items without an id share id 0: both expand together.
    view.open(0, false);
    QVERIFY(view.isExpanded(0));
    QTRY_COMPARE(readBodies().size(), 1);
    // Never the whole inbox.
    QVERIFY(readBodies().first() == (Json{{"id", 0}}));
    view.open(0, false);
    QVERIFY(!view.hasExpanded());
}

void TestNotificationsState::headFollowsServerCount_data()
{
    QTest::addColumn<int>("count"); // -1: missing
    QTest::addColumn<QString>("subtitle");
    QTest::newRow("none, with unread items") << 0 << "";
    QTest::newRow("missing") << -1 << "";
    QTest::newRow("five, fewer listed") << 5 << "5 خوانده‌نشده";
    QTest::newRow("one") << 1 << "1 خوانده‌نشده";
}

void TestNotificationsState::headFollowsServerCount()
{
    QFETCH(int, count);
    QFETCH(QString, subtitle);
    // The one listed item is unread in each row, so a subtitle built by counting items would say 1
    // throughout and fail the rows for 0, missing and 5.
    Json answer{{"items", Json::array({Json{{"id", 7}, {"title", "t"}, {"is_read", false}}})}};
    if (count >= 0)
        answer["unread_count"] = count;
    service->routeJson(SampleCatalogue::routePath("user-notifications"), answer);
    NotificationsStore store(&link);
    NotificationsViewState view(&store, nullptr);
    QTRY_VERIFY(store.loaded());
    QTRY_VERIFY(!store.loading());
    QCOMPARE(view.subtitle(), subtitle);
    // The button follows the same server count as the subtitle: at 0 it is off although an unread
    // item is listed.
    QCOMPARE(view.canMarkAll(), !subtitle.isEmpty());
    QVERIFY(!store.items().front().isRead);
}

void TestNotificationsState::spinnerAndEmptyState()
{
    // Held answer: loading, nothing loaded yet.
    service->route(SampleCatalogue::routePath("user-notifications"), [](const FakeRequest &) {
        FakeResponse r = FakeResponse::json(Json{{"items", Json::array()}, {"unread_count", 0}});
        // Holds the answer back long enough for the checks right after construction to see the
        // state before the first load.
        r.headDelay = 300ms;
        return r;
    });
    NotificationsStore store(&link);
    NotificationsViewState view(&store, nullptr);
    QVERIFY(view.showSpinner());
    QVERIFY(!view.showEmpty());
    QTRY_VERIFY(view.showEmpty());
    QVERIFY(!view.showSpinner());

    // A failed refresh after a load keeps what was shown, without a spinner.
    service->routeJson(SampleCatalogue::routePath("user-notifications"), Json{{"message", "x"}}, 500);
    store.requestRefresh();
    // Compared before the event loop runs, so the refresh is still under way: loading alone must
    // not bring the spinner back once something was loaded.
    QVERIFY(!view.showSpinner());
    QTRY_VERIFY(!store.loading());
    QVERIFY(view.showEmpty());
}

void TestNotificationsState::markAllRead()
{
    NotificationsStore store(&link);
    NotificationsViewState view(&store, nullptr);
    // The sample inbox has two unread items; waiting for them makes sure the later 0 comes from
    // the mark and not from a store that has not loaded yet.
    QTRY_COMPARE(store.unreadCount(), 2);
    QVERIFY(view.canMarkAll());
    view.markAllRead();
    QTRY_COMPARE(readBodies().size(), 1);
    QVERIFY(readBodies().first() == (Json{{"all", true}}));
    QTRY_COMPARE(store.unreadCount(), 0);
    QCOMPARE(view.subtitle(), QString());
}

QTEST_GUILESS_MAIN(TestNotificationsState)
#include "tst_notificationsstate.moc"
