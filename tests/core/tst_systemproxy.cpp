#include "core/base/errors.h"
#include "core/base/tasks.h"
#include "core/net/httpclient.h"
#include "core/net/request.h"
#include "core/net/systemproxy.h"

#include "support/fakeservice.h"
#include "support/metatypes.h"

#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace velmora;
using velmora::testing::FakeResponse;
using velmora::testing::FakeService;

namespace {

using Values = std::optional<platform::ProxyValues>;

// What the replaced source hands out, and how often it was asked. Tests change the values between
// lookups, and the count tells a fresh read from a kept reading.
struct Scenario
{
    int reads = 0;
    // An empty optional stands for settings that could not be read, which is different from
    // settings that say the proxy is off.
    Values values;
};

// The lambda keeps a reference, so later changes to the scenario show up at the next read. The
// scenario must outlive every lookup made through this source.
void useValues(Scenario &scenario)
{
    SystemProxy::setSource([&scenario] {
        ++scenario.reads;
        return scenario.values;
    });
}

// A port on loopback where nothing listens.
quint16 deadPort()
{
    QTcpServer server;
    // Without a port argument the system picks a free one. The number has to be read before
    // close(), since a closed server reports port 0.
    server.listen(QHostAddress::LocalHost);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// Every URL through the given proxy, then (optionally) directly.
class FixedProxyFactory : public QNetworkProxyFactory
{
public:
    FixedProxyFactory(quint16 port, bool direct) : port_(port), direct_(direct) { }
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &) override
    {
        // The list is in order of preference: the proxy comes first and the direct entry is the
        // fallback behind it. The query is ignored, so no bypass rule applies here.
        QList<QNetworkProxy> out{QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), port_)};
        if (direct_)
            out << QNetworkProxy(QNetworkProxy::NoProxy);
        return out;
    }

private:
    quint16 port_;
    bool direct_;
};

} // namespace

