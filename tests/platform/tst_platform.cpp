/*
 * Checks the platform back-ends through their public functions. Some tests work on objects fresh
 * from the make functions, while the fakes test swaps the shared identity, proxy settings and
 * launcher and then brings the real ones back by setting nullptr. Shared objects and environment
 * variables outlive a single test, so a test that changes them also has to undo the change.
 */
#include "platform/platform.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTest>

using namespace velmora;

// The back-ends of this system, read for real.
class TestPlatform : public QObject
{
    Q_OBJECT

private slots:
    void deviceIdentity();
    void secretsStayUsable();
    void fakesReplaceTheBackEnds();
    void proxyFromTheEnvironment();
};

void TestPlatform::deviceIdentity()
{
    const auto identity = platform::makeDeviceIdentity();
    // A machine without an id passes; only an id that is given must be 32 lowercase hex digits.
    if (const auto id = identity->machineId())
        QVERIFY2(QRegularExpression("^[0-9a-f]{32}$").match(*id).hasMatch(), qPrintable(*id));
#ifndef Q_OS_WIN
    QVERIFY(!identity->windowsBuild());
    QVERIFY(identity->systemName());
    QVERIFY(!identity->systemName()->isEmpty());
#endif
}

void TestPlatform::secretsStayUsable()
{
    const auto protector = platform::makeSecretProtector();
    // The letter lies outside Latin-1, so a round trip that narrowed the text would not give the
    // same string back.
    const QString secret = QStringLiteral("token-ۀ-1");
    const QString stored = protector->protect(secret);
    QVERIFY(protector->isProtected(stored));
    QCOMPARE(protector->unprotect(stored), secret);
}

void TestPlatform::fakesReplaceTheBackEnds()
{
    struct Fixed : platform::DeviceIdentity
    {
        std::optional<QString> machineId() const override { return QStringLiteral("fixed"); }
        std::optional<qint64> windowsBuild() const override { return 19045; }
        std::optional<QString> systemName() const override { return std::nullopt; }
    };
    platform::setDeviceIdentity(std::make_unique<Fixed>());
    QCOMPARE(platform::deviceIdentity().machineId(), QStringLiteral("fixed"));
    platform::setDeviceIdentity(nullptr);
    // An empty optional also differs from "fixed", so this holds on machines that have no id.
    QVERIFY(platform::deviceIdentity().machineId() != QStringLiteral("fixed"));

    struct NoProxy : platform::ProxySettings
    {
        std::optional<platform::ProxyValues> read() const override { return std::nullopt; }
    };
    platform::setProxySettings(std::make_unique<NoProxy>());
    QVERIFY(!platform::proxySettings().read());
    platform::setProxySettings(nullptr);
    // Having a value at all tells the real reader from the fake; its content depends on the
    // machine and is not compared.
    QVERIFY(platform::proxySettings().read());

    struct NoFiles : platform::Launcher
    {
        QStringList registeredBrowserCommands() const override { return {}; }
        bool startProcess(const QString &, const QStringList &) const override { return false; }
        bool startCommandLine(const QString &, const QString &, const QString &) const override { return false; }
        bool shellOpen(const QString &) const override { return false; }
        bool showInFileManager(const QString &, const QString &) const override { return false; }
        bool fileExists(const QString &) const override { return false; }
        std::optional<QString> environmentValue(const QString &) const override { return std::nullopt; }
    };
    // The running test program surely exists as a file, so a false answer can only come from the
    // fake.
    const QString self = QCoreApplication::applicationFilePath();
    platform::setLauncher(std::make_unique<NoFiles>());
    QVERIFY(!platform::launcher().fileExists(self));
    platform::setLauncher(nullptr);
    QVERIFY(platform::launcher().fileExists(self));
}

void TestPlatform::proxyFromTheEnvironment()
{
#ifdef Q_OS_WIN
    QSKIP("Windows reads the registry");
#else
    const auto settings = platform::makeProxySettings();
    qputenv("http_proxy", "http://p:3128/");
    qputenv("HTTPS_PROXY", "s:8443");
    qputenv("no_proxy", ".corp.example");
    // The object was made before the variables were set, so read() has to look at the environment
    // when called. The variables go again before the first check, because a failing check returns
    // at once.
    const auto values = settings->read();
    qunsetenv("http_proxy");
    qunsetenv("HTTPS_PROXY");
    qunsetenv("no_proxy");
    QVERIFY(values);
    QCOMPARE(values->enable, 1);
    QCOMPARE(values->server, QStringLiteral("http=http://p:3128/;https=s:8443"));
    // The leading dot is dropped and the entry becomes two: the host itself and a wildcard for its
    // subdomains.
    QCOMPARE(values->override, QStringLiteral("corp.example;*.corp.example"));
#endif
}

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
