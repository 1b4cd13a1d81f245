#include "core/base/applog.h"
#include "core/base/errors.h"
#include "core/base/tasks.h"
#include "core/net/request.h"
#include "core/net/trustedroots.h"
#include "support/fakeservice.h"
#include "support/waits.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSemaphore>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

using namespace velmora;

namespace {

// Runs openssl in the given folder, so the arguments can use bare file names. False covers a tool
// that did not start, took longer than 30 seconds or ended with a non-zero code.
bool run(const QString &dir, const QStringList &args)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral("openssl"), args);
    return p.waitForFinished(30000) && p.exitCode() == 0;
}

// An unreadable file gives empty bytes, so a missing one shows up later as a null certificate or
// an empty list.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A TLS server on loopback answering every request with "ok".
class TlsServer : public QSslServer
{
public:
    TlsServer(const QSslCertificate &cert, const QSslKey &key)
    {
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.setLocalCertificate(cert);
        conf.setPrivateKey(key);
        // The client is not asked for a certificate; only the server's is under test.
        conf.setPeerVerifyMode(QSslSocket::VerifyNone);
        setSslConfiguration(conf);
        connect(this, &QSslServer::pendingConnectionAvailable, this, [this] {
            // One signal can stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
                    // Qt writes out what is still buffered before it closes, so the answer is not
                    // cut off.
                    socket->disconnectFromHost();
                });
            }
        });
    }
};

} // namespace