// QtTest runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row.
class TestSystemProxy : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every table row too, and also after a failed check. The findProxy rows count on
    // it: each expects exactly one read, which fails if the reading of the row before is still
    // kept.
    void cleanup() { SystemProxy::reset(); }

    void strip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("plain") << "proxy.local:8080" << std::optional<QString>("proxy.local:8080");
        QTest::newRow("scheme in capitals, slashes") << " HTTP://Proxy:80/// " << std::optional<QString>("Proxy:80");
        QTest::newRow("socks scheme") << "socks://s:1080" << std::optional<QString>("s:1080");
        QTest::newRow("digit in the scheme") << "socks5://s:1080" << std::optional<QString>("socks5://s:1080");
        // When nothing is left the result is an empty optional, not an empty string.
        QTest::newRow("only a scheme") << "http://" << std::optional<QString>();
        QTest::newRow("slashes") << "///" << std::optional<QString>();
        QTest::newRow("digits are no scheme") << "1http://x:1" << std::optional<QString>("1http://x:1");
    }
    void strip()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(SystemProxy::_strip(text), expected);
    }

    void parseProxyServer_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<std::optional<QString>>("http");
        QTest::addColumn<std::optional<QString>>("https");
        using O = std::optional<QString>;
        QTest::newRow("one address for both") << "proxy.local:8080" << O("proxy.local:8080") << O("proxy.local:8080");
        // With no https part the http address serves both schemes. The ftp part is ignored.
        QTest::newRow("http only serves https too")
            << "http=10.0.0.1:3128;ftp=10.0.0.2:21" << O("10.0.0.1:3128") << O("10.0.0.1:3128");
        QTest::newRow("per scheme") << "HTTP = a:1 ; https=https://b:2/" << O("a:1") << O("b:2");
        // The fallback works the other way as well: the https address serves http.
        QTest::newRow("https only") << "https=b:2" << O("b:2") << O("b:2");
        QTest::newRow("socks only") << "socks=s:1080" << O() << O();
        // The empty second http part wipes out a:1, and http then falls back to the https address
        // b:2.
        QTest::newRow("later part wins, even empty") << "http=a:1;http=;https=b:2" << O("b:2") << O("b:2");
        // A part with a second equals sign is dropped whole, so neither "a" nor "a=1" becomes the
        // http address and b:2 fills in.
        QTest::newRow("part with two =") << "http=a=1;https=b:2" << O("b:2") << O("b:2");
        QTest::newRow("nothing left") << "http://" << O() << O();
    }
    void parseProxyServer()
    {
        QFETCH(QString, server);
        QFETCH(std::optional<QString>, http);
        QFETCH(std::optional<QString>, https);
        const QStringList bypass{QStringLiteral("<local>")};
        const auto reading = SystemProxy::parseProxyServer(server, bypass);
        // In every row the two expected addresses are both present or both empty, so the http
        // column alone tells whether a reading is expected at all.
        QCOMPARE(reading.has_value(), http.has_value());
        if (reading) {
            QCOMPARE(reading->http, http);
            QCOMPARE(reading->https, https);
            QCOMPARE(reading->bypass, bypass);
        }
    }

    void bypassed_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("bypass");
        QTest::addColumn<bool>("direct");
        const QStringList corp{QStringLiteral("*.corp.example"), QStringLiteral("<local>")};
        QTest::newRow("wildcard, any case") << "http://Files.Corp.Example/a" << corp << true;
        // The star stands for the text before ".corp.example", and the bare domain has no such
        // dot.
        QTest::newRow("wildcard needs the dot") << "http://corp.example/" << corp << false;
        // The <local> entry covers host names without a dot.
        QTest::newRow("plain machine name") << "https://intranet/" << corp << true;
        QTest::newRow("localhost always") << "http://localhost:81/" << QStringList() << true;
        QTest::newRow("127.0.0.1 always") << "http://127.0.0.1/" << QStringList() << true;
        QTest::newRow("other host") << "http://example.org/" << QStringList() << false;
        // The star is the one wildcard. If the question mark stood for a character, "a?.org" would
        // cover ab.org.
        QTest::newRow("? is literal") << "http://ab.org/" << QStringList{"a?.org"} << false;
        // A star may span dots: here it stands for "1.cdn".
        QTest::newRow("star in the middle") << "http://img1.cdn.net/" << QStringList{"img*.net"} << true;
        QTest::newRow("whole host must match") << "http://xexample.org/" << QStringList{"example.org"} << false;
        // The entry is compared with the host alone, and "intra.net" is not "intra.net:8080".
        QTest::newRow("port is not part of the host")
            << "http://intra.net:8080/" << QStringList{"intra.net:8080"} << false;
        QTest::newRow("star alone") << "http://any.where/" << QStringList{"*"} << true;
        QTest::newRow("ip wildcard") << "http://10.1.2.3/" << QStringList{"10.*"} << true;
    }
    void bypassed()
    {
        QFETCH(QString, url);
        QFETCH(QStringList, bypass);
        QFETCH(bool, direct);
        QCOMPARE(SystemProxy::_bypassed(QUrl(url), bypass), direct);
    }

    // The hosts the token may reach over plain http are exactly the ones no
    // proxy ever sees.
    void thisMachineNeverThroughTheProxy_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("loopback");
        QTest::newRow("localhost") << "http://localhost:81/" << true;
        QTest::newRow("localhost in capitals") << "http://LOCALHOST/" << true;
        QTest::newRow("127.0.0.1") << "http://127.0.0.1/" << true;
        QTest::newRow("127.0.0.2") << "http://127.0.0.2:8618/" << true;
        QTest::newRow("end of 127/8") << "http://127.255.255.254/" << true;
        QTest::newRow("::1") << "http://[::1]:8618/" << true;
        // The same address in another spelling has to give the same answer.
        QTest::newRow("::1 written long") << "http://[0:0:0:0:0:0:0:1]/" << true;
        QTest::newRow("another machine") << "http://example.org/" << false;
        // This name and the next merely contain the text of a loopback host. A test by suffix or
        // prefix would take them for this machine.
        QTest::newRow("a name ending in localhost") << "http://evil-localhost/" << false;
        QTest::newRow("a name under localhost's address") << "http://127.0.0.1.example.org/" << false;
        QTest::newRow("a neighbour of 127/8") << "http://128.0.0.1/" << false;
        QTest::newRow("::2") << "http://[::2]/" << false;
    }
    void thisMachineNeverThroughTheProxy()
    {
        QFETCH(QString, url);
        QFETCH(bool, loopback);
        QCOMPARE(isLoopbackHost(QUrl(url).host()), loopback);
        // The bypass list is empty, so a true result can come only from the built-in rule. The
        // override in the scenario below is blank for the same reason.
        QCOMPARE(SystemProxy::_bypassed(QUrl(url), {}), loopback);
        Scenario scenario{0, platform::ProxyValues{1, "proxy.example:3128", ""}};
        useValues(scenario);
        QCOMPARE(SystemProxy::findProxy(QUrl(url)),
                 loopback ? QStringLiteral("DIRECT") : QStringLiteral("PROXY proxy.example:3128; DIRECT"));
    }

    void findProxy_data()
    {
        QTest::addColumn<Values>("values");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        // What mpvProxy() should return. It takes no URL, so it gives the https address, s:2 in
        // the split rows, even where the URL itself goes direct.
        QTest::addColumn<QString>("mpv");
        using V = platform::ProxyValues;
        const Values simple = V{1, "proxy.local:8080", ""};
        QTest::newRow("http url") << simple << "http://example.org/a"
                                  << "PROXY proxy.local:8080; DIRECT"
                                  << "http://proxy.local:8080";
        QTest::newRow("https url") << simple << "https://example.org/a"
                                   << "PROXY proxy.local:8080; DIRECT"
                                   << "http://proxy.local:8080";
        const Values split = V{1, "http=h:1;https=s:2", "*.corp.example;<local>"};
        QTest::newRow("per scheme http") << split << "http://example.org/"
                                         << "PROXY h:1; DIRECT"
                                         << "http://s:2";
        QTest::newRow("per scheme https") << split << "HTTPS://example.org/"
                                          << "PROXY s:2; DIRECT"
                                          << "http://s:2";
        QTest::newRow("bypass entry") << split << "https://a.Corp.Example/"
                                      << "DIRECT"
                                      << "http://s:2";
        // The override is cut at semicolons and each piece is trimmed and lower-cased, with empty
        // pieces doing no harm: " *.CORP.example ;; " acts as "*.corp.example".
        QTest::newRow("override trimmed and lower-cased")
            << Values(V{1, "p:1", " *.CORP.example ;; "}) << "http://x.corp.example/"
            << "DIRECT"
            << "http://p:1";
        // The enable value decides first; a server that is filled in does not count while it is 0.
        QTest::newRow("disabled") << Values(V{0, "proxy.local:8080", ""}) << "http://example.org/"
                                  << "DIRECT"
                                  << "";
        // The low 32 bits of this value are all zero, so narrowing it to an int would turn an
        // enabled proxy into a disabled one.
        QTest::newRow("64-bit enable") << Values(V{qint64(1) << 40, "p:1", ""}) << "http://example.org/"
                                       << "PROXY p:1; DIRECT"
                                       << "http://p:1";
        QTest::newRow("blank server") << Values(V{1, "   ", ""}) << "http://example.org/"
                                      << "DIRECT"
                                      << "";
        QTest::newRow("socks only") << Values(V{1, "socks=s:1080", ""}) << "http://example.org/"
                                    << "DIRECT"
                                    << "";
        QTest::newRow("unreadable") << Values() << "http://example.org/"
                                    << "DIRECT"
                                    << "";
        QTest::newRow("localhost") << simple << "http://localhost/"
                                   << "DIRECT"
                                   << "http://proxy.local:8080";
    }
    void findProxy()
    {
        QFETCH(Values, values);
        QFETCH(QString, url);
        QFETCH(QString, expected);
        QFETCH(QString, mpv);
        Scenario scenario{0, values};
        useValues(scenario);
        QCOMPARE(SystemProxy::findProxy(QUrl(url)), expected);
        QCOMPARE(SystemProxy::mpvProxy(), mpv);
        // Both lookups above must share one reading.
        QCOMPARE(scenario.reads, 1);
    }

    void rereadAfterInterval()
    {
        qint64 now = 1'000'000;
        // The clock reads the local variable by reference, so adding to it moves time on without
        // any waiting.
        SystemProxy::setClock([&now] { return now; });
        Scenario scenario{0, platform::ProxyValues{0, "", ""}};
        useValues(scenario);
        const QUrl url(QStringLiteral("http://example.org/"));

        QCOMPARE(SystemProxy::findProxy(url), QStringLiteral("DIRECT"));
        scenario.values = platform::ProxyValues{1, "p:1", ""};
        // One unit short of the interval, so the new values must not be seen yet.
        now += SystemProxy::rereadInterval.count() - 1;
        // Within the interval the empty reading is kept.
        QCOMPARE(SystemProxy::findProxy(url), QStringLiteral("DIRECT"));
        QCOMPARE(SystemProxy::mpvProxy(), QString());
        QCOMPARE(scenario.reads, 1);

        // The age of the reading is now exactly the interval, and that is already enough to read
        // again.
        now += 1;
        QCOMPARE(SystemProxy::findProxy(url), QStringLiteral("PROXY p:1; DIRECT"));
        QCOMPARE(scenario.reads, 2);

        // A failed read gives no proxy until the next interval.
        scenario.values.reset();
        now += SystemProxy::rereadInterval.count();
        QCOMPARE(SystemProxy::findProxy(url), QStringLiteral("DIRECT"));
        // The values are good again at once, but the failed read counts as a reading with its own
        // time. The lookup below is served from it and the count stays at 3.
        scenario.values = platform::ProxyValues{1, "p:1", ""};
        QCOMPARE(SystemProxy::findProxy(url), QStringLiteral("DIRECT"));
        QCOMPARE(scenario.reads, 3);

        // A clock that went back reads again instead of keeping the reading for ever.
        now -= 60'000;
        // The age is now minus 60,000, which a plain comparison with the interval would take for a
        // fresh reading.
        QCOMPARE(SystemProxy::findProxy(url), QStringLiteral("PROXY p:1; DIRECT"));
        QCOMPARE(scenario.reads, 4);
    }

    void factoryAnswersPerUrl()
    {
        Scenario scenario{0, platform::ProxyValues{1, "http=h:3128;https=user:pw@s:8443", "<local>"}};
        useValues(scenario);
        // The client is made without a parent, so the unique_ptr owns it. The factory fetched next
        // belongs to the client and must not be deleted here.
        std::unique_ptr<QNetworkAccessManager> client(SystemProxyOverrides::createHttpClient(nullptr));
        QNetworkProxyFactory *factory = client->proxyFactory();
        QVERIFY(factory);

        auto http = factory->queryProxy(QNetworkProxyQuery(QUrl(QStringLiteral("http://example.org/"))));
        // The two entries mirror the text "PROXY h:3128; DIRECT": the proxy first, then the direct
        // fallback.
        QCOMPARE(http.size(), 2);
        QCOMPARE(http[0].type(), QNetworkProxy::HttpProxy);
        QCOMPARE(http[0].hostName(), QStringLiteral("h"));
        QCOMPARE(http[0].port(), 3128);
        QCOMPARE(http[1].type(), QNetworkProxy::NoProxy);

        auto https = factory->queryProxy(QNetworkProxyQuery(QUrl(QStringLiteral("https://example.org/"))));
        // The address "user:pw@s:8443" has to be taken apart into host, port, user and password.
        QCOMPARE(https[0].hostName(), QStringLiteral("s"));
        QCOMPARE(https[0].port(), 8443);
        QCOMPARE(https[0].user(), QStringLiteral("user"));
        QCOMPARE(https[0].password(), QStringLiteral("pw"));

        auto local = factory->queryProxy(QNetworkProxyQuery(QUrl(QStringLiteral("http://intranet/"))));
        // The name has no dot, so <local> covers it and the direct entry stands alone, with no
        // proxy before it.
        QCOMPARE(local.size(), 1);
        QCOMPARE(local[0].type(), QNetworkProxy::NoProxy);

        // Installed as the process-wide way clients are made.
        SystemProxyOverrides::install();
        std::unique_ptr<QNetworkAccessManager> made(createHttpClient(nullptr));
        QVERIFY(dynamic_cast<_SystemProxyFactory *>(made->proxyFactory()));
        // The client factory is set through a function of its own, apart from SystemProxy, so the
        // test clears it here.
        setHttpClientFactory({});
    }

