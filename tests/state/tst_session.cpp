/*
 * Runs a Session against a fake service and checks that sign-in, user refresh and sign-out move
 * its user, token and version together with the global token, the stored token and the status
 * reports. init() makes a new storage folder and service for each case, and result() builds boot
 * data whose routes lead to that service, so it must be called after init(). Status reports go out
 * in the background; cases wait for the request count to reach the expected number before they go
 * on.
 */
#include "core/base/appinfo.h"
#include "core/base/tasks.h"
#include "core/net/request.h"
#include "core/store/storage.h"
#include "core/system/device.h"
#include "core/system/presence.h"
#include "state/session.h"

#include "support/fakeplatform.h"
#include "support/fakeservice.h"
#include "support/testutil.h"
#include "support/waits.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using velmora::testing::FakeRequest;
using velmora::testing::FakeResponse;
using velmora::testing::FakeService;
using namespace std::chrono_literals;

namespace {
using velmora::testing::testKey;
const QString statusPath = QStringLiteral("/wp-json/v1/user-status");
const QString userPath = QStringLiteral("/wp-json/v1/userinfo");
} // namespace

class TestSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void creationStartsPresence();
    void refusedSignInChangesNothing();
    void signInAndOut();
    void signOutWhileSignedOut();
    void refreshUser();
    void withoutStatusRouteNothingIsReported();

private:
    // Without the status route the boot data still allows signing in, but leaves presence nowhere
    // to report to.
    BootResult result(bool withStatus = true) const;

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<FakeService> service;
    // Read by the user route when a request comes in, so a case can change the name between two
    // calls. The same holds for userFails.
    QString userName = "مریم";
    bool userFails = false;
};

void TestSession::initTestCase()
{
    setSigningKey(testKey);
    PresenceTiming::interval = 10min; // only the immediate reports matter here
    // The fakes take the place of the platform's own services before the first Session exists, so
    // results do not depend on the machine the tests run on.
    auto identity = std::make_unique<velmora::testing::FakeDeviceIdentity>();
    identity->machine = "00000000000000000000000000000001";
    platform::setDeviceIdentity(std::move(identity));
    platform::setSecretProtector(std::make_unique<velmora::testing::FakeSecretProtector>());
}

void TestSession::init()
{
    dir = std::make_unique<QTemporaryDir>();
    storage = velmora::waitFor(Storage::open(dir->path(), this));
    service = std::make_unique<FakeService>();
    QVERIFY(service->listen());
    service->setSigningKey(testKey);
    service->routeJson(statusPath, Json{{"success", true}});
    userFails = false;
    // A wrong token still gets a JSON answer, with isLogin false. Only userFails gives an HTTP
    // error, so a refusal and an outage can be tested apart.
    service->route(userPath, [this](const FakeRequest &r) {
        if (userFails)
            return FakeResponse::html("<p>down</p>", 502);
        const bool known = r.header("Authorization") == "Bearer good";
        return FakeResponse::json(Json{{"isLogin", known}, {"display_name", userName.toStdString()}});
    });
    // The token is global and would otherwise carry over from the case before.
    authToken.clear();
}

void TestSession::cleanup()
{
    // Presence stops first, while the service it reports to is still there.
    resetPresence();
    QVERIFY2(service->problems().isEmpty(), qPrintable(service->problems().join('\n')));
    service.reset();
    // Deleted by hand although it has a parent: the parent lives for the whole run, and the
    // storage must be gone before its folder is removed.
    delete storage.data();
    dir.reset();
}

BootResult TestSession::result(bool withStatus) const
{
    BootResult r;
    r.settings.appName = "Velmora";
    r.settings.appRouts.insert("userinfo", service->url(userPath));
    if (withStatus)
        r.settings.appRouts.insert("user-status", service->url(statusPath));
    return r;
}

void TestSession::creationStartsPresence()
{
    Session session(result());
    QCOMPARE(Session::current(), &session);
    QCOMPARE(session.authVersion(), 0);
    QVERIFY(!session.isLoggedIn());
    // Nobody is signed in, yet building the session alone sends a first report.
    QTRY_COMPARE(service->requestCount(statusPath), 1);
    QVERIFY(presenceRunning());
}

void TestSession::refusedSignInChangesNothing()
{
    BootResult signedIn = result();
    // Signed in from the start: the session's token and the global one must agree, as they would
    // after a sign-in.
    signedIn.token = "old";
    authToken = "old";
    Session session(std::move(signedIn));
    QSignalSpy changed(&session, &Session::changed);
    QVERIFY(!velmora::waitFor(session.signIn("bad")));
    // The candidate is tried in the header of its own request while the global token is still the
    // old one. Nothing is replaced until the service accepts it.
    QCOMPARE(service->lastRequest(userPath)->header("Authorization"), QByteArray("Bearer bad"));
    QCOMPARE(authToken, QStringLiteral("old"));
    QCOMPARE(session.token(), QStringLiteral("old"));
    QCOMPARE(session.authVersion(), 0);
    QCOMPARE(changed.count(), 0);
    // "old" was never written to the storage, so any value here could only come from the refused
    // token.
    QVERIFY(!storage->hasKey("userToken"));
}

