/*
 * Runs a NotificationsStore against a fake HTTP service and checks its items, unread badge and
 * timer after sign-ins, sign-outs, refreshes and marks. init() gives each case a new service and
 * route table, while a single SessionLink serves the whole run and reads the token, version and
 * routes through lambdas at call time. A store case usually signs in, builds the store on the link
 * and waits for loaded(); then it changes the session or the service's answer and looks again. The
 * tag stripping cases need no store and call AppNotification::fromJson directly.
 */
#include "core/base/appinfo.h"
#include "core/base/tasks.h"
#include "core/net/request.h"
#include "state/notificationsstore.h"

#include "support/fakeservice.h"
#include "support/sampleroutes.h"
#include "support/testutil.h"
#include "support/waits.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

using namespace velmora;
using namespace std::chrono_literals;
using velmora::testing::FakeRequest;
using velmora::testing::FakeResponse;
using velmora::testing::FakeService;
using velmora::testing::SampleCatalogue;

namespace {

using velmora::testing::testKey;

} // namespace

class TestNotificationsStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void signedOutStaysEmpty();
    void refreshesWhileSignedIn();
    void otherSessionNoticeChangesNothing();
    void signOutEmptiesAndStops();
    void lateAnswerOfEarlierSignInIsDropped();
    void badge_data();
    void badge();
    void failedRefreshKeepsInbox();
    void markRead();
    void missingRoutes();
    void itemReaderStripsTags_data();
    void itemReaderStripsTags();
    void tagStrippingIsLinear();

private:
    // Token and version change before notify(), because whoever reacts to the notice reads both
    // back through the link's lambdas. Notifying first would show them the previous sign-in.
    void signIn(const QString &token)
    {
        authToken = token;
        ++authVersion;
        link.notify();
    }
    // Counts from zero in each case, since init() replaces the service that keeps the count.
    int inboxRequests() const { return service->requestCount(SampleCatalogue::routePath("user-notifications")); }

    std::unique_ptr<FakeService> service;
    std::unique_ptr<SampleCatalogue> catalogue;
    // Outlives the stores of all cases. Its lambdas capture this and look at the members when
    // called, so it needs no rebuilding when init() resets them.
    SessionLink link;
    // Goes up at sign-in and also at sign-out, so two sign-ins differ even if nobody looked in
    // between. A notice with the same number means the same session.
    int authVersion = 0;
    RouteMap routes;
};

void TestNotificationsStore::initTestCase()
{
    // The client signs with the same key that init() gives the service.
    setSigningKey(testKey);
    link.authVersion = [this] { return authVersion; };
    link.isLoggedIn = [] { return !authToken.isEmpty(); };
    link.route = [this](const QString &key) {
        // The explicit std::optional<QString> gives both branches of the conditional a common
        // type. A key that is not in the map gives nullopt, not an empty string.
        return routes.contains(key) ? std::optional<QString>(routes.value(key)) : std::nullopt;
    };
}

void TestNotificationsStore::init()
{
    service = std::make_unique<FakeService>();
    QVERIFY(service->listen());
    service->setSigningKey(testKey);
    catalogue = std::make_unique<SampleCatalogue>(*service);
    catalogue->mount();
    // Filled anew for each case, so the routes that missingRoutes() removes are back for the next
    // one.
    routes = RouteMap(catalogue->routes());
    authToken.clear();
    authVersion = 0;
    // No refresh on the timer unless a case asks for one: a tick's request
    // could otherwise be on its way whenever a case looks.
    NotificationsStore::refreshInterval = 10s;
}

void TestNotificationsStore::cleanup()
{
    // Problems noted by the service fail a case even when its own checks passed. They have to be
    // read before the service is reset.
    QVERIFY2(service->problems().isEmpty(), qPrintable(service->problems().join('\n')));
    service.reset();
    catalogue.reset();
}

