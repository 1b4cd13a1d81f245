// The sign-in roads and a checkout against the demo service's account routes.

#include "core/base/appinfo.h"
#include "core/system/externalapps.h"
#include "pages/account/checkoutstate.h"
#include "pages/account/vippagestate.h"
#include "pages/auth/authpagestate.h"

#include "routes.h"

#include "accountfixture.h"
#include "support/waits.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

using namespace velmora;
using velmora::testing::AccountFixture;
using velmora::testing::FakeService;

class TestAccountDemo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void passwordRoads();
    void codeStillValidCountsDown();
    void checkoutMarksTheUserSubscribed();

private:
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<FakeService> service;
    std::unique_ptr<Session> session;
    QStringList opened;
};

void TestAccountDemo::initTestCase()
{
    AccountFixture::initOnce();
    externalSystem().registeredCommands = [] { return QStringList(); };
    externalSystem().fileExists = [](const QString &) { return false; };
    externalSystem().shellOpen = [this](const QString &url) {
        opened << url;
        return true;
    };
}

void TestAccountDemo::init()
{
    dir = std::make_unique<QTemporaryDir>();
    storage = velmora::waitFor(Storage::open(dir->path()));
    service = std::make_unique<FakeService>();
    QVERIFY(service->listen());
    service->setSigningKey(velmora::testing::testKey);
    demo::installRoutes(*service, service->url());
    BootResult boot;
    for (const QString &key : demo::routeKeys())
        if (key != u"user-status")
            boot.settings.appRouts.insert(key, demo::routeUrl(service->url(), key));
    authToken.clear();
    session = std::make_unique<Session>(std::move(boot));
    toast().clear();
    opened.clear();
}

void TestAccountDemo::cleanup()
{
    QVERIFY2(service->problems().isEmpty(), qPrintable(service->problems().join('\n')));
    session.reset();
    service.reset();
    delete storage.data();
    authToken.clear();
}

void TestAccountDemo::passwordRoads()
{
    AuthPageState page(session.get(), nullptr);
    page.setField("username", "demo");
    page.setField("password", "wrong");
    velmora::waitFor(page.loginWithPassword());
    QCOMPARE(AccountFixture::lastToast(), QStringLiteral("نام کاربری یا رمز عبور اشتباه است"));
    QVERIFY(!session->isLoggedIn());
    page.setField("password", "demo");
    velmora::waitFor(page.loginWithPassword());
    QVERIFY(session->isLoggedIn());
    session->signOut();
    page.setField("username", "09120000000");
    velmora::waitFor(page.loginWithPassword());
    QVERIFY(session->isLoggedIn());
}

void TestAccountDemo::codeStillValidCountsDown()
{
    AuthPageState page(session.get(), nullptr);
    page.switchMode(AuthPageState::Otp);
    page.setPhoneText("09120000000");
    velmora::waitFor(page.sendOtp("login"));
    QVERIFY(page.codeSent());
    page.switchMode(AuthPageState::Otp);
    // A second request while the code is valid: back to the code step, no toast.
    velmora::waitFor(page.sendOtp("login"));
    QVERIFY(page.codeSent());
    QVERIFY(page.countdown() > 0 && page.countdown() <= 120);
    QVERIFY(AccountFixture::toasts().isEmpty());
    page.setCode("0000");
    velmora::waitFor(page.verifyLogin());
    QVERIFY(!session->isLoggedIn());
}

void TestAccountDemo::checkoutMarksTheUserSubscribed()
{
    QVERIFY(velmora::waitFor(session->signIn(demo::demoToken)));
    VipPageState page(session.get(), nullptr);
    QTRY_VERIFY(!page.loading());
    QCOMPARE(page.plans()->count(), 4);
    const int purchasesBefore = page.purchases()->count();
    CheckoutState checkout(session.get(), nullptr);
    checkout.setPlan(page.planAt(0));
    checkout.setCode("demo20");
    velmora::waitFor(checkout.applyCode());
    QCOMPARE(checkout.amountText(), "120,000 تومان");
    velmora::waitFor(checkout.pay());
    QVERIFY(checkout.paymentOpened());
    QCOMPARE(opened.size(), 1);
    QVERIFY(opened.first().startsWith(service->url("/pay/")));

    // The user pays on the page in the browser (which sends its own
    // headers) and comes back.
    service->setCheckClientHeaders(false);
    QNetworkAccessManager nam;
    QNetworkRequest request{QUrl(opened.first())};
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    std::unique_ptr<QNetworkReply> reply(nam.post(request, QByteArray()));
    QTRY_VERIFY(reply->isFinished());
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    service->setCheckClientHeaders(true);
    const QString before = page.headerLine();
    checkout.windowFocused();
    QTRY_VERIFY(page.headerLine() != before);
    QVERIFY(page.headerLine().startsWith(QStringLiteral("اشتراک شما فعال است (تا ")));
    velmora::waitFor(checkout.checkResult());
    QCOMPARE(AccountFixture::lastToast(), QStringLiteral("اشتراک شما فعال است"));
    page.retry();
    QTRY_COMPARE(page.purchases()->count(), purchasesBefore + 1);
}

QTEST_GUILESS_MAIN(TestAccountDemo)
#include "tst_accountdemo.moc"
