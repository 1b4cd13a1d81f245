/*
 * Sends real requests to a fake service on the local machine, and in one test to a small TLS
 * server, then checks what arrived there and which exception or value came back. Small helpers
 * turn the asynchronous calls into blocking ones and a failure into comparable text. Most tests
 * come as a table of rows and a body that runs once per row. The token, the clock offset, the
 * answer limits and the client's proxy are global, so they are set back around the tests; each row
 * gets a new fake service, whose own list of problems must be empty at the end.
 */
#include "core/base/appinfo.h"
#include "core/base/applog.h"
#include "core/base/errors.h"
#include "core/base/tasks.h"
#include "core/net/request.h"

#include "support/fakeservice.h"
#include "support/metatypes.h"
#include "support/testutil.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QProcess>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using namespace velmora;
using velmora::testing::FakeRequest;
using velmora::testing::FakeResponse;
using velmora::testing::FakeService;
using namespace std::chrono_literals;

namespace {

using velmora::testing::testKey;

// Blocks until the request has ended. Its failure comes out here as the original exception, which
// the helpers below rely on.
Json runPost(const QString &url, PostOptions options = {})
{
    return velmora::waitFor(post(url, std::move(options)));
}

// The failure a request ends with, as the exception's text; empty on success.
template <class E = std::exception>
QString failureOf(const QString &url, PostOptions options = {})
{
    try {
        runPost(url, std::move(options));
    } catch (const E &e) {
        return QString::fromStdString(e.what());
    } catch (const std::exception &e) {
        // Marks a failure of another type, so that it cannot pass for the expected one merely
        // because the texts agree.
        return QStringLiteral("wrong kind: ") + QString::fromStdString(e.what());
    }
    return {};
}

// Keeps the exception itself, as errorMessage chooses its text by the kind of error. The pointer
// is null when the request succeeds.
std::exception_ptr errorOf(const QString &url, PostOptions options = {})
{
    try {
        runPost(url, std::move(options));
    } catch (...) {
        return std::current_exception();
    }
    return {};
}

// Works out the signature apart from the code under test: HMAC-SHA256 over the four parts joined
// by bars, such as "windows|/v1/x|" followed by time and nonce, as lower-case hex. The route goes
// in decoded, as UTF-8.
QString expectedSignature(const QString &platform, const QString &route, const QString &t, const QString &n)
{
    return QString::fromLatin1(QMessageAuthenticationCode::hash((platform + '|' + route + '|' + t + '|' + n).toUtf8(),
                                                                testKey, QCryptographicHash::Sha256)
                                   .toHex());
}

// Keeps the order and the repeated keys, which a lookup by key would hide.
QList<QPair<QString, QString>> queryOf(const QString &url)
{
    QList<QPair<QString, QString>> out;
    for (const auto &[k, v] : QUrlQuery(QUrl(url)).queryItems(QUrl::FullyDecoded))
        out.append({k, v});
    return out;
}

// A TLS server on 127.0.0.1 answering each path with a ready answer (the
// head and body as one text); unknown paths get 404. Its certificate is made
// with openssl and trusted for the test's process.
class TlsService : public QSslServer
{
public:
    // Keyed by the path without its query. The value is written to the socket as it stands, so it
    // needs its own status line, length and blank line.
    std::map<QByteArray, QByteArray> answers;
    QList<QByteArray> heads; // every request's head, in order

    // Makes a key and a certificate in the given folder, trusts the certificate and starts
    // listening. Gives false when openssl is missing, fails or takes over 30 s, so callers have to
    // check the result.
    bool start(const QString &folder)
    {
        QProcess openssl;
        openssl.setWorkingDirectory(folder);
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                       "key.pem", "-out", "cert.pem", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                       "subjectAltName=IP:127.0.0.1"});
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
            return false;
        QFile certFile(folder + "/cert.pem"), keyFile(folder + "/key.pem");
        if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
            return false;
        const QSslCertificate cert(certFile.readAll());
        // The algorithm has to be named when a key is read, and it must match the elliptic curve
        // key asked for above.
        const QSslKey key(keyFile.readAll(), QSsl::Ec);
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.setLocalCertificate(cert);
        conf.setPrivateKey(key);
        // The server asks its clients for no certificate; this does not touch the client's check
        // of the server.
        conf.setPeerVerifyMode(QSslSocket::VerifyNone);
        setSslConfiguration(conf);
        // The client checks the server against the default configuration, so the new certificate
        // joins the system's list there. This has to happen before the first connection, and it
        // stays in force for the rest of the process.
        QSslConfiguration trust = QSslConfiguration::defaultConfiguration();
        trust.setCaCertificates(QSslConfiguration::systemCaCertificates() + QList<QSslCertificate>{cert});
        QSslConfiguration::setDefaultConfiguration(trust);
        connect(this, &QSslServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                // One buffer per connection, kept alive by the handler: a head may arrive in
                // several pieces and is only read once its blank line is there.
                auto buffer = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    const QByteArray head = buffer->left(end);
                    heads << head;
                    buffer->clear();
                    // The second word of the request line: "POST /landing?platform=windows
                    // HTTP/1.1" gives "/landing?platform=windows", and the next line cuts it to
                    // "/landing".
                    const QByteArray target = head.split(' ').value(1);
                    const QByteArray path = target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
                    const auto it = answers.find(path);
                    socket->write(it != answers.end() ? it->second
                                                      : QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n"
                                                                   "Connection: close\r\n\r\n"));
                    // Closes once the written bytes are out, so a connection serves one request
                    // and a redirect back to this server opens a new one.
                    socket->disconnectFromHost();
                });
            }
        });
        // The system picks the port, so url() gives a usable address only after this call.
        return listen(QHostAddress::LocalHost);
    }

    QString url(const QString &path) const
    {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(serverPort()).arg(path);
    }
};

} // namespace

