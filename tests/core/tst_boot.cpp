/*
 * Drives the application's boot against a fake HTTP service on this machine and checks where it
 * connects, what it remembers, when it refuses to start and whether the stored user stays signed
 * in. Before each data row, init builds a fresh directory, storage and service and resets the
 * process-wide values that boot reads or writes, such as apiBase's remembered pair, authToken and
 * appVersion. A test then adds routes, runs boot or bootFailure, and inspects the result, the
 * storage, the log and the requests received. The tests share those globals, so a value changed
 * outside init's reach must be put back by the test itself.
 */
#include "core/base/appinfo.h"
#include "core/base/applog.h"
#include "core/base/tasks.h"
#include "core/boot/boot.h"
#include "core/net/request.h"
#include "core/store/storage.h"

#include "support/fakeplatform.h"
#include "support/fakeservice.h"
#include "support/testutil.h"

#include <velmora/settings.h>

#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using velmora::testing::FakeRequest;
using velmora::testing::FakeResponse;
using velmora::testing::FakeService;
using namespace std::chrono_literals;

namespace {

using velmora::testing::testKey;
// Appended to whichever base the boot settles on, so a request here or under "/site" shows which
// base was used.
const char *settingsPath = "/wp-json/wp/v2/app-setting";

// Names the kind of answer instead of holding its JSON, because the answers contain addresses of a
// service that does not exist yet when the rows are built.
enum class DirectoryAnswer { Good, Empty, HalfPair, Object, ServerError, Stalled, InsecurePair };

} // namespace

// QFETCH passes the value through QVariant, which needs the type declared. The macro specialises a
// Qt template, so it has to stand outside any namespace.
Q_DECLARE_METATYPE(DirectoryAnswer)

class TestBoot : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls these slots by name: initTestCase once, init and cleanup around each data row.
    // A _data slot fills its table before init has run, so it must not touch service, dir or
    // storage.
    void initTestCase();
    void init();
    void cleanup();

    void directory_data();
    void directory();
    void acceptableAddresses_data();
    void acceptableAddresses();
    void settingsFailures_data();
    void settingsFailures();
    void unreachableService();
    void gates_data();
    void gates();
    void optionalUpdateOffer_data();
    void optionalUpdateOffer();
    void storedUser_data();
    void storedUser();
    void plainTokenIsRewrittenProtected();
    void builtInServiceOnAnotherPort();

private:
    // Needs a listening service, since the routes it returns are absolute addresses on it.
    Json settingsJson() const;
    void storePair(const QString &apiUrl, const QString &directory);
    BootResult boot();
    std::exception_ptr bootFailure();
    QString log() const;

    // Created first in init and removed last in cleanup, because the storage and the log are
    // opened on its path.
    std::unique_ptr<QTemporaryDir> dir;
    // Replaced for each row, so routes and request counts never carry over from one row to the
    // next.
    std::unique_ptr<FakeService> service;
};

// moc does not read raw string literals; it need not see the test bodies.
#ifndef Q_MOC_RUN

void TestBoot::initTestCase()
{
    setSigningKey(testKey);
}

void TestBoot::init()
{
    // Far beyond a loaded machine's slowest answer; the stalled directory
    // sets a short one.
    BootTiming::directoryTimeout = 60s;
    dir = std::make_unique<QTemporaryDir>();
    AppLog::init(dir->path());
    // The storage is a global that the boot code also uses; the tests write to it before a boot
    // and read it afterwards.
    storage = velmora::waitFor(Storage::open(dir->path(), this));
    service = std::make_unique<FakeService>();
    QVERIFY(service->listen());
    service->setSigningKey(testKey);
    authToken.clear();
    // The gate and update rows are chosen around this number: 1.5.0 passes as a minimum, 1.10.0
    // does not, and 1.6 counts as newer.
    appVersion = "1.5.0";
    platform::setSecretProtector(nullptr);
    // With this pair remembered, a boot starts at the fake service and not at the built-in
    // addresses.
    storePair(service->url(), service->url("/api"));
    // An empty list leaves the remembered pair in force, so a test that does not care about the
    // directory gets its settings from service->url().
    service->routeJson("/api", Json::array());
}

void TestBoot::cleanup()
{
    // Complaints the fake service gathered during the row fail it here, even if the test's own
    // checks passed. They must be read before the service is destroyed.
    QVERIFY2(service->problems().isEmpty(), qPrintable(service->problems().join('\n')));
    service.reset();
    // Deleted by hand because its parent is the test object, which outlives the row; the next init
    // opens another storage on another directory.
    delete storage.data();
    AppLog::reset();
    dir.reset();
}