#ifndef Q_OS_WIN
    // The posix back-end reads the proxy environment variables.
    void environmentValues_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QStringList() << "http://example.org/"
                              << "DIRECT";
        // The scheme and the trailing slash are stripped, and the http address serves the https
        // URL.
        QTest::newRow("lower case") << QStringList{"http_proxy=http://p:3128/"} << "https://example.org/"
                                    << "PROXY p:3128; DIRECT";
        QTest::newRow("upper case, per scheme")
            << QStringList{"HTTP_PROXY=h:1", "HTTPS_PROXY=s:2"} << "https://example.org/"
            << "PROXY s:2; DIRECT";
        // The list is split at commas, and the leading dot does not stop a.corp.example from
        // matching.
        QTest::newRow("no_proxy domain and its sub-domains")
            << QStringList{"http_proxy=p:1", "no_proxy=.corp.example, other.org"} << "http://a.corp.example/"
            << "DIRECT";
        QTest::newRow("no_proxy domain itself")
            << QStringList{"http_proxy=p:1", "NO_PROXY=corp.example"} << "http://corp.example/"
            << "DIRECT";
        // A match has to begin at a dot or cover the whole host, so xcorp.example is not under
        // corp.example.
        QTest::newRow("no_proxy no suffix match")
            << QStringList{"http_proxy=p:1", "no_proxy=corp.example"} << "http://xcorp.example/"
            << "PROXY p:1; DIRECT";
    }
    void environmentValues()
    {
        QFETCH(QStringList, environment);
        QFETCH(QString, url);
        QFETCH(QString, expected);
        // Both spellings of each name are cleared before and after, so that neither the machine's
        // own settings nor an earlier row decides the result.
        const char *names[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "no_proxy", "NO_PROXY"};
        for (const char *name : names)
            qunsetenv(name);
        // The pair is cut at its first equals sign; further ones stay part of the value.
        for (const QString &pair : environment)
            qputenv(pair.section(u'=', 0, 0).toLatin1().constData(), pair.section(u'=', 1).toUtf8());
        // No source was set in this test, so the lookup goes to the real back-end.
        QCOMPARE(SystemProxy::findProxy(QUrl(url)), expected);
        for (const char *name : names)
            qunsetenv(name);
    }