class TestRequest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void signing_data();
    void signing();
    void queryRebuilding_data();
    void queryRebuilding();

    void headersAndToken();
    void bodies();
    void redirects_data();
    void redirects();
    void redirectLimit();
    void tokenStaysWithItsOrigin();
    void timeouts_data();
    void timeouts();
    void refusedSignatureIsResentOnce();
    void refusalWithoutServerTimeIsNotResent_data();
    void refusalWithoutServerTimeIsNotResent();
    void failedAnswers_data();
    void failedAnswers();
    void failuresBeforeAnyAnswer();
    void strictlyRefusedUrlsAreNeverSent_data();
    void strictlyRefusedUrlsAreNeverSent();
    void errorMessageFallbacks();
    void answersCutShortFail_data();
    void answersCutShortFail();
    void answerSizeLimit_data();
    void answerSizeLimit();
    void answersThatCannotBeUnpackedFail_data();
    void answersThatCannotBeUnpackedFail();
    void limitsReachedAfterTheAnswerFailed_data();
    void limitsReachedAfterTheAnswerFailed();
    void tokenOnlyOverHttpsOrLoopback_data();
    void tokenOnlyOverHttpsOrLoopback();
    void noDowngradeWithBodyOrToken_data();
    void noDowngradeWithBodyOrToken();

private:
    std::unique_ptr<FakeService> service;
};

void TestRequest::initTestCase()
{
    // The same key goes to the client here, to each fake service in init() and into
    // expectedSignature; if one differed, signatures would not match.
    setSigningKey(testKey);
}

void TestRequest::init()
{
    service = std::make_unique<FakeService>();
    QVERIFY(service->listen());
    service->setSigningKey(testKey);
    // Token and clock offset are globals of the request code. A test that signs in or meets a
    // skewed clock would otherwise change what the next one sends.
    authToken.clear();
    serverClockOffset = 0;
}

void TestRequest::cleanup()
{
    // Comes first because a failing check returns at once, and the shrunken limits would then stay
    // for the following tests.
    answerLimits = AnswerLimits{};
    // Lets a test fail for what the fake service objected to, even when the test's own checks all
    // passed.
    QVERIFY2(service->problems().isEmpty(), qPrintable(service->problems().join('\n')));
    service.reset();
}

// The signed route is the decoded path after "/wp-json", without trailing slashes. The platform is
// the one in the URL.
void TestRequest::signing_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("addPlatform");
    QTest::addColumn<QString>("route"); // empty: not signed
    QTest::addColumn<QString>("platform");
    QTest::newRow("trailing slash") << "http://h/wp-json/wp/v2/app-setting/" << true << "/wp/v2/app-setting"
                                    << "windows";
    QTest::newRow("several trailing slashes") << "http://h/wp-json/a//" << true << "/a"
                                              << "windows";
    // The percent escapes are decoded before signing, so the signature covers the Persian letters
    // and not their escaped form.
    QTest::newRow("persian route") << "http://h/wp-json/v1/%D9%81%DB%8C%D9%84%D9%85" << true << "/v1/فیلم"
                                   << "windows";
    // In a path a plus is a plain character; reading it as a blank, as in a form, would give
    // another signature.
    QTest::newRow("plus stays plus") << "http://h/wp-json/v1/a+b" << true << "/v1/a+b"
                                     << "windows";
    QTest::newRow("sub folder") << "https://h/site/wp-json/v1/x?a=1" << true << "/v1/x"
                                << "windows";
    // Without a platform in the URL the signature is made for "android", and an empty value counts
    // the same, as the next row shows.
    QTest::newRow("no platform key") << "http://h/wp-json/v1/x" << false << "/v1/x"
                                     << "android";
    QTest::newRow("empty platform key") << "http://h/wp-json/v1/x?platform=" << false << "/v1/x"
                                        << "android";
    QTest::newRow("other platform key") << "http://h/wp-json/v1/x?platform=ios" << false << "/v1/x"
                                        << "ios";
    QTest::newRow("outside the interface") << "http://h/feed/update" << true << ""
                                           << "windows";
    // The marker is looked for in the path alone, so a query that happens to contain it does not
    // get the URL signed.
    QTest::newRow("wp-json only in query") << "http://h/x?p=/wp-json/y" << true << ""
                                           << "windows";
}

void TestRequest::signing()
{
    QFETCH(QString, url);
    QFETCH(bool, addPlatform);
    QFETCH(QString, route);
    QFETCH(QString, platform);
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    // A made-up offset, to see that the timestamp is the local clock plus this number.
    serverClockOffset = 42;
    // The platform is added before signing because the signature covers it.
    const QString signedUrl = signUrl(addPlatform ? withPlatform(url) : url);
    const QUrlQuery query{QUrl(signedUrl)};
    if (addPlatform)
        QCOMPARE(query.queryItemValue("platform"), QStringLiteral("windows"));
    if (route.isEmpty()) {
        QVERIFY(!query.hasQueryItem("_t") && !query.hasQueryItem("_n") && !query.hasQueryItem("_s"));
        return;
    }
    const QString t = query.queryItemValue("_t"), n = query.queryItemValue("_n");
    // Leaves room for the second to change between the two clock readings: if it was 1000 before,
    // the timestamp may be 1042 or 1043.
    QVERIFY(t.toLongLong() >= before + 42 && t.toLongLong() <= before + 43);
    QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(n).hasMatch());
    QCOMPARE(query.queryItemValue("_s"), expectedSignature(platform, route, t, n));
    // The signature keys come last, in this order.
    const auto items = queryOf(signedUrl);
    QCOMPARE(items.at(items.size() - 3).first, QStringLiteral("_t"));
    QCOMPARE(items.at(items.size() - 2).first, QStringLiteral("_n"));
    QCOMPARE(items.last().first, QStringLiteral("_s"));
    // A fresh nonce every time.
    QVERIFY(QUrlQuery(QUrl(signUrl(url))).queryItemValue("_n") != n);
}

void TestRequest::queryRebuilding_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");
    QTest::newRow("added at the end") << "http://h/p?b=2&a=1"
                                      << "http://h/p?b=2&a=1&platform=windows";
    // The new value takes the place of the first key, and the later one is dropped.
    QTest::newRow("replaced in place") << "http://h/p?platform=android&x=1&platform=ios"
                                       << "http://h/p?platform=windows&x=1";
    // The query is decoded and written anew in form style: "%20" and "+" both end as "+", "*"
    // becomes "%2A", and "~" stays as it is.
    QTest::newRow("form encoding") << "http://h/p?q=a%20b+c&t=%D9%81~-._*"
                                   << "http://h/p?q=a+b+c&t=%D9%81~-._%2A&platform=windows";
    QTest::newRow("repeated keys kept") << "http://h/p?k=1&k=2"
                                        << "http://h/p?k=1&k=2&platform=windows";
    QTest::newRow("fragment kept") << "http://h/p?a=1#top"
                                   << "http://h/p?a=1&platform=windows#top";
    QTest::newRow("no query") << "http://h/p"
                              << "http://h/p?platform=windows";
    // A URL that cannot be parsed comes back untouched.
    QTest::newRow("unparseable") << "http://[::1/p"
                                 << "http://[::1/p";
}

