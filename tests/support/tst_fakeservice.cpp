// Checks the fake content service itself, talking to it with plain sockets
// (and QNetworkAccessManager for multipart), never through the client code.

#include "support/fakeservice.h"
#include "support/metatypes.h"
#include "support/waits.h"

#include <QElapsedTimer>
#include <QHttpMultiPart>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <memory>
#include <numeric>
#include <optional>

using namespace velmora::testing;
using namespace std::chrono_literals;

using Pairs = QList<QPair<QString, QString>>;
using BytePairs = QList<QPair<QByteArray, QByteArray>>;

namespace {

// Talks to a FakeService over loopback sockets and judges it from two sides: the bytes that come
// back, and the records the service keeps of requests and problems. rawRequest builds the text of
// a request, RawClient sends it and splits what returns into RawResponse values, and the test
// slots compare both sides with the expected results. The _data slots hold tables whose rows feed
// the slot of the same name. Waiting is done by running the event loop, which also drives the
// sockets, so a blocking wait in a test would stall the exchange. A client has to be connected
// before it sends, and routes and settings are in place before the first request.
const QByteArray kKey = "4f1c7a9e2b6d8035c1e7f94a2d6b0c83e5f1a7d9c2b4e6083f5a1c7e9d2b4f60";
// Each header line carries its own CRLF so that tests can append further lines directly.
// parsesRequests compares the User-Agent value literally, so a change here has to be made there
// too.
const QByteArray kGoodHeaders = "User-Agent: VelmoraDesktop/0.1 (test)\r\nAccept: application/json\r\n";

// The headers argument replaces the default set rather than adding to it, so passing "" leaves
// just Host and, where it applies, Content-Length. Its last line must end in CRLF, because the
// blank line that ends the head is appended straight after it.
QByteArray rawRequest(const QByteArray &method, const QByteArray &target, const QByteArray &headers = kGoodHeaders,
                      const QByteArray &body = {})
{
    QByteArray out = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers;
    // A POST states its length even when the body is empty, so it goes out with "Content-Length:
    // 0"; a GET without a body carries no such header. The body "a=1&b=2" gives 7.
    if (!body.isEmpty() || method == "POST")
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return out + "\r\n" + body;
}

// Headers stay a list in order of arrival instead of a map, so a header sent twice remains visible
// to headerCount.
struct RawResponse
{
    QByteArray statusLine;
    BytePairs headers;
    QByteArray body;

    // Gives the first match. An absent header yields an empty array, which parseNext then reads as
    // a length of 0.
    QByteArray header(QByteArrayView name) const
    {
        for (const auto &[key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
    int headerCount(QByteArrayView name) const
    {
        int n = 0;
        // The comparison is a bool that adds 0 or 1, so names differing only in case count as the
        // same header.
        for (const auto &pair : headers)
            n += pair.first.compare(name, Qt::CaseInsensitive) == 0;
        return n;
    }
};

// A bare HTTP client: writes bytes, collects what comes back, and splits it
// into responses by Content-Length.
class RawClient
{
public:
    // Only starts connecting; callers use waitConnected before they send. The handler captures
    // this, so a client has to stay at one address for as long as it lives.
    explicit RawClient(quint16 port)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [this] {
            const QByteArray data = socket.readAll();
            if (data.isEmpty())
                return;
            // Holds only for the first data the client ever receives, because received is never
            // emptied. firstByteMs therefore belongs to the first exchange, while lastByteMs moves
            // on with each later read.
            if (received.isEmpty())
                firstByteMs = clock.elapsed();
            lastByteMs = clock.elapsed();
            received += data;
            ++reads;
        });
        clock.start();
        socket.connectToHost(QHostAddress::LocalHost, port);
    }

    // Runs the event loop until the connection is up. It returns false after 20 seconds instead of
    // failing by itself, so callers wrap it in QVERIFY.
    bool waitConnected()
    {
        return QTest::qWaitFor([this] { return socket.state() == QAbstractSocket::ConnectedState; }, 20000);
    }

    void send(const QByteArray &bytes)
    {
        // Times count from the latest send. A second send on the same client makes lastByteMs
        // relative to the new start while firstByteMs keeps its old value, so timings have to be
        // read before sending again.
        clock.restart();
        socket.write(bytes);
        socket.flush();
    }

    // Writes in small pieces, letting the service see each before the next.
    void sendInPieces(const QByteArray &bytes, int size)
    {
        clock.restart();
        // The size must be above zero, or the position would not advance; parsesRequests uses 0 to
        // mean a single write and does not come here then. mid() shortens the last piece to
        // whatever is left.
        for (qsizetype at = 0; at < bytes.size(); at += size) {
            socket.write(bytes.mid(at, size));
            socket.flush();
            QTest::qWait(1);
        }
    }

    // The count is a total over the life of the client, not the number of new answers: after three
    // responses, waiting for one more means asking for 4. On a timeout the list simply comes back
    // short, which is why callers compare its size.
    QList<RawResponse> waitResponses(int count, int timeoutMs = 20000)
    {
        (void)QTest::qWaitFor(
            [&] {
                // Takes out each response that is already complete, so several that arrive in one
                // read are all collected and the list may grow beyond count.
                while (const auto next = parseNext())
                    responses.append(*next);
                return responses.size() >= count;
            },
            timeoutMs);
        return responses;
    }

    bool waitDisconnected(int timeoutMs = 20000)
    {
        return QTest::qWaitFor([this] { return socket.state() == QAbstractSocket::UnconnectedState; }, timeoutMs);
    }

    QTcpSocket socket;
    // Holds the raw bytes of the whole connection and is never trimmed; consumed marks how far
    // parsing got. Tests rely on this to measure total sizes and to search across several
    // responses.
    QByteArray received;
    QList<RawResponse> responses;
    QElapsedTimer clock;
    // Stays -1 until something arrives, in milliseconds since the last send.
    qint64 firstByteMs = -1;
    qint64 lastByteMs = -1;
    // Counts reads that delivered data. Data that arrives close together may be merged into one
    // read, so tests only compare it with a lower bound.
    int reads = 0;

private:
    // Cuts the next complete response out of received. When the head or the body is still
    // incomplete it returns nothing and leaves consumed alone, so the next call starts again from
    // the same place with more data.
    std::optional<RawResponse> parseNext()
    {
        const qsizetype headEnd = received.indexOf("\r\n\r\n", consumed);
        if (headEnd < 0)
            return std::nullopt;
        RawResponse r;
        // Splitting at the line feed leaves a carriage return at the end of each line; the
        // trimmed() calls below remove it.
        const QList<QByteArray> lines = received.sliced(consumed, headEnd - consumed).split('\n');
        r.statusLine = lines.first().trimmed();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            // The first colon ends the name, so later colons stay part of the value.
            const qsizetype colon = lines[i].indexOf(':');
            r.headers.append({lines[i].first(colon).trimmed(), lines[i].sliced(colon + 1).trimmed()});
        }
        // Without a Content-Length this is 0: the response then counts as complete after its head,
        // and the bytes that follow are taken as the next response.
        const qsizetype length = r.header("Content-Length").toLongLong();
        // The 4 is the blank line's CRLF CRLF. With the head ending at 60 and a length of 100, the
        // response is complete once 164 bytes are there.
        if (received.size() < headEnd + 4 + length)
            return std::nullopt;
        r.body = received.sliced(headEnd + 4, length);
        consumed = headEnd + 4 + length;
        return r;
    }