#endif

    void clientsGoThroughTheProxy()
    {
        // A stand-in proxy that records the request line and answers itself.
        QTcpServer proxy;
        QVERIFY(proxy.listen(QHostAddress::LocalHost));
        QByteArray requestLine;
        connect(&proxy, &QTcpServer::newConnection, this, [&] {
            QTcpSocket *socket = proxy.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [&requestLine, socket] {
                const QByteArray head = socket->readAll();
                requestLine = head.left(head.indexOf("\r\n"));
                // The length of 2 matches the body "ok", so the client knows the answer is
                // complete.
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
                socket->disconnectFromHost();
            });
        });
        // The port is known only once the proxy listens, so the scenario is built after that.
        Scenario scenario{0, platform::ProxyValues{1, QStringLiteral("127.0.0.1:%1").arg(proxy.serverPort()), ""}};
        useValues(scenario);
        SystemProxyOverrides::install();
        std::unique_ptr<QNetworkAccessManager> client(createHttpClient(nullptr));
        // The client already has its proxy factory, so clearing the process-wide one does not
        // change how the request below travels.
        setHttpClientFactory({});
        HttpExchange ex;
        // This host need not resolve: the client connects to the proxy and passes the name on in
        // the request line.
        ex.request = QNetworkRequest(QUrl(QStringLiteral("http://films.example/list?a=1")));
        const HttpResponse response = velmora::waitFor(exchange(client.get(), ex));
        QCOMPARE(response.status, 200);
        // The full URL in the request line is the form used towards a proxy. A direct request
        // would read "GET /list?a=1 HTTP/1.1".
        QCOMPARE(requestLine, QByteArray("GET http://films.example/list?a=1 HTTP/1.1"));
    }

    void unreachableProxyRetriesDirect_data()
    {
        QTest::addColumn<bool>("directAllowed");
        QTest::addColumn<bool>("post");
        QTest::newRow("get, direct allowed") << true << false;
        QTest::newRow("post, direct allowed") << true << true;
        // With no direct entry in the list the failure has to reach the caller.
        QTest::newRow("proxy only") << false << false;
    }
    void unreachableProxyRetriesDirect()
    {
        QFETCH(bool, directAllowed);
        QFETCH(bool, post);
        FakeService service;
        QVERIFY(service.listen());
        service.setCheckClientHeaders(false);
        // The route sends the received body back, and the service also records the request for the
        // checks below.
        service.route(QStringLiteral("/thing"), [](const auto &request) {
            return FakeResponse::json(Json{{"got", request.body.toStdString()}});
        });
        QNetworkAccessManager client;
        // The client takes ownership of the factory, hence the bare new.
        client.setProxyFactory(new FixedProxyFactory(deadPort(), directAllowed));

        HttpExchange ex;
        ex.request = QNetworkRequest(QUrl(service.url(QStringLiteral("/thing"))));
        if (post) {
            ex.method = HttpMethod::Post;
            ex.body = Json{{"a", 1}};
        }
        try {
            const HttpResponse response = velmora::waitFor(exchange(&client, ex));
            // Getting a response in the proxy-only row is itself a failure.
            QVERIFY(directAllowed);
            QCOMPARE(response.status, 200);
            // Exactly one request arrived: the attempt at the dead port never reached the service
            // and the retry was made once. For a post, the check below shows that the retry
            // carried the body.
            QCOMPARE(service.requestCount(QStringLiteral("/thing")), 1);
            if (post)
                QVERIFY(service.lastRequest(QStringLiteral("/thing"))->json() == (Json{{"a", 1}}));
        } catch (const NetworkError &e) {
            QVERIFY2(!directAllowed, e.what());
            // Nothing may have slipped past the proxy when the direct way was not offered.
            QCOMPARE(service.requestCount(QStringLiteral("/thing")), 0);
        }
        QVERIFY(service.problems().isEmpty());
    }
};

// The sockets need an event loop but nothing here needs a display, so the main without a GUI is
// enough.
QTEST_GUILESS_MAIN(TestSystemProxy)
#include "tst_systemproxy.moc"