// The smallest answer that these tests boot with: a name, the platform whose gates apply, and the
// two routes. Tests change a copy of it to build their cases. The key "appRouts" is spelled as the
// boot expects it.
Json TestBoot::settingsJson() const
{
    return Json{{"appName", "Velmora"},
                {"platform", "windows"},
                {"appRouts",
                 Json{{"userinfo", service->url("/wp-json/v1/userinfo").toStdString()},
                      {"app-setting", service->url(settingsPath).toStdString()}}}};
}

void TestBoot::storePair(const QString &apiUrl, const QString &directory)
{
    storage->set("apiService", Json{{"apiUrl", apiUrl.toStdString()}, {"apiServiceUrl", directory.toStdString()}});
}

// Waits until the boot has finished. A failed boot throws out of here, which is what bootFailure
// relies on.
BootResult TestBoot::boot()
{
    return velmora::waitFor(bootstrap());
}

// Returns the exception a boot ended with, or a null pointer if it succeeded. Holding it as a
// pointer lets the caller first test whether there was a failure and then rethrow it to check its
// type and fields.
std::exception_ptr TestBoot::bootFailure()
{
    try {
        boot();
    } catch (...) {
        return std::current_exception();
    }
    return {};
}

// Reads the file anew on each call, so text written by the latest boot is included. A file that
// cannot be opened reads as empty.
QString TestBoot::log() const
{
    QFile file(AppLog::filePath());
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// "moved" means the boot adopts and stores the new pair; "logged" means the directory request
// counts as failed. An empty list or an unusable pair is passed over without a log line, while a
// wrong shape, an error status or a timeout is logged. In every row the boot itself succeeds.
void TestBoot::directory_data()
{
    QTest::addColumn<DirectoryAnswer>("answer");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<bool>("logged");
    QTest::newRow("good pair") << DirectoryAnswer::Good << true << false;
    QTest::newRow("empty list") << DirectoryAnswer::Empty << false << false;
    QTest::newRow("empty directory address") << DirectoryAnswer::HalfPair << false << false;
    QTest::newRow("object, not a list") << DirectoryAnswer::Object << false << true;
    QTest::newRow("500") << DirectoryAnswer::ServerError << false << true;
    QTest::newRow("stalled") << DirectoryAnswer::Stalled << false << true;
    QTest::newRow("plain http elsewhere") << DirectoryAnswer::InsecurePair << false << false;
}

void TestBoot::directory()
{
    QFETCH(DirectoryAnswer, answer);
    QFETCH(bool, moved);
    QFETCH(bool, logged);
    const QString movedBase = service->url("/site");
    const QString movedDirectory = service->url("/api2");
    switch (answer) {
    // Two entries, of which the first is taken. The second has no directory address and must have
    // no effect.
    case DirectoryAnswer::Good:
        service->routeJson(
            "/api",
            Json::array({Json{{"apiUrl", movedBase.toStdString()}, {"apiServiceUrl", movedDirectory.toStdString()}},
                         Json{{"apiUrl", "ignored"}}}));
        break;
    case DirectoryAnswer::Empty: service->routeJson("/api", Json::array()); break;
    // The base alone would be usable, but a pair is adopted whole or not at all.
    case DirectoryAnswer::HalfPair:
        service->routeJson("/api", Json::array({Json{{"apiUrl", movedBase.toStdString()}, {"apiServiceUrl", ""}}}));
        break;
    case DirectoryAnswer::Object:
        service->routeJson("/api",
                           Json{{"apiUrl", movedBase.toStdString()}, {"apiServiceUrl", movedDirectory.toStdString()}});
        break;
    case DirectoryAnswer::ServerError: service->routeJson("/api", Json{{"message", "down"}}, 500); break;
    case DirectoryAnswer::Stalled:
        // Short enough to keep the row quick; the next init puts the long limit back.
        BootTiming::directoryTimeout = 300ms;
        service->route("/api", [](const FakeRequest &) {
            FakeResponse r;
            r.stallHead = true;
            return r;
        });
        break;
    case DirectoryAnswer::InsecurePair:
        service->routeJson(
            "/api",
            Json::array({Json{{"apiUrl", "http://mirror.example"}, {"apiServiceUrl", "http://mirror.example/api"}}}));
        break;
    }
    // Settings are served under both bases, so a boot that picks the wrong one still succeeds and
    // is caught by the request counts below.
    service->routeJson(settingsPath, settingsJson());
    service->routeJson(QString("/site") + settingsPath, settingsJson());
    const Json storedBefore = storage->getValue("apiService");

    const BootResult result = boot();
    QCOMPARE(result.settings.appName, QStringLiteral("Velmora"));
    QCOMPARE(apiBase, moved ? movedBase : service->url());
    QCOMPARE(service->requestCount(QString("/site") + settingsPath), moved ? 1 : 0);
    QCOMPARE(service->requestCount(settingsPath), moved ? 0 : 1);
    const Json storedAfter = storage->getValue("apiService");
    if (moved)
        QVERIFY2(storedAfter
                     == (Json{{"apiUrl", movedBase.toStdString()}, {"apiServiceUrl", movedDirectory.toStdString()}}),
                 storedAfter.dump().c_str());
    else
        QVERIFY2(storedAfter == storedBefore, storedAfter.dump().c_str());
    QCOMPARE(log().contains("api service failed: "), logged);
    // The directory is asked without the token.
    QVERIFY(service->lastRequest("/api")->header("Authorization").isEmpty());
}

void TestBoot::acceptableAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("acceptable");
    QTest::newRow("https") << "https://api.example.com" << true;
    QTest::newRow("loopback v4") << "http://127.0.0.1:8618" << true;
    QTest::newRow("loopback range") << "http://127.1.2.3" << true;
    QTest::newRow("localhost") << "http://LocalHost:80/x" << true;
    QTest::newRow("loopback v6") << "http://[::1]:8618" << true;
    QTest::newRow("plain http") << "http://api.example.com" << false;
    QTest::newRow("private address") << "http://192.168.1.1" << false;
    QTest::newRow("other scheme") << "ftp://api.example.com" << false;
    QTest::newRow("no host") << "https:///x" << false;
    QTest::newRow("not a url") << "api.example.com" << false;
}