void TestRequest::queryRebuilding()
{
    QFETCH(QString, url);
    QFETCH(QString, expected);
    QCOMPARE(withPlatform(url), expected);
    // Unlike withPlatform, this replaces the whole query: the old "q" is gone and only the given
    // pairs remain, in their order.
    QCOMPARE(withQuery("http://h/s?q=old", {{"q", "فیلم جدید"}, {"page", "2"}}),
             QStringLiteral("http://h/s?q=%D9%81%DB%8C%D9%84%D9%85+%D8%AC%D8%AF%DB%8C%D8%AF&page=2"));
}

void TestRequest::headersAndToken()
{
    service->routeJson("/wp-json/v1/me", {{"ok", true}});
    authToken = "secret-token";
    QVERIFY(runPost(service->url("/wp-json/v1/me"))["ok"] == true);
    const FakeRequest *r = service->lastRequest("/wp-json/v1/me");
    QVERIFY(r);
    QCOMPARE(r->method, QByteArray("POST"));
    QCOMPARE(r->header("user-agent"), ("VelmoraDesktop/" + appVersion).toUtf8());
    QCOMPARE(r->header("accept"), QByteArray("application/json"));
    QCOMPARE(r->header("authorization"), QByteArray("Bearer secret-token"));
    // The test never puts the platform in the URL, so post() itself must have added it.
    QCOMPARE(r->queryValue("platform"), QStringLiteral("windows"));

    PostOptions noAuth;
    // The token is still set at this point; the option alone keeps it out of the request.
    noAuth.auth = false;
    runPost(service->url("/wp-json/v1/me"), noAuth);
    QVERIFY(service->lastRequest("/wp-json/v1/me")->header("authorization").isEmpty());

    // With an empty token the header has to be missing altogether, not sent as a bare "Bearer".
    authToken.clear();
    runPost(service->url("/wp-json/v1/me"));
    QVERIFY(service->lastRequest("/wp-json/v1/me")->header("authorization").isEmpty());
}

void TestRequest::bodies()
{
    service->routeJson("/wp-json/v1/echo", Json::object());

    PostOptions json;
    // Two things could get lost in this value: the order of the keys, which is not alphabetical,
    // and the decimal of 5.0. The raw body is compared to catch both.
    json.body = Json{{"z", 1}, {"title", "سریال"}, {"n", 5.0}};
    runPost(service->url("/wp-json/v1/echo"), json);
    const FakeRequest *r = service->lastRequest("/wp-json/v1/echo");
    QCOMPARE(r->header("content-type"), QByteArray("application/json; charset=utf-8"));
    QCOMPARE(QString::fromUtf8(r->body), QStringLiteral(R"({"z":1,"title":"سریال","n":5.0})"));

    // Form fields are text only, so numbers and the boolean have to arrive in their JSON spelling,
    // without quotes around the strings.
    velmora::waitFor(postForm(service->url("/wp-json/v1/echo"),
                              Json{{"name", "علی رضایی"}, {"postId", 12}, {"rate", 4.5}, {"spoile", false}}));
    r = service->lastRequest("/wp-json/v1/echo");
    QVERIFY(r->header("content-type").startsWith("multipart/form-data; boundary="));
    const QList<QPair<QString, QString>> fields{
        {"name", "علی رضایی"}, {"postId", "12"}, {"rate", "4.5"}, {"spoile", "false"}};
    QCOMPARE(r->formFields(), fields);

    // A request without a body is still a POST, but it must not claim a content type.
    runPost(service->url("/wp-json/v1/echo"));
    r = service->lastRequest("/wp-json/v1/echo");
    QCOMPARE(r->method, QByteArray("POST"));
    QVERIFY(r->body.isEmpty());
    QVERIFY(r->header("content-type").isEmpty());
}

void TestRequest::redirects_data()
{
    QTest::addColumn<QList<int>>("statuses"); // the hops, in order
    QTest::addColumn<bool>("relative");
    QTest::addColumn<QByteArray>("finalMethod");
    // 301, 302 and 303 turn the POST into a GET, while 307 and 308 repeat the method they were
    // reached with.
    QTest::newRow("301") << QList<int>{301} << false << QByteArray("GET");
    QTest::newRow("302 relative") << QList<int>{302} << true << QByteArray("GET");
    QTest::newRow("303") << QList<int>{303} << false << QByteArray("GET");
    QTest::newRow("307") << QList<int>{307} << true << QByteArray("POST");
    QTest::newRow("308") << QList<int>{308} << false << QByteArray("POST");
    // The first hop has already made it a GET, and the 307 keeps that; the original POST does not
    // come back.
    QTest::newRow("302 then 307 stays GET") << QList<int>{302, 307} << true << QByteArray("GET");
    QTest::newRow("307 then 308 keeps POST") << QList<int>{307, 308} << false << QByteArray("POST");
    // Five is the most that is followed; redirectLimit covers the sixth.
    QTest::newRow("five hops") << QList<int>{301, 302, 307, 303, 308} << true << QByteArray("GET");
}