    // Offset in received of the first byte not yet handed out as part of a response.
    qsizetype consumed = 0;
};

// Sixteen random bytes become 32 lower-case hex digits, the form the service accepts; the
// signature rows show that 31 digits or upper case are refused.
QString freshNonce()
{
    QByteArray bytes(16, Qt::Uninitialized);
    // Four 32-bit values fill exactly the 16 bytes allocated above. The two numbers have to change
    // together, or part of the buffer stays uninitialized or is overrun.
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), 4);
    return QString::fromLatin1(bytes.toHex());
}

// The signature as the client computes it, with Qt's HMAC rather than the service's.
QByteArray qtSignature(const QByteArray &key, const QString &platform, const QString &route, qint64 time,
                       const QString &nonce)
{
    // The fields are joined in a fixed order, for example "windows|/velmora/v1/items|1700000000|"
    // and then the nonce. The key goes into the HMAC as its text, not decoded from hex, and toHex
    // gives the lower-case digits the service expects.
    const QString message = platform + u'|' + route + u'|' + QString::number(time) + u'|' + nonce;
    return QMessageAuthenticationCode::hash(message.toUtf8(), key, QCryptographicHash::Sha256).toHex();
}

} // namespace

// Each slot, and each row of a table, builds a FakeService of its own, so routes, settings and
// records never carry over from one case to the next.
class TestFakeService : public QObject
{
    Q_OBJECT

private slots:
    void parsesRequests_data();
    void parsesRequests();
    void answersInOrderOnOneConnection();
    void servesConnectionsIndependently();
    void recordsProblems_data();
    void recordsProblems();
    void checksSignatures_data();
    void checksSignatures();
    void refusesReplayedNonce();
    void writesResponses_data();
    void writesResponses();
    void pacesDelivery_data();
    void pacesDelivery();
    void survivesClientsLeaving();
    void destructionCancelsPendingWork();
    void readsMultipartFromQt();
};

void TestFakeService::parsesRequests_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<int>("pieceSize"); // 0: one write
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<Pairs>("query");
    QTest::addColumn<QByteArray>("body");

    // Chunk sizes are hexadecimal: 4 covers "Wiki" and A covers the ten bytes of "pedia and ",
    // trailing space included, which makes a body of 14 bytes. The extension after the semicolon
    // and the trailer after the zero chunk must not leak into it.
    const QByteArray chunked = "POST /upload HTTP/1.1\r\nHost: x\r\n" + kGoodHeaders
        + "Transfer-Encoding: chunked\r\n\r\n"
          "4;note=first\r\nWiki\r\n"
          "A\r\npedia and \r\n"
          "0\r\nX-Trailer: yes\r\n\r\n";

    // The body looks like a query string, yet the expected query is empty: only the target of the
    // request feeds it.
    QTest::newRow("body by Content-Length")
        << rawRequest("POST", "/items/new", kGoodHeaders + "X-Custom: seven\r\n", "a=1&b=2") << 0 << QByteArray("POST")
        << "/items/new" << Pairs{} << QByteArray("a=1&b=2");
    QTest::newRow("chunked body with extension and trailer")
        << chunked << 0 << QByteArray("POST") << "/upload" << Pairs{} << QByteArray("Wikipedia and ");
    QTest::newRow("chunked body arriving in pieces")
        << chunked << 5 << QByteArray("POST") << "/upload" << Pairs{} << QByteArray("Wikipedia and ");
    // Writes of three bytes also split the CRLF CRLF that ends the head, so the service has to
    // find it across two reads.
    QTest::newRow("head arriving in pieces")
        << rawRequest("GET", "/slow?x=1") << 3 << QByteArray("GET") << "/slow" << Pairs{{"x", "1"}} << QByteArray();
    // In a path only percent escapes are decoded, so "+" stays a plus; in a query, as the next row
    // shows, it becomes a space.
    QTest::newRow("path decoded, plus kept") << rawRequest("GET", "/shows/caf%C3%A9/a+b%20c") << 0 << QByteArray("GET")
                                             << QString::fromUtf8("/shows/café/a+b c") << Pairs{} << QByteArray();
    // "+" turns into a space and "%2B" into a plus. A key without "=" gets an empty value, the
    // empty piece between two "&" gives no pair, only the first "=" separates so "eq=1=2" has the
    // value "1=2", and broken escapes such as "%zz%4" stay as they are.
    QTest::newRow("query decoded with form rules")
        << rawRequest("GET", "/find?q=a+b%2Bc&name=%C3%A9t%C3%A9&flag&empty=&&eq=1=2&bad=%zz%4") << 0
        << QByteArray("GET") << "/find"
        << Pairs{{"q", "a b+c"},  {"name", QString::fromUtf8("été")}, {"flag", ""}, {"empty", ""}, {"eq", "1=2"},
                 {"bad", "%zz%4"}}
        << QByteArray();
    // Scheme, host and port in the target are dropped, leaving the same path and query as in the
    // usual form.
    QTest::newRow("absolute-form target") << rawRequest("GET", "http://127.0.0.1:9/abs/path?k=v") << 0
                                          << QByteArray("GET") << "/abs/path" << Pairs{{"k", "v"}} << QByteArray();
}

