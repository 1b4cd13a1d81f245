#include "platform/platform.h"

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
};

void TestPlatform::deviceIdentity()
{
    const auto identity = platform::makeDeviceIdentity();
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
    QVERIFY(platform::deviceIdentity().machineId() != QStringLiteral("fixed"));
}

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