void TestRequest::redirects()
{
    QFETCH(QList<int>, statuses);
    QFETCH(bool, relative);
    QFETCH(QByteArray, finalMethod);
    // Builds the chain link by link. For 302 and 307 that is start to /hop1 with a 302, then /hop1
    // to /final with a 307.
    for (int i = 0; i < statuses.size(); ++i) {
        const QString next = i + 1 < statuses.size() ? QStringLiteral("/hop%1").arg(i + 1) : QStringLiteral("/final");
        const QByteArray location = relative ? next.toUtf8() : service->url(next).toUtf8();
        service->route(
            i == 0 ? QStringLiteral("/wp-json/v1/start") : QStringLiteral("/hop%1").arg(i),
            [status = statuses[i], location](const FakeRequest &) { return FakeResponse::redirect(status, location); });
    }
    service->routeJson("/final", {{"done", true}});

    PostOptions options;
    options.body = Json{{"a", 1}};
    QVERIFY(runPost(service->url("/wp-json/v1/start"), options)["done"] == true);
    const FakeRequest *final = service->lastRequest("/final");
    QVERIFY(final);
    QCOMPARE(final->method, finalMethod);
    // The body goes along exactly when the method is kept: a GET must arrive without it, a POST
    // with it.
    QCOMPARE(final->body.isEmpty(), finalMethod == "GET");
    // The target is requested as it was given: no platform key, no signature.
    QVERIFY(!final->hasQueryKey("platform") && !final->hasQueryKey("_s"));
    QCOMPARE(final->header("accept"), QByteArray("application/json"));
    // One request per redirect and one for the target, so five hops make six. More would mean that
    // something was sent twice.
    QCOMPARE(service->requests().size(), statuses.size() + 1);
}

void TestRequest::redirectLimit()
{
    // Six redirects in a row: the sixth answer is returned and fails.
    for (int i = 0; i < 7; ++i)
        service->route(QStringLiteral("/loop%1").arg(i), [i](const FakeRequest &) {
            // Each address leads to the next, so the chain does not end by itself within the
            // limit.
            return FakeResponse::redirect(302, QStringLiteral("/loop%1").arg(i + 1).toUtf8());
        });
    try {
        runPost(service->url("/loop0"));
        QFAIL("a sixth redirect must fail");
    } catch (const HttpError &e) {
        // The caller sees the redirect as a failed answer with its own status, and as it has no
        // message in its body the text is the plain status.
        QCOMPARE(e.statusCode(), 302);
        QCOMPARE(e.message(), QStringLiteral("HTTP 302"));
    }
    // The first request and five followed redirects, /loop0 to /loop5. The address named by the
    // sixth answer is never asked for.
    QCOMPARE(service->requests().size(), 6);
}

void TestRequest::tokenStaysWithItsOrigin()
{
    // A second service on the same host but on another port, which makes it another origin.
    FakeService other;
    QVERIFY(other.listen());
    other.routeJson("/elsewhere", {{"ok", true}});
    service->route("/wp-json/v1/away",
                   [&](const FakeRequest &) { return FakeResponse::redirect(302, other.url("/elsewhere").toUtf8()); });
    service->routeJson("/home", {{"ok", true}});
    other.route("/back",
                [&](const FakeRequest &) { return FakeResponse::redirect(307, service->url("/home").toUtf8()); });
    service->route("/wp-json/v1/roundtrip",
                   [&](const FakeRequest &) { return FakeResponse::redirect(307, other.url("/back").toUtf8()); });
    authToken = "secret-token";

    runPost(service->url("/wp-json/v1/away"));
    QCOMPARE(service->lastRequest("/wp-json/v1/away")->header("authorization"), QByteArray("Bearer secret-token"));
    QVERIFY(other.lastRequest("/elsewhere")->header("authorization").isEmpty());

    // Once the chain has left the origin, the token stays off, also on the way back.
    runPost(service->url("/wp-json/v1/roundtrip"));
    QVERIFY(other.lastRequest("/back")->header("authorization").isEmpty());
    QVERIFY(service->lastRequest("/home")->header("authorization").isEmpty());
    // cleanup() looks only at the shared service, so the problems of this one are checked here.
    QVERIFY(other.problems().isEmpty());
}

void TestRequest::timeouts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("timesOut");
    // 0: stalled head, 1: stalled body, 2: slow chunks beyond the body limit,
    // 3: slow chunks within it, 4: head late but within the limit, then a quick body.
    QTest::newRow("stalled head") << 0 << true;
    QTest::newRow("stalled body") << 1 << true;
    QTest::newRow("body trickling past the limit") << 2 << true;
    QTest::newRow("body trickling within the limit") << 3 << false;
    QTest::newRow("late head, quick body") << 4 << false;
}