void TestBoot::acceptableAddresses()
{
    QFETCH(QString, url);
    QFETCH(bool, acceptable);
    QCOMPARE(isAcceptableServiceAddress(url), acceptable);
}

// A 403 is the one status here that tells the user the version was refused; the rest give the
// connection text. The last two rows are well-formed answers without a name or a usable route, so
// the boot fails but logs no failed request.
void TestBoot::settingsFailures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body"); // JSON, or HTML for a status other than 200
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("logged");
    QTest::newRow("403") << 403 << QByteArray(R"({"code":"too_old","message":"no"})") << versionRefusedText << true;
    QTest::newRow("500 with html") << 500 << QByteArray("<html><body>Internal error</body></html>") << connectionText
                                   << true;
    QTest::newRow("not json") << 200 << QByteArray("<html>maintenance</html>") << connectionText << true;
    QTest::newRow("no app name") << 200 << QByteArray(R"({"appName":"","appRouts":{"a":"http://h/a"}})")
                                 << connectionText << false;
    QTest::newRow("routes all null or false")
        << 200 << QByteArray(R"({"appName":"V","appRouts":{"a":null,"b":false}})") << connectionText << false;
}

void TestBoot::settingsFailures()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QFETCH(bool, logged);
    service->route(settingsPath, [=](const FakeRequest &) {
        // The first character decides the content type, so a JSON body in a new row must begin
        // with a brace.
        if (body.startsWith('{'))
            return FakeResponse::json(Json::parse(body.toStdString()), status);
        return FakeResponse::html(body, status);
    });
    const std::exception_ptr failure = bootFailure();
    QVERIFY(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const BootError &e) {
        QCOMPARE(e.message(), message);
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    QCOMPARE(log().contains("app-setting failed: "), logged);
    QVERIFY(service->lastRequest(settingsPath)->header("Authorization").isEmpty());
}

void TestBoot::unreachableService()
{
    // Nothing listens at the remembered base, and the directory is gone too.
    QTcpServer gone;
    // Listening briefly obtains a port number from the system; after close, connections to it are
    // refused at once instead of waiting for the 60 s limit.
    QVERIFY(gone.listen(QHostAddress::LocalHost));
    const QString dead = QStringLiteral("http://127.0.0.1:%1").arg(gone.serverPort());
    gone.close();
    storePair(dead, dead + "/api");
    const std::exception_ptr failure = bootFailure();
    try {
        std::rethrow_exception(failure);
    } catch (const BootError &e) {
        QCOMPARE(e.message(), connectionText);
    }
    QVERIFY(log().contains("api service failed: "));
    QVERIFY(log().contains("app-setting failed: "));
}