class TestTrustedRoots : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    QByteArray caPem_;
    QSslCertificate serverCert_;
    QSslKey serverKey_;

    // Waits for one request and returns its status, or -1 for a NetworkError such as a refused
    // certificate. A new client each time means no connection kept from an earlier call can hide a
    // change of trust.
    int get(const QString &url)
    {
        QNetworkAccessManager client;
        HttpExchange ex;
        ex.request = QNetworkRequest(QUrl(url));
        ex.timeout = std::chrono::milliseconds(10000);
        try {
            return velmora::waitFor(exchange(&client, ex)).status;
        } catch (const NetworkError &) {
            return -1;
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(QSslSocket::supportsSsl());
        const QString d = dir_.path();
        // A test root and a server certificate for 127.0.0.1 signed by it.
        QVERIFY(run(d,
                    {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days",
                     "2", "-subj", "/CN=Velmora Test Root"}));
        QVERIFY(run(d,
                    {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr", "-subj",
                     "/CN=127.0.0.1"}));
        QFile ext(d + "/ext.cnf");
        QVERIFY(ext.open(QIODevice::WriteOnly));
        // The address goes into the certificate at signing, since the client compares it with the
        // host in the URL.
        ext.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n");
        // Closing flushes the text to disk before openssl reads it.
        ext.close();
        QVERIFY(run(d,
                    {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                     "-out", "server.pem", "-days", "2", "-extfile", "ext.cnf"}));
        caPem_ = readAll(d + "/ca.pem");
        serverCert_ = QSslCertificate(readAll(d + "/server.pem"));
        serverKey_ = QSslKey(readAll(d + "/server.key"), QSsl::Rsa);
        QVERIFY(!serverCert_.isNull());
        QVERIFY(!serverKey_.isNull());
        AppLog::init(d);
    }

    void addingKeepsTheSystemRoots()
    {
        const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
        QVERIFY(!system.isEmpty());
        // This configuration starts without roots of its own, so a size of system plus one shows
        // that the call brings the system's roots in as well.
        QSslConfiguration context;
        addRootCertificates(context, caPem_);
        const QList<QSslCertificate> roots = context.caCertificates();
        QCOMPARE(roots.size(), system.size() + 1);
        QVERIFY(roots.contains(QSslCertificate(caPem_)));
        QVERIFY(roots.contains(system.first()));

        // A second bundle adds to what is there; a repeated one adds nothing.
        addRootCertificates(context, caPem_);
        QCOMPARE(context.caCertificates().size(), system.size() + 1);

        QVERIFY_THROWS_EXCEPTION(FormatError, addRootCertificates(context, "not a certificate"));
    }

    void bundledRootsAreCompiledIn()
    {
        const QList<QSslCertificate> bundled =
            QSslCertificate::fromData(readAll(QString::fromLatin1(bundledRootsResource)), QSsl::Pem);
        QVERIFY(bundled.size() >= 1);
    }

    // The bundle is read on the thread pool; a request made meanwhile is only
    // sent once the bundle is in the default trust.
    void requestsWaitForTheBundle()
    {
        // Nothing under way: ready at once.
        auto idle = bundledRootsReady();
        QVERIFY(idle.isReady());

        testing::FakeService service;
        service.setCheckClientHeaders(false);
        QVERIFY(service.listen());
        service.routeJson("/ping", {{"ok", true}});

        // The pool's only thread is held, so the bundle waits behind it.
        QThreadPool *pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        pool->setMaxThreadCount(1);
        // Starts at zero, so the job below blocks its thread until the release further down.
        QSemaphore held;
        pool->start([&held] { held.acquire(); });
        startTrustingBundledRoots();

        QNetworkAccessManager client;
        HttpExchange ex;
        ex.request = QNetworkRequest(QUrl(service.url("/ping")));
        bool done = false;
        int status = 0;
        // A named coroutine lambda: its captures live as long as the test.
        auto send = [&]() -> QCoro::Task<> {
            auto answer = exchange(&client, ex);
            status = (co_await std::move(answer)).status;
            done = true;
        };
        auto sending = send();
        // Runs the event loop for a while: a request that did not wait for the bundle would reach
        // the service in this time.
        QTest::qWait(200);
        QCOMPARE(service.requestCount("/ping"), 0);
        QVERIFY(!done);

        held.release();
        QTRY_VERIFY(done);
        QCOMPARE(status, 200);
        QCOMPARE(service.requestCount("/ping"), 1);
        const QList<QSslCertificate> bundled =
            QSslCertificate::fromData(readAll(QString::fromLatin1(bundledRootsResource)), QSsl::Pem);
        QVERIFY(QSslConfiguration::defaultConfiguration().caCertificates().contains(bundled.first()));
        // The blocking job uses the semaphore on this stack, so the pool is drained before the
        // function returns.
        pool->waitForDone();
        pool->setMaxThreadCount(threads);
    }

    // Runs last: it changes the process-wide default trust.
    void tlsServerSignedByAnAddedRoot()
    {
        TlsServer server(serverCert_, serverKey_);
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const QString url = QStringLiteral("https://127.0.0.1:%1/").arg(server.serverPort());
        QCOMPARE(get(url), -1); // unknown root

        // An unreadable bundle is logged and leaves the trust as it was.
        velmora::waitFor(trustBundledRoots(dir_.path() + "/missing.pem"));
        QVERIFY(readAll(AppLog::filePath()).contains("bundled roots not loaded: "));

        velmora::waitFor(trustBundledRoots(dir_.path() + "/ca.pem"));
        // Same server and same address as in the refused request; only the trust has changed.
        QCOMPARE(get(url), 200);
        // The system roots are still trusted next to the added ones.
        const QList<QSslCertificate> roots = QSslConfiguration::defaultConfiguration().caCertificates();
        QVERIFY(roots.contains(QSslConfiguration::systemCaCertificates().first()));

        velmora::waitFor(trustBundledRoots());
        const QList<QSslCertificate> bundled =
            QSslCertificate::fromData(readAll(QString::fromLatin1(bundledRootsResource)), QSsl::Pem);
        QVERIFY(QSslConfiguration::defaultConfiguration().caCertificates().contains(bundled.first()));
        // Loading the bundled roots added to the trust and did not replace it, so the test root
        // still counts.
        QCOMPARE(get(url), 200);
    }

    void cleanupTestCase() { AppLog::reset(); }
};

QTEST_GUILESS_MAIN(TestTrustedRoots)
#include "tst_trustedroots.moc"