void TestRequest::timeouts()
{
    QFETCH(int, kind);
    QFETCH(bool, timesOut);
    service->route("/wp-json/v1/slow", [kind](const FakeRequest &) {
        // A little over 400 bytes of body, which the piece sizes below divide into a known number
        // of steps.
        FakeResponse r = FakeResponse::json(Json{{"padding", std::string(400, 'x')}});
        switch (kind) {
        case 0: r.stallHead = true; break;
        case 1: r.stallBody = true; break;
        case 2:
            // About eleven pieces with 40 ms between them pass the limit of 300 ms, though no
            // single gap comes near it.
            r.chunkBytes = 40;
            r.chunkDelay = 40ms;
            break; // about 400 ms in all, each piece quick
        case 3:
            // The same body in three pieces is through after roughly 80 to 120 ms.
            r.chunkBytes = 200;
            r.chunkDelay = 40ms;
            break;
        case 4: r.headDelay = 200ms; break;
        }
        return r;
    });
    PostOptions options;
    // The answers that must come through get a limit far beyond their 200 ms,
    // so that a loaded machine cannot push them past it; the limit still
    // counts the whole answer, not each piece (the trickle above fails).
    options.timeout = timesOut ? 300ms : 20s;
    QElapsedTimer clock;
    clock.start();
    const QString failure = failureOf<TimeoutError>(service->url("/wp-json/v1/slow"), options);
    if (timesOut) {
        // The text must be there and must come from a TimeoutError; another kind of failure would
        // carry the "wrong kind" mark.
        QVERIFY2(!failure.isEmpty() && !failure.startsWith("wrong kind"), qPrintable(failure));
        QVERIFY(clock.elapsed() < 20'000);
    } else {
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
}

void TestRequest::refusedSignatureIsResentOnce()
{
    service->routeJson("/wp-json/v1/ping", {{"pong", true}});
    // The service's clock runs an hour ahead, so the first signature is refused. The client takes
    // the server's time from that refusal and signs again, which makes two requests for one call.
    service->setClockSkew(3600);
    QVERIFY(runPost(service->url("/wp-json/v1/ping"))["pong"] == true);
    QCOMPARE(service->requestCount("/wp-json/v1/ping"), 2);
    // Both clocks count whole seconds, so the offset may come out one off.
    QVERIFY(qAbs(serverClockOffset - 3600) <= 1);

    // The corrected clock holds for later requests: no more refusals.
    service->clearRecords();
    runPost(service->url("/wp-json/v1/ping"));
    QCOMPARE(service->requestCount("/wp-json/v1/ping"), 1);

    // A service that keeps refusing gets exactly one resend.
    service->route("/wp-json/v1/refuse", [this](const FakeRequest &) {
        return FakeResponse::json(Json{{"code", "velmora_bad_signature"},
                                       {"message", "امضا نامعتبر"},
                                       {"data", {{"status", 403}, {"server_time", service->serverTime()}}}},
                                  403);
    });
    service->clearRecords();
    QCOMPARE(failureOf<HttpError>(service->url("/wp-json/v1/refuse")), QStringLiteral("HttpError(403, امضا نامعتبر)"));
    QCOMPARE(service->requestCount("/wp-json/v1/refuse"), 2);
}

void TestRequest::refusalWithoutServerTimeIsNotResent_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("no server time") << QByteArray(
        R"({"code":"velmora_bad_signature","message":"bad","data":{"status":403}})");
    // Digits in quotes are not a number: the time is not taken from text.
    QTest::newRow("server time as text") << QByteArray(
        R"({"code":"velmora_bad_signature","message":"bad","data":{"server_time":"1700000000"}})");
    QTest::newRow("data not an object") << QByteArray(R"({"code":"velmora_bad_signature","message":"bad","data":[1]})");
    // Here the server time is fine but the code is another, and only a refused signature is worth
    // a resend.
    QTest::newRow("other code") << QByteArray(
        R"({"code":"rest_forbidden","message":"bad","data":{"server_time":1700000000}})");
}

void TestRequest::refusalWithoutServerTimeIsNotResent()
{
    QFETCH(QByteArray, body);
    service->route("/wp-json/v1/x", [body](const FakeRequest &) {
        // Starts from an empty answer and sets the body by hand, so that the bytes go out exactly
        // as the row has them.
        FakeResponse r = FakeResponse::empty(403);
        r.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
        r.body = body;
        return r;
    });
    QCOMPARE(failureOf<HttpError>(service->url("/wp-json/v1/x")), QStringLiteral("HttpError(403, bad)"));
    QCOMPARE(service->requestCount("/wp-json/v1/x"), 1);
    // A refusal that is not understood must not move the clock either, as later signatures would
    // then carry a wrong time.
    QCOMPARE(serverClockOffset, 0);
}

void TestRequest::failedAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    // 0 asks for an object, 1 for a list and 2 takes any JSON value.
    QTest::addColumn<int>("expect"); // Expect as int
    QTest::addColumn<QString>("error"); // empty: success
    QTest::addColumn<QString>("shown"); // what errorMessage gives
    const QString fallback = defaultErrorText;
    // Tags are removed and the outer blanks trimmed, and the bare text is both in the exception
    // and in what the user sees.
    QTest::newRow("html in message") << 500 << QByteArray("application/json")
                                     << QByteArray(R"({"message":" <b>خطا</b> در <a href='x'>سرور</a> "})") << 0
                                     << "HttpError(500, خطا در سرور)"
                                     << "خطا در سرور";
    // Without a usable message the exception says "HTTP 502". That is of no use to a user, so
    // errorMessage gives the general text instead.
    QTest::newRow("html page") << 502 << QByteArray("text/html") << QByteArray("<html><body>Bad gateway</body></html>")
                               << 0 << "HttpError(502, HTTP 502)" << fallback;
    QTest::newRow("message not a text") << 400 << QByteArray("application/json") << QByteArray(R"({"message":5})") << 0
                                        << "HttpError(400, HTTP 400)" << fallback;
    // Nothing is left of this message once its tags are gone, and it is then treated like a
    // missing one.
    QTest::newRow("only tags") << 401 << QByteArray("application/json") << QByteArray(R"({"message":"<br/>"})") << 0
                               << "HttpError(401, HTTP 401)" << fallback;
    // A success status is not enough: an empty body is not JSON, so the call fails all the same.
    QTest::newRow("empty 204") << 204 << QByteArray() << QByteArray() << 0 << "HttpError(204, HTTP 204: invalid json)"
                               << fallback;
    QTest::newRow("not json") << 200 << QByteArray("text/plain") << QByteArray("ok") << 0
                              << "HttpError(200, HTTP 200: invalid json)" << fallback;
    QTest::newRow("list for object") << 200 << QByteArray("application/json") << QByteArray("[1]") << 0
                                     << "HttpError(200, HTTP 200: unexpected response)" << fallback;
    QTest::newRow("object for list") << 200 << QByteArray("application/json") << QByteArray("{}") << 1
                                     << "HttpError(200, HTTP 200: unexpected response)" << fallback;
    QTest::newRow("list") << 200 << QByteArray("application/json") << QByteArray(R"([{"apiUrl":"x"}])") << 1 << ""
                          << "";
    QTest::newRow("any value") << 201 << QByteArray("application/json") << QByteArray("true") << 2 << ""
                               << "";
    // The broken byte is replaced and the answer taken, so one bad character does not cost the
    // whole response.
    QTest::newRow("bad utf-8 replaced") << 200 << QByteArray("application/json") << QByteArray("{\"t\":\"a\xff\"}") << 0
                                        << ""
                                        << "";
}

void TestRequest::failedAnswers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(int, expect);
    QFETCH(QString, error);
    QFETCH(QString, shown);
    service->route("/wp-json/v1/answer", [&](const FakeRequest &) {
        FakeResponse r = FakeResponse::empty(status);
        if (!contentType.isEmpty())
            r.headers.append({QByteArray("Content-Type"), contentType});
        r.body = body;
        return r;
    });
    PostOptions options;
    options.expect = Expect(expect);
    QCOMPARE(failureOf<HttpError>(service->url("/wp-json/v1/answer"), options), error);
    // Sends the request a second time, because failureOf gives only text and errorMessage needs
    // the exception.
    if (!error.isEmpty())
        QCOMPARE(errorMessage(errorOf(service->url("/wp-json/v1/answer"), options)), shown);
}