void TestNotificationsStore::signedOutStaysEmpty()
{
    NotificationsStore store(&link);
    QVERIFY(!store.timerActive());
    // The refresh can be awaited while signed out too: it ends without a request and leaves
    // loaded() false.
    velmora::waitFor(store.refresh());
    QCOMPARE(inboxRequests(), 0);
    QVERIFY(store.items().empty());
    QVERIFY(!store.loaded());
}

void TestNotificationsStore::refreshesWhileSignedIn()
{
    // Short enough for several ticks within the wait at the end, which asks for three requests:
    // the first load and two more. The interval is shared by all stores, and init() sets it back
    // to 10 s.
    NotificationsStore::refreshInterval = 40ms;
    signIn("token-a");
    NotificationsStore store(&link);
    // Watches the model while the first answer fills it and reports inconsistent row signals as
    // test failures.
    QAbstractItemModelTester tester(store.itemList(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Building the store while signed in starts a refresh by itself. The event loop has not run
    // since, so the answer cannot have been handled yet.
    QVERIFY(store.loading());
    QTRY_VERIFY(store.loaded());
    QCOMPARE(store.items().size(), size_t(3));
    QCOMPARE(store.items()[0].content, QStringLiteral("به ولمورا خوش آمدید"));
    QVERIFY(store.items()[0].isRead);
    QVERIFY(!store.items()[2].isRead); // "0" reads as false
    QCOMPARE(store.unreadCount(), 2);
    QCOMPARE(store.unreadLabel(), std::optional<QString>("2"));
    // The request carries an empty JSON object, not an empty body.
    QVERIFY(service->lastRequest(SampleCatalogue::routePath("user-notifications"))->json() == Json::object());
    // And again on the timer.
    QTRY_VERIFY(inboxRequests() >= 3);
}

void TestNotificationsStore::otherSessionNoticeChangesNothing()
{
    signIn("token-a");
    NotificationsStore store(&link);
    QTRY_VERIFY(store.loaded());
    const int before = inboxRequests();
    // The version is still 1, so the store must keep its items and its timer and must not load
    // again.
    link.notify(); // a refreshed user
    QVERIFY(store.loaded());
    QCOMPARE(store.items().size(), size_t(3));
    QCOMPARE(inboxRequests(), before);
    QVERIFY(store.timerActive());
}

void TestNotificationsStore::signOutEmptiesAndStops()
{
    signIn("token-a");
    NotificationsStore store(&link);
    QTRY_VERIFY(store.loaded());
    // The same order as in signIn(): token, version, then the notice.
    authToken.clear();
    ++authVersion;
    link.notify();
    // Checked without waiting, so the store has to empty itself inside the notice and not at some
    // later turn of the event loop.
    QVERIFY(store.items().empty());
    QCOMPARE(store.unreadCount(), 0);
    QCOMPARE(store.unreadLabel(), std::nullopt);
    QVERIFY(!store.loaded());
    QVERIFY(!store.timerActive());
    // Signed out, a refresh asks nothing (the first answer was back, and no
    // tick was due, so nothing else is on its way).
    const int before = inboxRequests();
    velmora::waitFor(store.refresh());
    // Gives a stray request time to arrive before the count is compared.
    QVERIFY(velmora::testing::settle());
    QCOMPARE(inboxRequests(), before);
}

void TestNotificationsStore::lateAnswerOfEarlierSignInIsDropped()
{
    // Account a's inbox answers slowly, account b's at once.
    service->route(SampleCatalogue::routePath("user-notifications"), [](const FakeRequest &r) {
        // The bearer token is what tells the two accounts apart; the path and the body do not.
        const bool a = r.header("Authorization") == "Bearer token-a";
        FakeResponse response =
            FakeResponse::json({{"items", Json::array({{{"id", a ? 1 : 2}, {"title", a ? "for a" : "for b"}}})},
                                {"unread_count", a ? 7 : 1}});
        if (a)
            response.headDelay = 150ms;
        return response;
    });
    signIn("token-a");
    NotificationsStore store(&link);
    // a's request must have reached the service before the switch. Otherwise no old answer would
    // be under way and the case would prove nothing.
    QTRY_COMPARE(inboxRequests(), 1);
    // Version 1 becomes 2 here, so the answer still to come belongs to an earlier version than the
    // current one.
    signIn("token-b"); // while a's answer is on its way
    QTRY_VERIFY(store.loaded());
    QCOMPARE(store.items()[0].title, QStringLiteral("for b"));
    QTRY_COMPARE(inboxRequests(), 2);
    // The answer is held for 150 ms, which leaves about 100 ms to deliver it. Only after that do
    // the checks below show that it was dropped: taken in, it would give "for a" and a count of 7.
    QTest::qWait(250); // a's answer has come and gone
    QCOMPARE(store.items().size(), size_t(1));
    QCOMPARE(store.items()[0].title, QStringLiteral("for b"));
    QCOMPARE(store.unreadCount(), 1);
    // Dropping the old answer must not leave the store loading either.
    QVERIFY(!store.loading());
}

// With nothing unread there is no badge, whatever label the server sends. Otherwise a label that
// is not blank wins, and without one the count itself is shown: 12 with "9+" gives "9+", 2 with "
// " gives "2".
void TestNotificationsStore::badge_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("label"); // empty: no badge

    QTest::newRow("count without label") << QByteArray(R"({"items":[],"unread_count":3})") << 3 << "3";
    QTest::newRow("label with nothing unread")
        << QByteArray(R"({"items":[],"unread_count":0,"unread_label":"9+"})") << 0 << "";
    QTest::newRow("server label") << QByteArray(R"({"items":[],"unread_count":12,"unread_label":"9+"})") << 12 << "9+";
    QTest::newRow("blank label") << QByteArray(R"({"items":[],"unread_count":2,"unread_label":"  "})") << 2 << "2";
    QTest::newRow("count as text") << QByteArray(R"({"items":[],"unread_count":"4"})") << 4 << "4";
    // Items given as an object, with an entry that is no object, must not stop the load. The
    // missing count reads as 0 although an item is there.
    QTest::newRow("no count") << QByteArray(R"({"items":{"a":{"id":1},"b":2}})") << 0 << "";
}

void TestNotificationsStore::badge()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, count);
    QFETCH(QString, label);
    // Takes the place of the answer the sample catalogue mounted for this path, and must do so
    // before the store sends its first request.
    service->routeJson(SampleCatalogue::routePath("user-notifications"), Json::parse(answer.toStdString()));
    signIn("token-a");
    NotificationsStore store(&link);
    QTRY_VERIFY(store.loaded());
    QCOMPARE(store.unreadCount(), count);
    QCOMPARE(store.unreadLabel().value_or(QString()), label);
    // value_or() above turns a missing label into an empty one. This line tells them apart: no
    // badge means no value at all.
    QCOMPARE(store.unreadLabel().has_value(), !label.isEmpty());
}