void TestFakeService::parsesRequests()
{
    QFETCH(QByteArray, raw);
    QFETCH(int, pieceSize);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(Pairs, query);
    QFETCH(QByteArray, body);

    FakeService service;
    QVERIFY(service.listen());
    // The route is mounted under the decoded path, so a request whose path is decoded wrongly
    // finds no route and already fails at the status line.
    service.routeJson(path, Json{{"ok", true}});
    // The spy has to exist before the request is sent, because it only records signals emitted
    // after its creation.
    QSignalSpy received(&service, &FakeService::requestReceived);

    RawClient client(service.port());
    QVERIFY(client.waitConnected());
    if (pieceSize > 0)
        client.sendInPieces(raw, pieceSize);
    else
        client.send(raw);
    const auto responses = client.waitResponses(1);
    QCOMPARE(responses.size(), 1);
    QCOMPARE(responses[0].statusLine, QByteArray("HTTP/1.1 200 OK"));

    QCOMPARE(service.requests().size(), 1);
    const FakeRequest &r = service.requests().first();
    QCOMPARE(r.method, method);
    QCOMPARE(r.path, path);
    QCOMPARE(r.query, query);
    QCOMPARE(r.body, body);
    QCOMPARE(r.header("user-agent"), QByteArray("VelmoraDesktop/0.1 (test)"));
    QVERIFY(r.header("X-Absent").isEmpty());
    // An absent key gives a null string, while a present key with an empty value must give one
    // that is not null, as the loop below checks for "flag" and "empty". Code that reads the query
    // can tell the two apart this way.
    QVERIFY(r.queryValue("absent").isNull());
    for (const auto &[key, value] : query) {
        QVERIFY(r.hasQueryKey(key));
        QVERIFY(!r.queryValue(key).isNull());
    }
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.first().first().toString(), path);
    QCOMPARE(service.requestCount(path), 1);
    // Compares addresses: lastRequest has to point at the very record that requests() holds, not
    // at a copy.
    QCOMPARE(service.lastRequest(path), &r);
    QVERIFY2(service.problems().isEmpty(), qPrintable(service.problems().join('\n')));
}

void TestFakeService::answersInOrderOnOneConnection()
{
    FakeService service;
    QVERIFY(service.listen());
    // The first answer is the slowest; it must still come first.
    service.route("/one", [](const FakeRequest &) {
        FakeResponse r = FakeResponse::json(Json{{"n", 1}});
        r.headDelay = 30ms;
        return r;
    });
    service.route("/two", [](const FakeRequest &r) {
        return FakeResponse::json(Json{{"n", 2}, {"body", r.body.toStdString()}});
    });
    service.routeJson("/three", Json{{"n", 3}});

    RawClient client(service.port());
    QVERIFY(client.waitConnected());
    // The three requests go out in one write, so the second and third are already there while the
    // first answer is still being delayed.
    client.send(rawRequest("GET", "/one") + rawRequest("POST", "/two", kGoodHeaders, "xyz")
                + rawRequest("GET", "/three"));
    auto responses = client.waitResponses(3);
    QCOMPARE(responses.size(), 3);
    QCOMPARE(responses[0].body, QByteArray(R"({"n":1})"));
    QCOMPARE(responses[1].body, QByteArray(R"({"n":2,"body":"xyz"})"));
    QCOMPARE(responses[2].body, QByteArray(R"({"n":3})"));
    for (const RawResponse &r : responses)
        QCOMPARE(r.header("Connection"), QByteArray("keep-alive"));
    QCOMPARE(client.socket.state(), QAbstractSocket::ConnectedState);

    // "Connection: close" gets its answer, then the service hangs up; what
    // follows it on the wire is not answered.
    client.send(rawRequest("GET", "/three", kGoodHeaders + "Connection: close\r\n") + rawRequest("GET", "/one"));
    // Three answers were collected before, so a total of 4 means one new one.
    responses = client.waitResponses(4);
    QCOMPARE(responses.size(), 4);
    QCOMPARE(responses[3].header("Connection"), QByteArray("close"));
    QVERIFY(client.waitDisconnected());
    QTest::qWait(50);
    QCOMPARE(client.responses.size(), 4);
    // "/one" went over the wire twice, once in each batch. The count stays at 1 because a request
    // that follows "Connection: close" is not even recorded.
    QCOMPARE(service.requestCount("/one"), 1);
    QVERIFY2(service.problems().isEmpty(), qPrintable(service.problems().join('\n')));
}

void TestFakeService::servesConnectionsIndependently()
{
    FakeService service;
    QVERIFY(service.listen());
    service.route("/never", [](const FakeRequest &) {
        FakeResponse r = FakeResponse::json(Json::object());
        r.stallHead = true;
        return r;
    });
    service.routeJson("/quick", Json{{"ok", true}});

    RawClient stalled(service.port());
    RawClient first(service.port());
    RawClient second(service.port());
    QVERIFY(stalled.waitConnected() && first.waitConnected() && second.waitConnected());
    stalled.send(rawRequest("GET", "/never"));
    // The quick requests wait until the service has recorded the stalling one; otherwise they
    // might be answered before anything was stalled.
    QTRY_COMPARE(service.requestCount("/never"), 1);
    first.send(rawRequest("GET", "/quick"));
    second.send(rawRequest("GET", "/quick"));
    // The client that sent last is awaited first. The order does not matter, since the event loop
    // serves both sockets during either wait.
    QCOMPARE(second.waitResponses(1).size(), 1);
    QCOMPARE(first.waitResponses(1).size(), 1);
    QVERIFY(stalled.received.isEmpty());
    QCOMPARE(stalled.socket.state(), QAbstractSocket::ConnectedState);
}