void TestRequest::failuresBeforeAnyAnswer()
{
    // The address of a missing route: nothing is sent.
    QVERIFY(failureOf<NetworkError>("").contains("No host"));
    QVERIFY(service->requests().isEmpty());

    // Nobody listening.
    QTcpServer probe;
    // Listens only to be given a free port and closes it again, so that a connection there is
    // refused.
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const QString url = QStringLiteral("http://127.0.0.1:%1/wp-json/v1/x").arg(probe.serverPort());
    probe.close();
    const auto error = errorOf(url);
    QVERIFY(error);
    try {
        // Thrown again to check its type: a NetworkError passes through the empty handler, and
        // anything else fails the test.
        std::rethrow_exception(error);
    } catch (const NetworkError &) {
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    QCOMPARE(errorMessage(error), defaultErrorText);
    // A text given by the caller takes the place of the general one.
    QCOMPARE(errorMessage(error, "بارگذاری ناموفق بود"), QStringLiteral("بارگذاری ناموفق بود"));
}

void TestRequest::strictlyRefusedUrlsAreNeverSent_data()
{
    // Each is read by the tolerant parse but refused by the strict one, which
    // the signing uses: sent, it would leave unsigned.
    QTest::addColumn<QString>("path");
    QTest::newRow("blank in the path") << "/wp-json/v1/a b";
    QTest::newRow("bar in the query") << "/wp-json/v1/x?a=1|2";
    QTest::newRow("brace in the path") << "/wp-json/v1/{id}";
    QTest::newRow("bad percent escape") << "/wp-json/v1/x?q=%zz";
    QTest::newRow("lone percent sign") << "/wp-json/v1/100%";
}

void TestRequest::strictlyRefusedUrlsAreNeverSent()
{
    QFETCH(QString, path);
    // A route for the first row's path, so that a request sent by mistake would be answered with
    // success and be noticed.
    service->routeJson("/wp-json/v1/a b", {{"ok", true}});
    // The path is joined on as plain text, so its odd characters reach post() just as the row has
    // them.
    const QString url = service->url(QString()) + path;
    // Checks the row itself first: if Qt's two parsers agreed on the URL, the row would prove
    // nothing.
    QVERIFY(!QUrl(url, QUrl::StrictMode).isValid());
    QVERIFY(QUrl(url, QUrl::TolerantMode).isValid());
    QCOMPARE(failureOf<FormatError>(url), QStringLiteral("Invalid URL: ") + url);
    // The refusal already comes from preparing the URL, before a request exists.
    QVERIFY_THROWS_EXCEPTION(FormatError, preparedUrl(url));
    QVERIFY(service->requests().isEmpty());
}

void TestRequest::errorMessageFallbacks()
{
    // A message that only repeats the status counts as no message, and so does the empty one
    // further down.
    QCOMPARE(errorMessage(HttpError(404, "HTTP 404")), defaultErrorText);
    QCOMPARE(errorMessage(HttpError(422, "ایمیل نامعتبر است")), QStringLiteral("ایمیل نامعتبر است"));
    QCOMPARE(errorMessage(HttpError(500, "")), defaultErrorText);
    // The text of a timeout is meant for the log; the user gets the general one.
    QCOMPARE(errorMessage(TimeoutError("late")), defaultErrorText);
    QCOMPARE(errorMessage(std::runtime_error("x"), "fallback"), QStringLiteral("fallback"));
    QCOMPARE(QString::fromStdString(HttpError(500, "x").what()), QStringLiteral("HttpError(500, x)"));
}

// The bodies that follow below still belong to the test: the main function and the moc code need
// only the slots declared in the class.
QTEST_GUILESS_MAIN(TestRequest)
#include "tst_request.moc"

void TestRequest::answersCutShortFail_data()
{
    QTest::addColumn<FakeResponse>("response");
    QTest::addColumn<QString>("failure"); // the failures allowed, split by "|"; empty: the answer is taken
    // What arrives of the cut answers with a length is JSON of its own: it must not be taken.
    FakeResponse cut = FakeResponse::json(Json::object());
    // Seven bytes of valid JSON and 400 blanks. Cut after the seventh byte, what arrived would
    // parse, so only the missing rest of the length shows that it is incomplete.
    cut.body = R"({"a":1})" + QByteArray(400, ' ');
    cut.cutBodyAfter = 7;
    QTest::newRow("closed before the Content-Length") << cut << "NetworkError";
    FakeResponse nothing = cut;
    nothing.cutBodyAfter = 0;
    QTest::newRow("closed before any of the body") << nothing << "NetworkError";
    FakeResponse whole = cut;
    // Minus one means no cut, which shows that the same body is accepted when it arrives whole.
    whole.cutBodyAfter = -1;
    QTest::newRow("with its length, whole") << whole << "";
    // Qt may take a chunked body that breaks off for a whole one (it depends
    // on when the close is seen); what arrived of an object or a list then
    // does not parse.
    FakeResponse chunked = FakeResponse::json(Json{{"items", Json::array({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})}});
    chunked.chunked = true;
    chunked.chunkBytes = 10;
    // With pieces of 10 bytes, byte 25 lies in the middle of the third one, and the list is still
    // open there.
    chunked.cutBodyAfter = 25;
    QTest::newRow("chunked, cut inside a chunk") << chunked << "NetworkError|HttpError(200, HTTP 200: invalid json)";
    FakeResponse chunkedWhole = chunked;
    chunkedWhole.cutBodyAfter = -1;
    QTest::newRow("chunked, whole") << chunkedWhole << "";
}

void TestRequest::answersCutShortFail()
{
    QFETCH(FakeResponse, response);
    QFETCH(QString, failure);
    // The row's answer is captured by reference, which holds because the request ends before the
    // function does.
    service->route("/wp-json/v1/cut", [&](const FakeRequest &) { return response; });
    QString got;
    try {
        runPost(service->url("/wp-json/v1/cut"));
    } catch (const HttpError &e) {
        got = QString::fromStdString(e.what());
    } catch (const NetworkError &e) {
        got = QStringLiteral("NetworkError");
        // Both cut answers with a length must say so in their message; a refused connection would
        // be a NetworkError too.
        QVERIFY2(e.message().contains("broke off"), qPrintable(e.message()));
    }
    // On success the text stays empty. Splitting an empty column gives one empty entry, so the
    // rows for whole answers pass only without a failure.
    QVERIFY2(failure.split(u'|').contains(got), qPrintable(got));
}

void TestRequest::answerSizeLimit_data()
{
    QTest::addColumn<FakeResponse>("response");
    QTest::addColumn<bool>("fits");
    // Pads an empty object with blanks to the exact size. It stays valid JSON, so size is the only
    // thing that can make it fail; the size has to be at least 2.
    const auto jsonOf = [](qsizetype size) {
        FakeResponse r = FakeResponse::json(Json::object());
        r.body = "{}" + QByteArray(size - 2, ' ');
        return r;
    };
    // The limit is shrunk to 1000 bytes below.
    QTest::newRow("at the limit") << jsonOf(1000) << true;
    QTest::newRow("one byte beyond") << jsonOf(1001) << false;
    // Without a length the client can only count what arrives: after pieces of 400 it stands at
    // 400, 800 and then 1200, which is over 1000.
    FakeResponse chunked = jsonOf(5000);
    chunked.chunked = true;
    chunked.chunkBytes = 400;
    QTest::newRow("no length, beyond") << chunked << false;
    // Pieces of 400, 400 and 200 end exactly on the limit, and that still fits.
    FakeResponse chunkedFits = jsonOf(1000);
    chunkedFits.chunked = true;
    chunkedFits.chunkBytes = 400;
    QTest::newRow("no length, at the limit") << chunkedFits << true;
    // The length alone decides: the body that never comes is not waited for.
    FakeResponse promised = jsonOf(1000);
    promised.headers.append({QByteArray("Content-Length"), QByteArray("1000000000")});
    promised.stallBody = true;
    QTest::newRow("a length beyond, body never sent") << promised << false;
}

void TestRequest::answerSizeLimit()
{
    QFETCH(FakeResponse, response);
    QFETCH(bool, fits);
    // Shrinks a global limit for this test; cleanup() sets it back even when a check fails.
    answerLimits.serviceBytes = 1000;
    service->route("/wp-json/v1/big", [&](const FakeRequest &) { return response; });
    PostOptions options;
    options.timeout = 20s;
    QElapsedTimer timer;
    timer.start();
    const QString failure = failureOf<NetworkError>(service->url("/wp-json/v1/big"), options);
    if (fits) {
        QCOMPARE(failure, QString());
    } else {
        QVERIFY2(failure.contains("longer than 1000 bytes"), qPrintable(failure));
        // Well below the timeout of 20 s, so the size limit must have ended the request and not
        // the clock.
        QVERIFY(timer.elapsed() < 15'000);
    }
}

// A limit reached after Qt has reported the answer's own failure and before
// its end: a body labelled gzip that is not (Qt reports the failure at its
// first bytes and the end only after the last), which then stalls or goes
// on past the size limit. Ending the request there must not give it a
// second error, which Qt warns of; the failure is the limit's.
// A body labelled packed that does not unpack is no answer: Qt reports the
// failure at the first bytes and ends the reply after the last, under the
// status that came; whatever it hands on of the body is not what was sent.
void TestRequest::answersThatCannotBeUnpackedFail_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::newRow("gzip") << QByteArray("gzip");
    QTest::newRow("deflate") << QByteArray("deflate");
}

void TestRequest::answersThatCannotBeUnpackedFail()
{
    QFETCH(QByteArray, encoding);
    // Makes any Qt warning during the test a failure, so a reply that is ended twice would not go
    // unnoticed.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    FakeResponse packed = FakeResponse::json(Json::object());
    packed.headers.append({QByteArray("Content-Encoding"), encoding});
    packed.body = QByteArray(400, 'x');
    // Four pieces, so that the unpacking fails at the first bytes while more of the body is still
    // to come.
    packed.chunkBytes = 100;
    service->route("/wp-json/v1/packed", [&](const FakeRequest &) { return packed; });
    QString got;
    try {
        runPost(service->url("/wp-json/v1/packed"));
    } catch (const HttpError &e) {
        // Kept only so that the comparison at the end shows which wrong failure came.
        got = QString::fromStdString(e.what());
    } catch (const NetworkError &e) {
        got = QStringLiteral("NetworkError");
        QVERIFY2(e.message().contains("cannot be unpacked"), qPrintable(e.message()));
        QVERIFY2(e.message().contains("/wp-json/v1/packed"), qPrintable(e.message()));
    }
    // Also catches a call that succeeds, as the text is then still empty.
    QCOMPARE(got, QStringLiteral("NetworkError"));
}

void TestRequest::limitsReachedAfterTheAnswerFailed_data()
{
    QTest::addColumn<FakeResponse>("response");
    QTest::addColumn<QString>("failure");
    // The limit of the answer's head and of its body; far beyond the body's
    // time where the size limit must end it.
    QTest::addColumn<int>("timeout");
    FakeResponse packed = FakeResponse::json(Json::object());
    packed.headers.append({QByteArray("Content-Encoding"), QByteArray("gzip")});
    packed.body = QByteArray(5000, 'x');
    packed.chunkBytes = 400;
    FakeResponse stalled = packed;
    // The pause before the next piece is an hour, so only the time limit of 200 ms can end this
    // answer.
    stalled.chunkDelay = std::chrono::hours(1);
    QTest::newRow("cannot be unpacked, then stalls") << stalled << "TimeoutError (body)" << 200;
    FakeResponse beyond = packed;
    beyond.chunked = true; // no length: the limit is passed by the bytes read
    // Short pauses let the 5000 bytes arrive far within the 20 s, so here the size limit is the
    // one that is reached.
    beyond.chunkDelay = 10ms;
    QTest::newRow("cannot be unpacked, then passes the size limit")
        << beyond << "NetworkError longer than 1000 bytes" << 20'000;
}

void TestRequest::limitsReachedAfterTheAnswerFailed()
{
    QFETCH(FakeResponse, response);
    QFETCH(QString, failure);
    QFETCH(int, timeout);
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    answerLimits.serviceBytes = 1000;
    service->route("/wp-json/v1/failing", [&](const FakeRequest &) { return response; });
    PostOptions options;
    options.timeout = std::chrono::milliseconds(timeout);
    // All ten runs must end the same way, and the number of the run is part of the failure text.
    for (int i = 0; i < 10; ++i) {
        QString got;
        try {
            runPost(service->url("/wp-json/v1/failing"), options);
        } catch (const TimeoutError &e) {
            // The last word of the message names the part that timed out, so the row can ask for
            // "(body)".
            got = QStringLiteral("TimeoutError ") + e.message().section(u' ', -1);
        } catch (const NetworkError &e) {
            // The last four words, "longer than 1000 bytes", leave out the part of the message
            // that changes with the port.
            got = QStringLiteral("NetworkError ") + e.message().section(u' ', -4);
        } catch (const std::exception &e) {
            got = QString::fromUtf8(e.what());
        }
        QVERIFY2(got == failure, qPrintable(QStringLiteral("run %1: %2").arg(i).arg(got)));
    }
}

void TestRequest::tokenOnlyOverHttpsOrLoopback_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("withToken");
    QTest::newRow("another machine") << "velmora.example" << false;
    QTest::newRow("an address of another machine") << "192.0.2.7" << false;
    // Written in mixed case, as host names do not depend on it.
    QTest::newRow("localhost") << "LocalHost" << true;
    // The whole 127 block is the local machine, not just 127.0.0.1.
    QTest::newRow("127.0.0.0/8") << "127.0.0.2" << true;
    QTest::newRow("::1") << "[::1]" << true;
}

