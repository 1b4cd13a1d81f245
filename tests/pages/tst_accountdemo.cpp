// The sign-in roads and a checkout against the demo service's account routes.

#include "core/base/appinfo.h"
#include "core/net/request.h"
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

// Runs page states and a Session over HTTP against the demo's routes, which init() installs on a
// new FakeService for each test. The session starts signed out, so a test signs in by itself
// before it reads or changes the user's data through ask().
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
    void accountCountsFollowTheDemosOwnItems();
    void watchListMarkFollowsTheToggle();
    void shelfSeeAllListsTheShelfsTitles_data();
    void shelfSeeAllListsTheShelfsTitles();

private:
    // A signed-in request to a route key of the demo; query items go on the URL.
    Json ask(const QString &key, Json body = Json::object(), const QueryItems &query = {});

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<FakeService> service;
    std::unique_ptr<Session> session;
    // URLs passed to the shellOpen hook since the last init(); the checkout test reads the payment
    // page's address from here.
    QStringList opened;
};

void TestAccountDemo::initTestCase()
{
    AccountFixture::initOnce();
    // The hooks report no commands and no files, and the opener just records the URL and answers
    // true, so a payment page counts as opened without a browser starting. They are set once for
    // the whole run; the lambda may hold this because the test object outlives its tests.
    externalSystem().registeredCommands = [] { return QStringList(); };
    externalSystem().fileExists = [](const QString &) { return false; };
    externalSystem().shellOpen = [this](const QString &url) {
        opened << url;
        return true;
    };
}

// The order matters: the directory must exist before the storage is opened in it, and the service
// must listen before url() is used to build the routes and the session's route table.
void TestAccountDemo::init()
{
    dir = std::make_unique<QTemporaryDir>();
    storage = velmora::waitFor(Storage::open(dir->path()));
    service = std::make_unique<FakeService>();
    QVERIFY(service->listen());
    service->setSigningKey(velmora::testing::testKey);
    demo::installRoutes(*service, service->url());
    BootResult boot;
    // The session gets an address for every demo route but user-status. ask() builds its addresses
    // with demo::routeUrl() and does not depend on this table.
    for (const QString &key : demo::routeKeys())
        if (key != u"user-status")
            boot.settings.appRouts.insert(key, demo::routeUrl(service->url(), key));
    // The token and the toasts live outside this object, so what an earlier test left in them is
    // emptied here.
    authToken.clear();
    session = std::make_unique<Session>(std::move(boot));
    toast().clear();
    opened.clear();
}

void TestAccountDemo::cleanup()
{
    // A problem noted by the service fails the test even if its own checks passed; the message
    // shows one problem per line.
    QVERIFY2(service->problems().isEmpty(), qPrintable(service->problems().join('\n')));
    // The session is destroyed first, while the service it talks to and the storage still exist.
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
    // The password field still holds "demo" after the sign-out, so just the name changes: the same
    // account is reached by its phone number.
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
    // Selecting the open tab again returns to the phone step. Without this codeSent() would still
    // be true from the first request and the check after the second would prove nothing.
    page.switchMode(AuthPageState::Otp);
    // A second request while the code is valid: back to the code step, no toast.
    velmora::waitFor(page.sendOtp("login"));
    QVERIFY(page.codeSent());
    QVERIFY(page.countdown() > 0 && page.countdown() <= 120);
    QVERIFY(AccountFixture::toasts().isEmpty());
    // Four digits, so the code is long enough to be sent and it is the service that refuses it.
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
    // Taken before paying, because the demo may already list purchases; the last check expects
    // exactly one more.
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
    // The reply is declared after the manager and so is destroyed before it, which matters because
    // the manager is the reply's parent and would otherwise delete it a second time.
    QNetworkAccessManager nam;
    QNetworkRequest request{QUrl(opened.first())};
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    std::unique_ptr<QNetworkReply> reply(nam.post(request, QByteArray()));
    QTRY_VERIFY(reply->isFinished());
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    // Back on before the app's own requests resume, so their headers are checked again.
    service->setCheckClientHeaders(true);
    const QString before = page.headerLine();
    // Stands for the user's return to the app window. The VIP page is not told directly; it shares
    // the session with the checkout, and its header line changes once the subscription is known.
    checkout.windowFocused();
    QTRY_VERIFY(page.headerLine() != before);
    QVERIFY(page.headerLine().startsWith(QStringLiteral("اشتراک شما فعال است (تا ")));
    velmora::waitFor(checkout.checkResult());
    QCOMPARE(AccountFixture::lastToast(), QStringLiteral("اشتراک شما فعال است"));
    page.retry();
    QTRY_COMPARE(page.purchases()->count(), purchasesBefore + 1);
}