// Each row's "extra" is laid over the normal settings. The string "1" counts as true for tempDown.
// Versions compare number by number: against 1.5.0, a minimum of 1.10.0 blocks because 10 > 5,
// though as text it would sort lower. Settings for another platform, or with a null one, block
// nothing.
void TestBoot::gates_data()
{
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<bool>("blocked");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("endpoint"); // "-" absent
    QTest::newRow("temp down") << QByteArray(R"({"tempDown":true,"tempMessageUrl":"https://site/news"})") << true
                               << blockedTitleText << "https://site/news"
                               << "-";
    QTest::newRow("temp down with texts")
        << QByteArray(R"({"tempDown":"1","tmpDownMessageTitle":"تعمیرات","tmpDownMessageContent":"بعدا"})") << true
        << "تعمیرات"
        << ""
        << "-";
    QTest::newRow("too old") << QByteArray(R"({"minVersion":"1.10.0"})") << true << blockedTitleText << ""
                             << "derived";
    QTest::newRow("new enough") << QByteArray(R"({"minVersion":"1.5.0"})") << false << ""
                                << ""
                                << "";
    QTest::newRow("other platform") << QByteArray(R"({"platform":"android","tempDown":true,"minVersion":"9"})") << false
                                    << ""
                                    << ""
                                    << "";
    QTest::newRow("no platform") << QByteArray(R"({"platform":null,"tempDown":true})") << false << ""
                                 << ""
                                 << "";
}

void TestBoot::gates()
{
    QFETCH(QByteArray, extra);
    QFETCH(bool, blocked);
    QFETCH(QString, title);
    QFETCH(QString, url);
    QFETCH(QString, endpoint);
    Json settings = settingsJson();
    // Replaces whole top-level keys, so "platform" can be overridden while the name and the routes
    // stay.
    settings.update(Json::parse(extra.toStdString()));
    service->routeJson(settingsPath, settings);
    const std::exception_ptr failure = bootFailure();
    QCOMPARE(bool(failure), blocked);
    if (!failure)
        return;
    try {
        std::rethrow_exception(failure);
    } catch (const BlockedError &e) {
        QCOMPARE(e.title(), title);
        QVERIFY(!e.message().isEmpty());
        QCOMPARE(e.url().value_or(QString()), url);
        // Being temporarily down offers no update endpoint; being too old does, next to
        // app-setting on the same service. That address depends on the service's port, so the row
        // only holds a marker.
        if (endpoint == "-")
            QVERIFY(!e.updateEndpoint());
        else
            QCOMPARE(e.updateEndpoint(), service->url("/wp-json/wp/v2/windows-update"));
    }
}

// An offer needs the switch on, a newer version, an address and the matching platform; each later
// row breaks one of these. "1.5" equals the running 1.5.0, so a missing last part counts as zero,
// and the string "0" counts as off.
void TestBoot::optionalUpdateOffer_data()
{
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<bool>("offered");
    QTest::newRow("newer") << QByteArray(
        R"({"optionalUpdate":true,"optionalUpdateVersion":"1.6","optionalUpdateUrl":"https://site/dl","optionalUpdateTitle":"نسخه تازه"})")
                           << true;
    QTest::newRow("same version") << QByteArray(
        R"({"optionalUpdate":true,"optionalUpdateVersion":"1.5","optionalUpdateUrl":"https://site/dl"})")
                                  << false;
    QTest::newRow("switched off") << QByteArray(
        R"({"optionalUpdate":"0","optionalUpdateVersion":"1.6","optionalUpdateUrl":"https://site/dl"})")
                                  << false;
    QTest::newRow("no url") << QByteArray(
        R"({"optionalUpdate":true,"optionalUpdateVersion":"1.6","optionalUpdateUrl":""})")
                            << false;
    QTest::newRow("other platform") << QByteArray(
        R"({"platform":"ios","optionalUpdate":true,"optionalUpdateVersion":"1.6","optionalUpdateUrl":"https://site/dl"})")
                                    << false;
}

void TestBoot::optionalUpdateOffer()
{
    QFETCH(QByteArray, extra);
    QFETCH(bool, offered);
    Json settings = settingsJson();
    settings.update(Json::parse(extra.toStdString()));
    service->routeJson(settingsPath, settings);
    const BootResult result = boot();
    // The offer is worked out from the settings after a successful boot, so unlike the gates it
    // never stops the start.
    const auto update = optionalUpdate(result.settings);
    QCOMPARE(bool(update), offered);
    if (update) {
        QCOMPARE(update->version, QStringLiteral("1.6"));
        QCOMPARE(update->url, QStringLiteral("https://site/dl"));
        QCOMPARE(update->title.value_or(QString()), QStringLiteral("نسخه تازه"));
        QVERIFY(!update->content);
    }
}

// Any outcome other than a confirmed login signs the user out, including a server error and
// settings without a userinfo route.
void TestBoot::storedUser_data()
{
    QTest::addColumn<QString>("answer"); // "user", "guest", "500", "no route"
    QTest::addColumn<bool>("signedIn");
    QTest::newRow("accepted") << "user" << true;
    QTest::newRow("not logged in") << "guest" << false;
    QTest::newRow("request failed") << "500" << false;
    QTest::newRow("no userinfo route") << "no route" << false;
}

void TestBoot::storedUser()
{
    QFETCH(QString, answer);
    QFETCH(bool, signedIn);
    Json settings = settingsJson();
    if (answer == "no route")
        settings["appRouts"].erase("userinfo");
    service->routeJson(settingsPath, settings);
    service->route("/wp-json/v1/userinfo", [answer](const FakeRequest &r) {
        // Makes the "user" row fail unless the boot sends the stored token with this request.
        if (r.header("Authorization") != "Bearer tok-1")
            return FakeResponse::json(Json{{"message", "no token"}}, 401);
        if (answer == "500")
            return FakeResponse::html("<b>fatal</b>", 500);
        return FakeResponse::json(Json{{"isLogin", answer == "user"}, {"display_name", "مریم"}});
    });
    storage->set("userToken", "tok-1");
    const BootResult result = boot();
    // The returned token, the global one and the stored one must agree: all "tok-1" after a login,
    // and otherwise empty, with the storage key removed.
    QCOMPARE(result.token, signedIn ? QStringLiteral("tok-1") : QString());
    QCOMPARE(bool(result.user), signedIn);
    QCOMPARE(authToken, result.token);
    QCOMPARE(storage->hasKey("userToken"), signedIn);
    if (answer != "no route") {
        const FakeRequest *r = service->lastRequest("/wp-json/v1/userinfo");
        QVERIFY(r);
        // The request carries an empty JSON object as its body, not an empty body.
        QVERIFY(r->json() == Json::object());
    }
}

// A token stored before protection was in use still signs the user in, and the boot then replaces
// it in storage with its protected form, here "sealed:plain-1".
void TestBoot::plainTokenIsRewrittenProtected()
{
    platform::setSecretProtector(std::make_unique<velmora::testing::FakeSecretProtector>());
    service->routeJson(settingsPath, settingsJson());
    service->route("/wp-json/v1/userinfo", [](const FakeRequest &r) {
        return FakeResponse::json(Json{{"isLogin", r.header("Authorization") == "Bearer plain-1"}});
    });
    storage->set("userToken", "plain-1");
    const BootResult result = boot();
    QCOMPARE(result.token, QStringLiteral("plain-1"));
    QCOMPARE(storage->getString("userToken"), QStringLiteral("sealed:plain-1"));

    // A protected value that cannot be recovered signs the user out.
    storage->set("userToken", "sealed:damaged");
    // init does not run between the two boots, so the first one's token is cleared here to keep it
    // from influencing the second.
    authToken.clear();
    const BootResult again = boot();
    QVERIFY(again.token.isEmpty());
    QVERIFY(!storage->hasKey("userToken"));
    platform::setSecretProtector(nullptr);
}

void TestBoot::builtInServiceOnAnotherPort()
{
    // Nothing remembered: the boot starts from the built-in addresses, which
    // a start option moved to the port of a demo service of its own.
    storage->remove("apiService");
    // Both addresses are read before the move, so the end of the test can prove that they were
    // restored.
    const QString directory = builtInDirectory();
    const QString base = builtInBase();
    QCOMPARE(directory, QString::fromUtf8(settings::apiDirectory));
    const quint16 port = quint16(QUrl(service->url()).port());
    // Port 0 names no real port and is refused; the check after the next move shows the usual path
    // still works.
    QVERIFY(!moveBuiltInServiceToPort(0));
    QVERIFY(moveBuiltInServiceToPort(port));
    QCOMPARE(builtInDirectory(), service->url("/api"));
    QCOMPARE(builtInBase(), service->url());
    service->routeJson(settingsPath, settingsJson());
    const BootResult result = boot();
    QCOMPARE(result.settings.appName, QStringLiteral("Velmora"));
    QCOMPARE(service->requestCount("/api"), 1);
    QCOMPARE(apiBase, service->url());
    // The move lasts for the whole process and init does not undo it, so the test returns to the
    // demo port itself.
    QVERIFY(moveBuiltInServiceToPort(quint16(settings::demoPort)));
    QCOMPARE(builtInDirectory(), directory);
    QCOMPARE(builtInBase(), base);
}

#endif // Q_MOC_RUN

// Provides an event loop without a GUI, which the network code needs. The moc output is included
// below because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestBoot)
#include "tst_boot.moc"