void TestRequest::tokenOnlyOverHttpsOrLoopback()
{
    QFETCH(QString, host);
    QFETCH(bool, withToken);
    // A new folder gives an empty log, so the count further down starts at zero.
    QTemporaryDir logDir;
    AppLog::init(logDir.path());
    // Every host is reached through the fake service as an HTTP proxy.
    requestClient()->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", service->port()));
    service->routeJson("/wp-json/v1/me", {{"ok", true}});
    authToken = "secret-token";
    const QString url = QStringLiteral("http://%1:8080/wp-json/v1/me").arg(host);
    // Two requests, to see that the note in the log is written once and not per request.
    const QString first = failureOf(url);
    const QString second = failureOf(url);
    // Put back before the first check: a failing check returns at once and would leave the proxy
    // in place for the tests that follow.
    requestClient()->setProxy(QNetworkProxy());
    // Connections made through the proxy may still be open; dropping them keeps later requests
    // from using them.
    requestClient()->clearConnectionCache();
    QCOMPARE(first, QString());
    QCOMPARE(second, QString());
    QCOMPARE(service->requestCount("/wp-json/v1/me"), 2);
    for (const FakeRequest &r : service->requests())
        QCOMPARE(r.header("authorization"), withToken ? QByteArray("Bearer secret-token") : QByteArray());
    QFile log(AppLog::filePath());
    QVERIFY(log.open(QIODevice::ReadOnly));
    // Said once for the origin, however many requests go there.
    QCOMPARE(int(log.readAll().count("request: no token sent to the plain http origin http://")), withToken ? 0 : 1);
    // Has to come before the function ends, when the temporary folder of the log is deleted.
    AppLog::reset();
}