void TestFakeService::recordsProblems_data()
{
    QTest::addColumn<bool>("checkHeaders");
    QTest::addColumn<bool>("checkPlatform");
    QTest::addColumn<QByteArray>("raw");
    // The number of fragments counts as well: a row with an empty list demands that no problem is
    // recorded.
    QTest::addColumn<QStringList>("expected"); // a fragment of each problem, in order

    const QByteArray json = "Content-Type: application/json; charset=utf-8\r\n";
    QTest::newRow("well-behaved GET") << true << true << rawRequest("GET", "/plain") << QStringList{};
    QTest::newRow("foreign User-Agent") << true << true
                                        << rawRequest("GET", "/plain",
                                                      "User-Agent: Mozilla/5.0\r\nAccept: application/json\r\n")
                                        << QStringList{"User-Agent"};
    // The empty header argument removes both default headers, which gives two problems, with
    // User-Agent first.
    QTest::newRow("no headers at all") << true << true << rawRequest("GET", "/plain", "")
                                       << QStringList{"User-Agent", "Accept"};
    // Accept has to be exactly "application/json"; a longer list that contains it is still a
    // problem.
    QTest::newRow("Accept with extras") << true << true
                                        << rawRequest(
                                               "GET", "/plain",
                                               "User-Agent: VelmoraDesktop/1\r\nAccept: application/json, */*\r\n")
                                        << QStringList{"Accept"};
    QTest::newRow("header checks off") << false << true << rawRequest("GET", "/plain", "") << QStringList{};
    QTest::newRow("api path without platform")
        << true << true << rawRequest("GET", "/wp-json/velmora/v1/x") << QStringList{"platform"};
    // The expected fragment is the platform value that was sent, so the problem text has to name
    // what arrived.
    QTest::newRow("api path for another platform")
        << true << true << rawRequest("GET", "/wp-json/velmora/v1/x?platform=android") << QStringList{"android"};
    QTest::newRow("api path for windows")
        << true << true << rawRequest("GET", "/wp-json/velmora/v1/x?platform=windows") << QStringList{};
    QTest::newRow("platform check off") << true << false << rawRequest("GET", "/wp-json/velmora/v1/x") << QStringList{};
    // "/wp-json/" appears only in the query here, which must not make the request count as an API
    // call.
    QTest::newRow("platform only matters on api paths")
        << true << true << rawRequest("GET", "/plain?platform=mac&q=/wp-json/") << QStringList{};
    QTest::newRow("JSON body") << true << true << rawRequest("POST", "/plain", kGoodHeaders + json, R"({"a":[1]})")
                               << QStringList{};
    // The charset is accepted without a space before it, in quotes and in upper case.
    QTest::newRow("JSON body, quoted upper-case charset")
        << true << true
        << rawRequest("POST", "/plain", kGoodHeaders + "Content-Type: application/json;charset=\"UTF-8\"\r\n", "[]")
        << QStringList{};
    QTest::newRow("JSON body without charset")
        << true << true << rawRequest("POST", "/plain", kGoodHeaders + "Content-Type: application/json\r\n", "{}")
        << QStringList{"charset"};
    QTest::newRow("JSON body that does not parse")
        << true << true << rawRequest("POST", "/plain", kGoodHeaders + json, R"({"a":)") << QStringList{"parse"};
    // A JSON content type promises a document, and an empty body is not one, so this counts as a
    // parse problem even though the declared length of 0 is correct.
    QTest::newRow("empty JSON body") << true << true << rawRequest("POST", "/plain", kGoodHeaders + json, "")
                                     << QStringList{"parse"};
    // The body would not parse as JSON, so this row passes only if the content type decides
    // whether the check is made.
    QTest::newRow("form body is not JSON-checked")
        << true << true
        << rawRequest("POST", "/plain", kGoodHeaders + "Content-Type: application/x-www-form-urlencoded\r\n", "{oops")
        << QStringList{};
}