void TestNotificationsStore::failedRefreshKeepsInbox()
{
    signIn("token-a");
    NotificationsStore store(&link);
    QTRY_VERIFY(store.loaded());
    // Changed only after the first load, so there is an inbox to keep when the next refresh gets
    // the 500.
    service->routeJson(SampleCatalogue::routePath("user-notifications"), Json{{"message", "down"}}, 500);
    velmora::waitFor(store.refresh());
    QCOMPARE(store.items().size(), size_t(3));
    QCOMPARE(store.unreadCount(), 2);
    QVERIFY(store.loaded());
    QVERIFY(!store.loading());
}

void TestNotificationsStore::markRead()
{
    signIn("token-a");
    NotificationsStore store(&link);
    QTRY_VERIFY(store.loaded());
    // Waiting for markRead() also covers the refresh that follows it, so the new count can be
    // checked straight away: 2 unread become 1.
    velmora::waitFor(store.markRead(2));
    const QString readPath = SampleCatalogue::routePath("read-notifications");
    QVERIFY(service->lastRequest(readPath)->json() == Json({{"id", 2}}));
    QCOMPARE(store.unreadCount(), 1);

    // Without an id the body is {"all": true} and not a list of ids.
    velmora::waitFor(store.markRead());
    QVERIFY(service->lastRequest(readPath)->json() == Json({{"all", true}}));
    QCOMPARE(store.unreadCount(), 0);
    QCOMPARE(store.unreadLabel(), std::nullopt);

    // A failing mark is ignored and the refresh still runs.
    service->routeJson(readPath, Json{{"message", "no"}}, 500);
    const int before = inboxRequests();
    velmora::waitFor(store.markRead(1));
    // Exactly one more inbox request, although the mark itself got a 500.
    QCOMPARE(inboxRequests(), before + 1);
}