// Posts to the demo and waits for the answer, so calls run strictly one after another. Reads are
// posts too, with an empty object as the body.
Json TestAccountDemo::ask(const QString &key, Json body, const QueryItems &query)
{
    PostOptions options;
    options.body = std::move(body);
    return velmora::waitFor(post(withQuery(demo::routeUrl(service->url(), key), query), std::move(options)));
}

// The dashboard's counts are the demo's own tickets, requests, saved titles
// and comments, also after the user adds to them.
void TestAccountDemo::accountCountsFollowTheDemosOwnItems()
{
    QVERIFY(velmora::waitFor(session->signIn(demo::demoToken)));
    const auto counts = [this] {
        const Json user = ask("userinfo");
        // An absent count reads as -1 here and as -2 in the watch list check below, so two absent
        // values cannot pass as equal.
        return QList<qint64>{user.value("favorite_count", qint64(-1)), user.value("tickets_count", qint64(-1)),
                             user.value("requests_count", qint64(-1)), user.value("comments_count", qint64(-1))};
    };
    const QList<qint64> before = counts();
    QCOMPARE(before[0], ask("user-watchlist").value("found_posts", qint64(-2)));
    QCOMPARE(before[1], qint64(ask("user-tickets")["items"].size()));
    QCOMPARE(before[2], qint64(ask("user-requests")["items"].size()));

    // The toggle may also remove the title if the demo's list already holds it. The answer tells
    // which happened: with 3 saved titles the new count must be 4 if added, 2 if removed.
    const bool added = ask("toggleto-watchlist", Json::object(), {{"PostId", "1002"}}).value("inWatchList", false);
    // The ticket form travels as one form-encoded string inside the JSON body, hence the
    // percent-encoded text.
    ask("user-send-ticket",
        Json{{"data_form", "title=%D8%B3%D9%84%D8%A7%D9%85&department=1&content=%D9%BE%DB%8C%D8%A7%D9%85"}});
    ask("user-send-request", Json{{"title", "فیلم"}, {"type", "movie"}});
    ask("send-comment", Json{{"postID", 1002}, {"content", "نظر"}});
    const QList<qint64> after = counts();
    QCOMPARE(after[0], before[0] + (added ? 1 : -1));
    QCOMPARE(after[1], before[1] + 1);
    QCOMPARE(after[2], before[2] + 1);
    QCOMPARE(after[3], before[3] + 1);
}

// The title page's saved mark reads the list that the toggle changes.
void TestAccountDemo::watchListMarkFollowsTheToggle()
{
    QVERIFY(velmora::waitFor(session->signIn(demo::demoToken)));
    const auto marked = [this] {
        return ask("post-single", Json::object(), {{"id", "1004"}})["posts"][0].value("inWatchList", false);
    };
    // The starting state is read, not assumed, so the test holds whether or not the title is
    // already saved. The second toggle must bring that state back.
    const bool before = marked();
    const bool added = ask("toggleto-watchlist", Json::object(), {{"PostId", "1004"}}).value("inWatchList", false);
    QCOMPARE(added, !before);
    QCOMPARE(marked(), added);
    ask("toggleto-watchlist", Json::object(), {{"PostId", "1004"}});
    QCOMPARE(marked(), before);
}

// Each row names a term by taxonomy and id; the same pair is sent to the shelf route and to the
// browse route.
void TestAccountDemo::shelfSeeAllListsTheShelfsTitles_data()
{
    QTest::addColumn<QString>("tax");
    QTest::addColumn<QString>("id");
    QTest::newRow("films") << "category"
                           << "27";
    QTest::newRow("series") << "category"
                            << "28";
    QTest::newRow("a genre") << "genre"
                             << "11";
}

// "See all" of a home shelf opens the browse page of the shelf's term, which
// lists the titles the shelf shows first.
void TestAccountDemo::shelfSeeAllListsTheShelfsTitles()
{
    QFETCH(QString, tax);
    QFETCH(QString, id);
    const Json shelf = ask("home-posts", Json::object(), {{"tax", tax}, {"id", id}, {"per_page", "12"}});
    const Json all = ask("posts-list", Json::object(), {{"tax", tax}, {"id", id}, {"page", "1"}});
    // An empty shelf would let the loop below pass without comparing anything.
    QVERIFY(!shelf["posts"].empty());
    QVERIFY(all.value("found_posts", 0) >= int(shelf["posts"].size()));
    // Compares position by position, so the order must match as well: the shelf has to be the
    // beginning of the browse page's first page.
    for (size_t i = 0; i < shelf["posts"].size(); ++i)
        QCOMPARE(all["posts"][i].value("ID", 0), shelf["posts"][i].value("ID", 0));
}

// Starts a QCoreApplication, which gives the network code an event loop without needing a display.
// The moc file is included because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestAccountDemo)
#include "tst_accountdemo.moc"