void TestFakeService::recordsProblems()
{
    QFETCH(bool, checkHeaders);
    QFETCH(bool, checkPlatform);
    QFETCH(QByteArray, raw);
    QFETCH(QStringList, expected);

    FakeService service;
    QVERIFY(service.listen());
    // Both switches are set before the client sends, since the checks are made on requests as they
    // arrive.
    service.setCheckClientHeaders(checkHeaders);
    service.setCheckPlatform(checkPlatform);
    service.routeJson("/plain", Json{{"ok", true}});
    service.routeJson("/wp-json/velmora/v1/x", Json{{"ok", true}});

    RawClient client(service.port());
    QVERIFY(client.waitConnected());
    client.send(raw);
    const auto responses = client.waitResponses(1);
    QCOMPARE(responses.size(), 1);
    QCOMPARE(responses[0].statusLine, QByteArray("HTTP/1.1 200 OK")); // still handled
    QCOMPARE(service.requests().size(), 1);

    const QStringList problems = service.problems();
    // Comparing the sizes first catches surplus problems and also keeps the index in the loop
    // below within range.
    QCOMPARE(problems.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        QVERIFY2(problems[i].contains(expected[i]), qPrintable(problems[i]));

    service.clearRecords();
    QVERIFY(service.problems().isEmpty());
    QVERIFY(service.requests().isEmpty());
}

// rawPath and platform are what the request sends, the sign* columns what its signature covers;
// rows that let the two differ show which parts are signed. Some values are markers: a signature
// of "-" sends none, "upper" sends the computed one in capitals, and a skew of -1 selects the
// fixed time of the known vectors.
void TestFakeService::checksSignatures_data()
{
    QTest::addColumn<QByteArray>("rawPath");
    QTest::addColumn<QString>("platform"); // null: not sent
    QTest::addColumn<QString>("signPlatform");
    QTest::addColumn<QString>("signRoute");
    QTest::addColumn<qint64>("timeOffset"); // "_t" relative to the local clock
    QTest::addColumn<qint64>("skew");
    QTest::addColumn<QByteArray>("signingKey");
    QTest::addColumn<QString>("nonce"); // empty: a fresh one
    QTest::addColumn<QByteArray>("signature"); // empty: computed over the sign* columns
    QTest::addColumn<bool>("accepted");

    const QString windows = QStringLiteral("windows");
    const QByteArray items = "/wp-json/velmora/v1/items";
    const QString route = QStringLiteral("/velmora/v1/items");
    // Works on a copy, since replace changes the array in place. The result has the same length as
    // the real key and differs in several digits.
    const QByteArray wrongKey = QByteArray(kKey).replace('4', '5');

    QTest::newRow("valid") << items << windows << windows << route << 0LL << 0LL << kKey << "" << QByteArray() << true;
    // The path is sent with two trailing slashes and an escaped letter, while the signed route has
    // no slash at the end and the letter decoded. The next row signs the slash as well and is
    // refused.
    QTest::newRow("trailing slash dropped, route decoded")
        << QByteArray("/wp-json/velmora/v1/caf%C3%A9//") << windows << windows << QString::fromUtf8("/velmora/v1/café")
        << 0LL << 0LL << kKey << "" << QByteArray() << true;
    QTest::newRow("trailing slash signed") << QByteArray(items + "/") << windows << windows << route + "/" << 0LL << 0LL
                                           << kKey << "" << QByteArray() << false;
    QTest::newRow("plus in route stays plus") << QByteArray("/wp-json/v1/a+b") << windows << windows << "/v1/a+b" << 0LL
                                              << 0LL << kKey << "" << QByteArray() << true;
    QTest::newRow("plus in route is not a space") << QByteArray("/wp-json/v1/a+b") << windows << windows << "/v1/a b"
                                                  << 0LL << 0LL << kKey << "" << QByteArray() << false;
    // A null platform leaves the parameter out and an empty one sends "platform="; in both cases
    // the signature has to be made with "android".
    QTest::newRow("missing platform signs as android")
        << items << QString() << "android" << route << 0LL << 0LL << kKey << "" << QByteArray() << true;
    QTest::newRow("empty platform signs as android")
        << items << ""
        << "android" << route << 0LL << 0LL << kKey << "" << QByteArray() << true;
    QTest::newRow("platform is signed") << items << windows << "android" << route << 0LL << 0LL << kKey << ""
                                        << QByteArray() << false;
    QTest::newRow("route is signed") << items << windows << windows << "/velmora/v1/other" << 0LL << 0LL << kKey << ""
                                     << QByteArray() << false;
    QTest::newRow("wrong key") << items << windows << windows << route << 0LL << 0LL << wrongKey << "" << QByteArray()
                               << false;
    QTest::newRow("no signature") << items << windows << windows << route << 0LL << 0LL << kKey << "" << QByteArray("-")
                                  << false;
    QTest::newRow("upper-case signature")
        << items << windows << windows << route << 0LL << 0LL << kKey << "" << QByteArray("upper") << false;
    // The nonce has 31 digits instead of 32. The signature is computed correctly over it, so its
    // form is the only ground for refusal; the same goes for the upper-case row.
    QTest::newRow("short nonce") << items << windows << windows << route << 0LL << 0LL << kKey
                                 << "0123456789abcdef0123456789abcde" << QByteArray() << false;
    QTest::newRow("upper-case nonce") << items << windows << windows << route << 0LL << 0LL << kKey
                                      << "0123456789ABCDEF0123456789ABCDEF" << QByteArray() << false;
    // This row and the next two put the limit between 290 and 310 seconds in both directions. The
    // distance of ten seconds or more keeps a slow run from tipping a row over.
    QTest::newRow("inside the window") << items << windows << windows << route << -290LL << 0LL << kKey << ""
                                       << QByteArray() << true;
    QTest::newRow("behind the window") << items << windows << windows << route << -310LL << 0LL << kKey << ""
                                       << QByteArray() << false;
    QTest::newRow("ahead of the window") << items << windows << windows << route << 310LL << 0LL << kKey << ""
                                         << QByteArray() << false;
    // The client signs with the local time while the service runs 1000 seconds ahead, so the
    // request looks 1000 seconds old. In the next row the client adds the same 1000 seconds and is
    // accepted.
    QTest::newRow("service clock ahead, client not")
        << items << windows << windows << route << 0LL << 1000LL << kKey << "" << QByteArray() << false;
    QTest::newRow("service clock ahead, client follows")
        << items << windows << windows << route << 1000LL << 1000LL << kKey << "" << QByteArray() << true;
    // Computed with an independent HMAC implementation; "_t" is 1700000000 on a service clock skewed to match.
    QTest::newRow("known vector") << items << windows << windows << route << 0LL << -1LL << kKey
                                  << "0123456789abcdef0123456789abcdef"
                                  << QByteArray("156551aa622bc31ee6b87a1db0ffc20bb2d7b074cf048a1f4e38016a364f7346")
                                  << true;
    // The signed route is left null because a given signature is sent as it is and signRoute is
    // never read. Passing depends on the service decoding the path, dropping the slash and filling
    // in "android" by itself.
    QTest::newRow("known vector, android, decoded route")
        << QByteArray("/wp-json/velmora/v1/caf%C3%A9/") << QString() << "android" << QString() << 0LL << -1LL << kKey
        << "0123456789abcdef0123456789abcdef"
        << QByteArray("ddab1cc1e04e289780de177d0678507a695db338bbf02efaaa484795760b2023") << true;
}

void TestFakeService::checksSignatures()
{
    QFETCH(QByteArray, rawPath);
    QFETCH(QString, platform);
    QFETCH(QString, signPlatform);
    QFETCH(QString, signRoute);
    QFETCH(qint64, timeOffset);
    QFETCH(qint64, skew);
    QFETCH(QByteArray, signingKey);
    QFETCH(QString, nonce);
    QFETCH(QByteArray, signature);
    QFETCH(bool, accepted);

    const qint64 now = QDateTime::currentSecsSinceEpoch();
    qint64 time = now + timeOffset;
    if (skew == -1) { // known vector: move the service's clock to its time
        // The difference becomes the skew of the service, so a timestamp long past counts as the
        // present and the fixed signature stays inside the time window whenever the test runs.
        time = 1700000000;
        skew = time - now;
    }
    if (nonce.isEmpty())
        nonce = freshNonce();
    if (signature.isEmpty())
        signature = qtSignature(signingKey, signPlatform, signRoute, time, nonce);
    else if (signature == "upper")
        signature = qtSignature(signingKey, signPlatform, signRoute, time, nonce).toUpper();

    FakeService service;
    QVERIFY(service.listen());
    // The service keeps the right key in each row; only the client's signingKey varies.
    service.setSigningKey(kKey);
    service.setClockSkew(skew);
    service.setCheckPlatform(false); // checked on its own elsewhere
    int calls = 0;
    // Decodes the escapes but keeps plus signs and trailing slashes, because the route has to
    // match the path as the service records it. Dropping the slash concerns the signed route, not
    // the routing.
    const QString path = QUrl::fromPercentEncoding(rawPath);
    service.route(path, [&calls](const FakeRequest &) {
        ++calls;
        return FakeResponse::json(Json{{"ok", true}});
    });

    // "a=1" takes no part in the signature, so accepted rows also show that further parameters do
    // not disturb it.
    QByteArray target = rawPath + "?a=1";
    if (!platform.isNull())
        target += "&platform=" + platform.toUtf8();
    target += "&_t=" + QByteArray::number(time) + "&_n=" + nonce.toUtf8();
    if (signature != "-")
        target += "&_s=" + signature;

    RawClient client(service.port());
    QVERIFY(client.waitConnected());
    client.send(rawRequest("GET", target));
    const auto responses = client.waitResponses(1);
    QCOMPARE(responses.size(), 1);

    // A refused request is recorded too, but it does not count as a problem: the client learns of
    // it from the 403 alone.
    QCOMPARE(service.requestCount(path), 1);
    QVERIFY2(service.problems().isEmpty(), qPrintable(service.problems().join('\n')));
    if (accepted) {
        QCOMPARE(responses[0].statusLine, QByteArray("HTTP/1.1 200 OK"));
        QCOMPARE(calls, 1);
        return;
    }
    QCOMPARE(responses[0].statusLine, QByteArray("HTTP/1.1 403 Forbidden"));
    // The refusal has to come before the handler, so a request with a bad signature never reaches
    // the route.
    QCOMPARE(calls, 0);
    const Json body = Json::parse(responses[0].body.toStdString());
    const qint64 serverTime = body["data"]["server_time"].get<qint64>();
    // One second of tolerance, because the clock may tick over between the answer and this
    // comparison.
    QVERIFY(qAbs(serverTime - service.serverTime()) <= 1);
    // The time is taken from the answer itself, having been checked above, so the rest of the body
    // can be compared byte for byte, including the order of the keys.
    const Json expected = Json{{"code", "velmora_bad_signature"},
                               {"message", "Invalid request signature"},
                               {"data", Json{{"status", 403}, {"server_time", serverTime}}}};
    QCOMPARE(responses[0].body, QByteArray::fromStdString(expected.dump()));
}

void TestFakeService::refusesReplayedNonce()
{
    FakeService service;
    QVERIFY(service.listen());
    service.setSigningKey(kKey);
    service.routeJson("/wp-json/velmora/v1/items", Json{{"ok", true}});

    const qint64 time = service.serverTime();
    const QString nonce = freshNonce();
    // The same bytes are sent twice below. Time and signature are right both times, so the second
    // refusal can only come from the repeated nonce.
    const QByteArray target = "/wp-json/velmora/v1/items?platform=windows&_t=" + QByteArray::number(time)
        + "&_n=" + nonce.toLatin1() + "&_s=" + qtSignature(kKey, "windows", "/velmora/v1/items", time, nonce);
    // Correctly signed, but long ago.
    const QString oldNonce = freshNonce();
    // Uses a nonce of its own, so the old time is the only reason to refuse it and not a replay.
    const QByteArray stale = "/wp-json/velmora/v1/items?platform=windows&_t=1000&_n=" + oldNonce.toLatin1()
        + "&_s=" + qtSignature(kKey, "windows", "/velmora/v1/items", 1000, oldNonce);

    RawClient client(service.port());
    QVERIFY(client.waitConnected());
    client.send(rawRequest("GET", target) + rawRequest("GET", target) + rawRequest("GET", stale));
    const auto responses = client.waitResponses(3);
    QCOMPARE(responses.size(), 3);
    QCOMPARE(responses[0].statusLine, QByteArray("HTTP/1.1 200 OK"));
    QCOMPARE(responses[1].statusLine, QByteArray("HTTP/1.1 403 Forbidden"));
    QCOMPARE(responses[2].statusLine, QByteArray("HTTP/1.1 403 Forbidden"));
    QCOMPARE(service.requests().size(), 3);
    QVERIFY2(service.problems().isEmpty(), qPrintable(service.problems().join('\n')));

    // Paths outside the API are never signed.
    service.routeJson("/directory", Json::array());
    // Signing is still switched on here, yet the request carries no "_t", "_n" or "_s" and must be
    // answered.
    client.send(rawRequest("GET", "/directory"));
    QCOMPARE(client.waitResponses(4).size(), 4);
    QCOMPARE(client.responses[3].statusLine, QByteArray("HTTP/1.1 200 OK"));
}

void TestFakeService::writesResponses_data()
{
    QTest::addColumn<bool>("routed");
    QTest::addColumn<FakeResponse>("response");
    QTest::addColumn<QByteArray>("statusLine");
    QTest::addColumn<BytePairs>("headers"); // each must be present exactly once with this value
    QTest::addColumn<QByteArray>("body");

    // The non-ASCII letter takes two bytes in UTF-8, so the json row below fails if the service
    // counts characters instead of bytes for Content-Length.
    const Json value = Json{{"z", 1}, {"a", Json::array({1, "two"})}, {"u", "é"}};
    const QByteArray dumped = QByteArray::fromStdString(value.dump());
    // Brings its own Content-Length. As writesResponses demands each listed header exactly once,
    // the service must not add a second one.
    FakeResponse custom = FakeResponse::html("abcdef", 200);
    custom.headers.append({QByteArray("Content-Length"), QByteArray("6")});
    custom.headers.append({QByteArray("X-Extra"), QByteArray("1")});

    QTest::newRow("json") << true << FakeResponse::json(value) << QByteArray("HTTP/1.1 200 OK")
                          << BytePairs{{"Content-Type", "application/json; charset=UTF-8"},
                                       {"Content-Length", QByteArray::number(dumped.size())},
                                       {"Connection", "keep-alive"}}
                          << dumped;
    QTest::newRow("json error status") << true << FakeResponse::json(Json{{"code", "x"}}, 422)
                                       << QByteArray("HTTP/1.1 422 Unprocessable Content")
                                       << BytePairs{{"Content-Length", "12"}} << QByteArray(R"({"code":"x"})");
    QTest::newRow("html") << true << FakeResponse::html("<p>down</p>", 503)
                          << QByteArray("HTTP/1.1 503 Service Unavailable")
                          << BytePairs{{"Content-Type", "text/html; charset=UTF-8"}, {"Content-Length", "11"}}
                          << QByteArray("<p>down</p>");
    QTest::newRow("empty") << true << FakeResponse::empty(401) << QByteArray("HTTP/1.1 401 Unauthorized")
                           << BytePairs{{"Content-Length", "0"}, {"Connection", "keep-alive"}} << QByteArray();
    QTest::newRow("redirect") << true << FakeResponse::redirect(302, "/elsewhere?x=1")
                              << QByteArray("HTTP/1.1 302 Found")
                              << BytePairs{{"Location", "/elsewhere?x=1"}, {"Content-Length", "0"}} << QByteArray();
    QTest::newRow("own Content-Length kept")
        << true << custom << QByteArray("HTTP/1.1 200 OK") << BytePairs{{"Content-Length", "6"}, {"X-Extra", "1"}}
        << QByteArray("abcdef");
    // The response column is not used in this row: no handler is mounted, so the answer is the
    // service's own.
    QTest::newRow("no route")
        << false << FakeResponse() << QByteArray("HTTP/1.1 404 Not Found")
        << BytePairs{{"Content-Type", "application/json; charset=UTF-8"}}
        << QByteArray(R"({"code":"rest_no_route","message":"No route was found matching the URL and request method",)"
                      R"("data":{"status":404}})");
}

void TestFakeService::writesResponses()
{
    QFETCH(bool, routed);
    QFETCH(FakeResponse, response);
    QFETCH(QByteArray, statusLine);
    QFETCH(BytePairs, headers);
    QFETCH(QByteArray, body);

    FakeService service;
    QVERIFY(service.listen());
    if (routed)
        service.route("/r", [response](const FakeRequest &) { return response; });
    // Were a trailing slash ignored, "/r" would find this route and the "no route" row would not
    // get its 404. The query in the request below has no influence on routing either.
    service.routeJson("/r/", Json::object()); // routing is by the exact path

    RawClient client(service.port());
    QVERIFY(client.waitConnected());
    client.send(rawRequest("GET", "/r?x=1"));
    const auto responses = client.waitResponses(1);
    QCOMPARE(responses.size(), 1);
    QCOMPARE(responses[0].statusLine, statusLine);
    for (const auto &[name, value] : headers) {
        QCOMPARE(responses[0].headerCount(name), 1);
        QCOMPARE(responses[0].header(name), value);
    }
    QCOMPARE(responses[0].body, body);
    // Gives surplus bytes time to arrive before the total is measured.
    QTest::qWait(20);
    // Adds up the size of the message: the status line and its CRLF, then name, value and 4 bytes
    // for ": " and CRLF per header, then the blank line and the body. "Content-Length: 11" counts
    // 14 + 2 + 4 = 20. One byte more on the wire makes the comparison fail.
    QCOMPARE(client.received.size(),
             responses[0].statusLine.size() + 2
                 + std::accumulate(responses[0].headers.cbegin(), responses[0].headers.cend(), qsizetype(0),
                                   [](qsizetype n, const auto &h) { return n + h.first.size() + h.second.size() + 4; })
                 + 2 + body.size()); // nothing beyond the promised body
}

void TestFakeService::pacesDelivery_data()
{
    QTest::addColumn<FakeResponse>("response");
    QTest::addColumn<bool>("headArrives");
    QTest::addColumn<bool>("bodyArrives");
    QTest::addColumn<int>("minFirstByteMs");
    QTest::addColumn<int>("minSpreadMs"); // between the first and the last byte
    QTest::addColumn<int>("minReads");

    // pacesDelivery looks for "Content-Length: 100" literally, so this size and that check belong
    // together.
    const QByteArray body(100, 'x');
    FakeResponse delayed = FakeResponse::html(body, 200);
    delayed.headDelay = 40ms;
    // 100 bytes in pieces of 30 make 30, 30, 30 and 10: four pieces with three gaps of 15 ms
    // between them, or 45 ms. The rows below ask for at least 40 ms and four reads.
    FakeResponse pieces = FakeResponse::html(body, 200);
    pieces.chunkBytes = 30;
    pieces.chunkDelay = 15ms;
    FakeResponse delayedPieces = pieces;
    delayedPieces.headDelay = 20ms;
    FakeResponse stallBody = FakeResponse::html(body, 200);
    stallBody.stallBody = true;
    FakeResponse stallHead = FakeResponse::html(body, 200);
    stallHead.stallHead = true;

    // A little slack below the nominal times for timer rounding.
    QTest::newRow("head delay") << delayed << true << true << 38 << 0 << 1;
    QTest::newRow("body in pieces") << pieces << true << true << 0 << 40 << 4;
    QTest::newRow("head delay, then pieces") << delayedPieces << true << true << 18 << 40 << 4;
    QTest::newRow("stalled body") << stallBody << true << false << 0 << 0 << 1;
    QTest::newRow("stalled head") << stallHead << false << false << 0 << 0 << 0;
}

void TestFakeService::pacesDelivery()
{
    QFETCH(FakeResponse, response);
    QFETCH(bool, headArrives);
    QFETCH(bool, bodyArrives);
    QFETCH(int, minFirstByteMs);
    QFETCH(int, minSpreadMs);
    QFETCH(int, minReads);

    FakeService service;
    QVERIFY(service.listen());
    service.route("/p", [response](const FakeRequest &) { return response; });

    RawClient client(service.port());
    QVERIFY(client.waitConnected());
    client.send(rawRequest("GET", "/p"));
    // The body is nonempty and made of a letter that cannot end a head, so this turns true only
    // once the last piece is in.
    const auto complete = [&] { return client.received.endsWith(response.body); };
    if (bodyArrives)
        QTRY_VERIFY_WITH_TIMEOUT(complete(), 20000);
    else if (headArrives)
        QTRY_VERIFY_WITH_TIMEOUT(client.received.contains("\r\n\r\n"), 20000);
    else
        QTest::qWait(80); // nothing is to come

    const qsizetype headEnd = client.received.indexOf("\r\n\r\n");
    QCOMPARE(headEnd >= 0, headArrives);
    if (headArrives) {
        QVERIFY(client.received.startsWith("HTTP/1.1 200 OK\r\n"));
        QVERIFY(client.received.contains("\r\nContent-Length: 100\r\n")); // the full length, even when stalled
    }
    QCOMPARE(complete(), bodyArrives);
    if (!bodyArrives) {
        // A stalled body must leave exactly the head and its blank line, a stalled head no byte at
        // all, and in both cases the connection stays open.
        QCOMPARE(client.received.size(), headArrives ? headEnd + 4 : 0);
        QCOMPARE(client.socket.state(), QAbstractSocket::ConnectedState);
        return;
    }
    QVERIFY2(client.firstByteMs >= minFirstByteMs, qPrintable(QString::number(client.firstByteMs)));
    QVERIFY2(client.lastByteMs - client.firstByteMs >= minSpreadMs,
             qPrintable(QString::number(client.lastByteMs - client.firstByteMs)));
    QVERIFY2(client.reads >= minReads, qPrintable(QString::number(client.reads)));

    // The connection serves the next request once the slow one is done.
    client.send(rawRequest("GET", "/p"));
    // received still holds the first response, so two bodies are expected in total. Each is a run
    // of exactly 100 letters with a head between them, so neither can match twice.
    QTRY_COMPARE_WITH_TIMEOUT(client.received.count(response.body), 2, 20000);
}

void TestFakeService::survivesClientsLeaving()
{
    FakeService service;
    QVERIFY(service.listen());
    service.route("/slow", [](const FakeRequest &) {
        FakeResponse r = FakeResponse::html(QByteArray(400, 'y'), 200);
        r.chunkBytes = 10;
        r.chunkDelay = 2ms;
        return r;
    });
    service.route("/late", [](const FakeRequest &) {
        FakeResponse r = FakeResponse::empty(204);
        r.headDelay = 20ms;
        return r;
    });
    service.routeJson("/ok", Json{{"ok", true}});

    {
        RawClient pieces(service.port());
        RawClient late(service.port());
        QVERIFY(pieces.waitConnected() && late.waitConnected());
        pieces.send(rawRequest("GET", "/slow"));
        late.send(rawRequest("GET", "/late"));
        // Together with the next line this makes sure that the service has begun one body and
        // knows of the other request before the clients leave.
        QTRY_VERIFY(!pieces.received.isEmpty());
        QTRY_COMPARE(service.requests().size(), 2);
        // abort() drops the connection at once, without waiting for pending data or an orderly
        // close.
        pieces.socket.abort();
        late.socket.abort();
    }
    QTest::qWait(60); // past every timer the abandoned responses had running

    RawClient client(service.port());
    QVERIFY(client.waitConnected());
    client.send(rawRequest("GET", "/ok"));
    QCOMPARE(client.waitResponses(1).size(), 1);

    // A request line the service cannot read gets a 400 and a closed connection.
    RawClient garbage(service.port());
    QVERIFY(garbage.waitConnected());
    // A well-formed request follows the unreadable line in the same write. Just one response is
    // expected, so the service must not go on reading after the 400.
    garbage.send("NONSENSE\r\n\r\nGET /ok HTTP/1.1\r\n\r\n");
    const auto responses = garbage.waitResponses(1);
    QCOMPARE(responses.size(), 1);
    QCOMPARE(responses[0].statusLine, QByteArray("HTTP/1.1 400 Bad Request"));
    QVERIFY(garbage.waitDisconnected());
    // The one problem belongs to the unreadable line; clients that leave in the middle of an
    // answer are not recorded as one.
    QCOMPARE(service.problems().size(), 1);
}

void TestFakeService::destructionCancelsPendingWork()
{
    // Held by pointer so that the test can destroy the service at a chosen moment while the
    // clients live on.
    auto service = std::make_unique<FakeService>();
    QVERIFY(service->listen());
    const auto slowRoute = [&](const QString &path, auto tweak) {
        // tweak is captured by value because the handler stays with the service long after this
        // helper has returned.
        service->route(path, [tweak](const FakeRequest &) {
            FakeResponse r = FakeResponse::html(QByteArray(300, 'z'), 200);
            tweak(r);
            return r;
        });
    };
    // 300 bytes in pieces of 10 make 30 pieces with 29 gaps of 5 ms, about 145 ms, which leaves
    // most of the body outstanding when the service is destroyed shortly after the first bytes.
    slowRoute("/pieces", [](FakeResponse &r) {
        r.chunkBytes = 10;
        r.chunkDelay = 5ms;
    });
    slowRoute("/delay", [](FakeResponse &r) { r.headDelay = 40ms; });
    slowRoute("/stallhead", [](FakeResponse &r) { r.stallHead = true; });
    slowRoute("/stallbody", [](FakeResponse &r) { r.stallBody = true; });

    // The clients sit behind pointers because a RawClient cannot be moved: it owns a socket, and
    // its handler refers to its address.
    std::vector<std::unique_ptr<RawClient>> clients;
    for (const char *path : {"/pieces", "/delay", "/stallhead", "/stallbody"}) {
        clients.push_back(std::make_unique<RawClient>(service->port()));
        QVERIFY(clients.back()->waitConnected());
        clients.back()->send(rawRequest("GET", path));
    }
    // One more connection that closes by itself just before the service goes.
    RawClient closing(service->port());
    QVERIFY(closing.waitConnected());
    // Four and not five, since the closing connection never sends a request.
    QTRY_COMPARE(service->requests().size(), 4);
    QTRY_VERIFY(!clients[0]->received.isEmpty());
    closing.socket.disconnectFromHost();
    // Runs the events already pending, so that the disconnect is under way when the service goes.
    QCoreApplication::processEvents();

    service.reset();
    // Even the stalled connections, which would stay open forever otherwise, have to be closed by
    // the destructor.
    for (const auto &client : clients)
        QVERIFY(client->waitDisconnected());
    QTest::qWait(60); // the timers that were pending must not fire into freed memory
    // The body was cut off: destroying the service must not push out the remaining pieces first.
    QVERIFY(!clients[0]->received.endsWith(QByteArray(300, 'z')));
}

void TestFakeService::readsMultipartFromQt()
{
    FakeService service;
    QVERIFY(service.listen());
    service.routeJson("/upload", Json{{"ok", true}});

    auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    const auto addField = [multipart](const QByteArray &disposition, const QByteArray &value) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
        part.setBody(value);
        multipart->append(part);
    };
    addField(R"(form-data; name="title")", QString::fromUtf8("Grüße aus Köln").toUtf8());
    addField(R"(form-data; name="empty")", "");
    // The line breaks inside and at the end of this value must survive, although CRLF also
    // separates the parts. The next value starts with two dashes as a boundary line does, but must
    // be read as content.
    addField(R"(form-data; name="lines")", "one\r\ntwo\r\n");
    addField(R"(form-data; name="file"; filename="a.txt")", "--not a boundary--");

    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(service.url("/upload")));
    // Sets the two headers the service checks by default, so that the test can demand an empty
    // problem list at the end.
    request.setHeader(QNetworkRequest::UserAgentHeader, "VelmoraDesktop/0.1");
    request.setRawHeader("Accept", "application/json");
    QPointer<QNetworkReply> reply = manager.post(request, multipart);
    // The network manager reads from the multipart object while it sends, so that object has to
    // live as long as the reply; as its child it is also deleted with it.
    multipart->setParent(reply);
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 20000);
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(reply->readAll(), QByteArray(R"({"ok":true})"));
    delete reply;

    const FakeRequest *received = service.lastRequest("/upload");
    // lastRequest gives a pointer, so it is checked before the first use.
    QVERIFY(received);
    // The fields come in the order they were added, and the file part appears under its name with
    // the filename left out. The parentheses around the expected list keep the macro from
    // splitting it at its commas.
    QCOMPARE(received->formFields(),
             (Pairs{{"title", QString::fromUtf8("Grüße aus Köln")},
                    {"empty", ""},
                    {"lines", "one\r\ntwo\r\n"},
                    {"file", "--not a boundary--"}}));
    QVERIFY2(service.problems().isEmpty(), qPrintable(service.problems().join('\n')));

    // Any other body has no form fields.
    FakeRequest plain = *received;
    plain.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    QVERIFY(plain.formFields().isEmpty());
}

// Runs the slots with a QCoreApplication, which supplies the event loop the sockets and timers
// need without requiring a display. In a grouped build testgroup.h redefines this macro so that it
// registers the test instead of defining main().
QTEST_GUILESS_MAIN(TestFakeService)
#include "tst_fakeservice.moc"