void TestNotificationsStore::missingRoutes()
{
    // The link's route() now gives nullopt for both keys, so the mark and the refresh have to
    // finish without sending anything.
    routes.remove("read-notifications");
    routes.remove("user-notifications");
    signIn("token-a");
    NotificationsStore store(&link);
    velmora::waitFor(store.markRead(1));
    velmora::waitFor(store.refresh());
    QCOMPARE(int(service->requests().size()), 0);
    QVERIFY(store.items().empty());
    QVERIFY(!store.loading());
}

// A tag is "<", at least one character other than ">", then the next ">". Whatever does not fit
// that stays as it is.
void TestNotificationsStore::itemReaderStripsTags_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("expected");
    QTest::newRow("tags") << "<p>سلام <b>دنیا</b></p>"
                          << "سلام دنیا";
    QTest::newRow("empty tag stays") << "a<>b"
                                     << "a<>b";
    QTest::newRow("no closing") << "a < b <c"
                                << "a < b <c";
    QTest::newRow("closing only") << "a > b"
                                  << "a > b";
    // The text inside a tag may hold another "<", so the match starts at the first one and takes
    // "<<b>" whole, leaving "ac".
    QTest::newRow("nested opening") << "a<<b>c"
                                    << "ac";
    QTest::newRow("spans lines") << "a<br\n/>b"
                                 << "ab";
    // "<>" has nothing between its signs and is no match, but the search must go on behind it and
    // still remove "<x>".
    QTest::newRow("empty tag, then a tag") << "<><x>y"
                                           << "<>y";
    QTest::newRow("opening after the last closing") << "<x>y<z"
                                                    << "y<z";
}

void TestNotificationsStore::itemReaderStripsTags()
{
    QFETCH(QString, content);
    QFETCH(QString, expected);
    QCOMPARE(AppNotification::fromJson(Json{{"content", toStd(content)}}).content, expected);

    // The same as removing every match of "<[^>]+>", on random texts of "<", ">" and letters.
    static const QRegularExpression tags(QStringLiteral("<[^>]+>"));
    auto *random = QRandomGenerator::global();
    for (int round = 0; round < 200; ++round) {
        QString text;
        // Lengths run from 0 to 29, so the empty text comes up as well.
        const int length = int(random->bounded(30));
        for (int i = 0; i < length; ++i)
            text += QStringLiteral("<>ab").at(int(random->bounded(4)));
        QString reference = text;
        reference.remove(tags);
        QCOMPARE(AppNotification::fromJson(Json{{"content", toStd(text)}}).content, reference);
    }
}

void TestNotificationsStore::tagStrippingIsLinear()
{
    // Read again at every refresh on the UI thread; a quadratic reading of
    // these takes tens of seconds, a linear one milliseconds.
    for (const QString &content : {QString(1'000'000, u'<'), QStringLiteral("<a").repeated(500'000) + u'>',
                                   QStringLiteral("<>").repeated(500'000)}) {
        // The measured time includes building the JSON, not just the stripping.
        QElapsedTimer timer;
        timer.start();
        const AppNotification n = AppNotification::fromJson(Json{{"content", toStd(content)}});
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        // The first and third texts hold no tag and keep their size. The second is one single tag,
        // from its first "<" to the only ">" at the end, and leaves nothing.
        QVERIFY(n.content.size() == content.size() || n.content.isEmpty());
    }
}

// Nothing here needs a window, so a QCoreApplication is enough. The moc file is included because
// the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestNotificationsStore)
#include "tst_notificationsstore.moc"