void TestSession::signInAndOut()
{
    Session session(result());
    // Waits for the report sent at creation. The counts 2 and 3 below then belong to the sign-in
    // and the sign-out.
    QTRY_COMPARE(service->requestCount(statusPath), 1);
    QSignalSpy changed(&session, &Session::changed);
    // The query views and the inbox follow the session through its link.
    QCOMPARE(sessionLink.data(), session.link());
    QSignalSpy linkChanged(session.link(), &SessionLink::changed);

    QVERIFY(velmora::waitFor(session.signIn("good")));
    QVERIFY(session.isLoggedIn());
    QCOMPARE(session.userName(), QStringLiteral("مریم"));
    // The version goes from 0 to 1 here and to 2 at sign-out, so it never returns to a number used
    // before.
    QCOMPARE(session.authVersion(), 1);
    QCOMPARE(authToken, QStringLiteral("good"));
    // Kept in the platform's protected form, never in the clear.
    QCOMPARE(storage->getString("userToken"), QStringLiteral("sealed:good"));
    QCOMPARE(changed.count(), 1);
    QTRY_COMPARE(service->requestCount(statusPath), 2);
    QCOMPARE(service->lastRequest(statusPath)->header("Authorization"), QByteArray("Bearer good"));

    session.signOut();
    QVERIFY(!session.isLoggedIn());
    QVERIFY(!session.user());
    QCOMPARE(session.authVersion(), 2);
    QCOMPARE(currentAuthVersion(), 2);
    // The spy was set up before the sign-in: one notice for it and one for the sign-out.
    QCOMPARE(linkChanged.count(), 2);
    QVERIFY(!session.link()->isLoggedIn());
    // Routes do not depend on the user and can still be looked up through the link after sign-out.
    QCOMPARE(session.link()->route("user-status"), session.settings().appRouts.value("user-status"));
    QVERIFY(authToken.isEmpty());
    QVERIFY(!storage->hasKey("userToken"));
    QTRY_COMPARE(service->requestCount(statusPath), 3);
    // The report after sign-out goes out without a token, so the global one must be cleared before
    // it is sent.
    QVERIFY(service->lastRequest(statusPath)->header("Authorization").isEmpty());
}

void TestSession::signOutWhileSignedOut()
{
    // A token is in the storage, but the boot data carries none, so the session starts signed out.
    // Signing out must still remove the key, raise the version and send a report.
    storage->set("userToken", "sealed:stale");
    Session session(result());
    QTRY_COMPARE(service->requestCount(statusPath), 1);
    session.signOut();
    QCOMPARE(session.authVersion(), 1);
    QVERIFY(!storage->hasKey("userToken"));
    QTRY_COMPARE(service->requestCount(statusPath), 2);
}

void TestSession::refreshUser()
{
    Session session(result());
    // With nobody signed in there is no user to ask for: the result is empty and no request is
    // sent.
    QVERIFY(!velmora::waitFor(session.refreshUser()));
    QCOMPARE(service->requestCount(userPath), 0);

    QVERIFY(velmora::waitFor(session.signIn("good")));
    QSignalSpy changed(&session, &Session::changed);
    userName = "مریم رضایی";
    const auto fresh = velmora::waitFor(session.refreshUser());
    QVERIFY(fresh);
    QCOMPARE(session.userName(), QStringLiteral("مریم رضایی"));
    // A fresh user is still the same sign-in. The version stays at 1, so what follows it has no
    // reason to start over.
    QCOMPARE(session.authVersion(), 1);
    QCOMPARE(changed.count(), 1);

    // An outage is not a sign-out: the 502 gives an empty result, but the last known user stays.
    userFails = true;
    QVERIFY(!velmora::waitFor(session.refreshUser()));
    QCOMPARE(session.userName(), QStringLiteral("مریم رضایی"));
    QVERIFY(session.isLoggedIn());
}

void TestSession::withoutStatusRouteNothingIsReported()
{
    Session session(result(false));
    QVERIFY(velmora::waitFor(session.signIn("good")));
    session.signOut();
    // Must finish even though there is no route to report to.
    velmora::waitFor(reportClosed());
    // A report sent by mistake gets time to arrive before the count is checked for zero.
    QTest::qWait(100);
    QCOMPARE(service->requestCount(statusPath), 0);
}

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