void TestRequest::noDowngradeWithBodyOrToken_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("withBody");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("target"); // "http" (the plain service) or "https" (the TLS one)
    QTest::addColumn<bool>("followed");
    // A 307 or 308 would repeat the body over plain http, so the request fails instead of being
    // followed.
    QTest::newRow("307 with a body") << 307 << true << false << "http" << false;
    QTest::newRow("308 with a body") << 308 << true << false << "http" << false;
    QTest::newRow("307 with the token") << 307 << false << true << "http" << false;
    // With neither a body nor a token there is nothing to expose, and even the step down to http
    // is taken.
    QTest::newRow("307, neither") << 307 << false << false << "http" << true;
    // A 302 sheds the body with the change to GET, and the token stays behind because the origin
    // changes.
    QTest::newRow("302 with both goes on as a bare GET") << 302 << true << true << "http" << true;
    QTest::newRow("307 with both, staying on https") << 307 << true << true << "https" << true;
}

void TestRequest::noDowngradeWithBodyOrToken()
{
    QFETCH(int, status);
    QFETCH(bool, withBody);
    QFETCH(bool, signedIn);
    QFETCH(QString, target);
    QFETCH(bool, followed);
    QTemporaryDir certs;
    TlsService tls;
    QVERIFY(tls.start(certs.path()));
    // Both servers have a /landing, so which of them is asked depends on this address alone.
    const QByteArray location = target == u"http" ? service->url("/landing").toUtf8() : tls.url("/landing").toUtf8();
    tls.answers["/wp-json/v1/start"] = "HTTP/1.1 " + QByteArray::number(status) + " Redirect\r\nLocation: " + location
        + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    // The length is counted by hand: {"ok":true} is 11 bytes, and it has to be changed together
    // with the body.
    tls.answers["/landing"] = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 11\r\n"
                              "Connection: close\r\n\r\n{\"ok\":true}";
    service->routeJson("/landing", {{"ok", true}});
    if (signedIn)
        authToken = "secret-token";
    PostOptions options;
    if (withBody)
        options.body = Json{{"password", "x"}};

    const QString failure = failureOf<NetworkError>(tls.url("/wp-json/v1/start"), options);
    // The first request goes over https, so it carries the token whenever the user is signed in,
    // even in the rows where the redirect is refused.
    QCOMPARE(tls.heads.first().contains("Authorization: Bearer secret-token"), signedIn);
    if (!followed) {
        QVERIFY2(failure.startsWith("Insecure redirect from https://127.0.0.1:"), qPrintable(failure));
        // The refusal comes before anything is sent: the plain service has not seen a single
        // request.
        QVERIFY(service->requests().isEmpty());
        return;
    }
    QCOMPARE(failure, QString());
    if (target == u"http") {
        QCOMPARE(service->requestCount("/landing"), 1);
        const FakeRequest *landing = service->lastRequest("/landing");
        QVERIFY(landing->header("authorization").isEmpty());
        // Of the rows that lead here, the 307 keeps its POST and the 302 arrives as a GET.
        QCOMPARE(landing->method, status == 307 ? QByteArray("POST") : QByteArray("GET"));
        QVERIFY(landing->body.isEmpty());
    } else {
        // The redirect stays on the same origin, so both requests are here and the second still
        // has its token.
        QCOMPARE(tls.heads.size(), 2);
        QVERIFY(tls.heads.last().contains("Authorization: Bearer secret-token"));
    }
}
