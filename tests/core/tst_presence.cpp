/*
 * Checks how the program describes its device and how it tells the service that the user is active
 * or has closed it. A fake device identity supplies the machine id and system build, from which
 * the device fields are made; startPresence() posts them with a status, repeatedly, to a fake
 * service whose records the tests read. The timing values are global, so a test that changes them
 * puts them back for the next one. The device fields are kept once built, so they have to be reset
 * before a changed identity takes effect.
 */
#include "core/base/appinfo.h"
#include "core/base/tasks.h"
#include "core/net/request.h"
#include "core/store/storage.h"
#include "core/system/device.h"
#include "core/system/presence.h"

#include "support/fakeplatform.h"
#include "support/fakeservice.h"
#include "support/testutil.h"
#include "support/waits.h"

#include <velmora/settings.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using velmora::testing::FakeDeviceIdentity;
using velmora::testing::FakeRequest;
using velmora::testing::FakeResponse;
using velmora::testing::FakeService;
using namespace std::chrono_literals;

namespace {

using velmora::testing::testKey;
const QString statusPath = QStringLiteral("/wp-json/v1/user-status");

// Works out the expected value independently: the SHA-256 of the prefix followed by the id, as 64
// lowercase hex digits.
QString fingerprintOf(const QString &id)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray(settings::fingerprintPrefix) + id.toUtf8(), QCryptographicHash::Sha256)
            .toHex());
}

// Lists the reported statuses in the order of the service's records and skips other paths. A body
// without a status adds an empty string, so it still shows in a comparison.
QStringList statusesOf(const FakeService &service)
{
    QStringList out;
    for (const FakeRequest &r : service.requests()) {
        if (r.path == statusPath)
            out << QString::fromStdString(r.json().value("status", std::string()));
    }
    return out;
}

} // namespace

class TestPresence : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowsNames_data();
    void windowsNames();
    void fieldsFromTheMachineId();
    void randomIdIsKeptAcrossStarts();
    void bodyKeyOrderAndToken();
    void reportsAtOnceAndEveryInterval();
    void noRouteTurnsPresenceOff();
    void closedIsBoundedAndSilent();

private:
    // Not owned here: init() hands the object over to the platform layer and keeps this pointer so
    // that tests can change the answers.
    FakeDeviceIdentity *identity = nullptr;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<FakeService> service;
};

void TestPresence::initTestCase()
{
    setSigningKey(testKey);
    // Short enough for a test to see several reports within a second.
    PresenceTiming::interval = 150ms;
    // Long enough for a loaded machine to answer "closed"; the test of the
    // bound sets its own.
    PresenceTiming::closedTimeout = 1min;
}

void TestPresence::init()
{
    auto fake = std::make_unique<FakeDeviceIdentity>();
    // The pointer has to be taken before the move below empties the unique_ptr.
    identity = fake.get();
    identity->machine = "3f2a0c7e9b1d4e56a8c0f1e2d3c4b5a6";
    identity->build = 22631;
    platform::setDeviceIdentity(std::move(fake));
    // Drops the fields an earlier test left behind. They are built again on first use, so the
    // version set at the end of init() is still picked up.
    resetDeviceFields();
    dir = std::make_unique<QTemporaryDir>();
    storage = velmora::waitFor(Storage::open(dir->path(), this));
    service = std::make_unique<FakeService>();
    QVERIFY(service->listen());
    service->setSigningKey(testKey);
    service->routeJson(statusPath, Json{{"success", true}});
    authToken.clear();
    appVersion = "1.5.0";
}

void TestPresence::cleanup()
{
    // Reporting stops first, so no timer can send to a service that is being torn down.
    resetPresence();
    QVERIFY2(service->problems().isEmpty(), qPrintable(service->problems().join('\n')));
    service.reset();
    // The store is deleted before the temporary directory that holds its files.
    delete storage.data();
    dir.reset();
    platform::setDeviceIdentity(nullptr);
}

void TestPresence::windowsNames_data()
{
    QTest::addColumn<qint64>("build");
    QTest::addColumn<QString>("name");
    QTest::newRow("11") << qint64(22631) << "Windows 11 (22631)";
    // Build 22000 is the first to be named 11, and 21999 still counts as 10.
    QTest::newRow("11 first") << qint64(22000) << "Windows 11 (22000)";
    QTest::newRow("10 last") << qint64(21999) << "Windows 10 (21999)";
    QTest::newRow("10") << qint64(19045) << "Windows 10 (19045)";
    QTest::newRow("8.1") << qint64(9600) << "Windows 8.1 (9600)";
    QTest::newRow("8") << qint64(9200) << "Windows 8 (9200)";
    QTest::newRow("7") << qint64(7601) << "Windows 7 (7601)";
    // A build of 0 means unknown and gives the bare name without brackets.
    QTest::newRow("unknown") << qint64(0) << "Windows";
}

void TestPresence::windowsNames()
{
    QFETCH(qint64, build);
    QFETCH(QString, name);
    QCOMPARE(windowsName(build), name);
}

void TestPresence::fieldsFromTheMachineId()
{
    const Json &fields = deviceFields();
    QCOMPARE(QString::fromStdString(fields["fingerprint"]), fingerprintOf("3f2a0c7e9b1d4e56a8c0f1e2d3c4b5a6"));
    QCOMPARE(QString::fromStdString(fields["deviceId"]), QStringLiteral("Windows 11 (22631)"));
    QCOMPARE(QString::fromStdString(fields["appVersion"]), QStringLiteral("1.5.0"));
    // With a machine id at hand, no random id may be created and stored.
    QVERIFY(!storage->hasKey("deviceId"));

    // A system other than Windows names itself.
    resetDeviceFields();
    // The build number is still set at this point, so a name given by the system takes precedence
    // over the one derived from the build.
    identity->name = "Debian GNU/Linux 12 (6.1.0-18-amd64)";
    QCOMPARE(QString::fromStdString(deviceFields()["deviceId"]), *identity->name);
}

void TestPresence::randomIdIsKeptAcrossStarts()
{
    identity->machine.reset();
    identity->build.reset();
    // A copy, not a reference, because the fields are reset and rebuilt before the comparison
    // below.
    const Json first = deviceFields();
    const QString stored = storage->getString("deviceId");
    // Without a machine id, 32 random hex digits take its place. They are stored, and the
    // fingerprint is made from them in the same way.
    QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(stored).hasMatch());
    QCOMPARE(QString::fromStdString(first["fingerprint"]), fingerprintOf(stored));
    QCOMPARE(QString::fromStdString(first["deviceId"]), QStringLiteral("Windows"));
    // The next start of the process reads the same id back.
    resetDeviceFields();
    QVERIFY(deviceFields()["fingerprint"] == first["fingerprint"]);
    QCOMPARE(storage->getString("deviceId"), stored);
}

void TestPresence::bodyKeyOrderAndToken()
{
    authToken = "tok-9";
    startPresence(service->url(statusPath));
    QTRY_COMPARE(service->requestCount(statusPath), 1);
    const FakeRequest *r = service->lastRequest(statusPath);
    // Matched against the raw body, as parsing it would lose the key order. The anchors at both
    // ends also rule out extra keys.
    static const QRegularExpression order(
        R"re(^\{"fingerprint":"[0-9a-f]{64}","deviceId":"Windows 11 \(22631\)","appVersion":"1\.5\.0","status":"active"\}$)re");
    QVERIFY2(order.match(QString::fromUtf8(r->body)).hasMatch(), r->body.constData());
    QCOMPARE(r->header("Authorization"), QByteArray("Bearer tok-9"));
}

void TestPresence::reportsAtOnceAndEveryInterval()
{
    // With an interval far away, the first report can only be the immediate one.
    PresenceTiming::interval = 10min;
    startPresence(service->url(statusPath));
    QTRY_COMPARE(service->requestCount(statusPath), 1);
    PresenceTiming::interval = 150ms;
    // Clears the count so that the first report of the next start is counted from zero.
    service->clearRecords();
    QElapsedTimer clock;
    clock.start();
    startPresence(service->url(statusPath));
    // A slow turn of the loop may let a fourth report in before the count is
    // read; the third cannot come before two intervals.
    QTRY_VERIFY(service->requestCount(statusPath) >= 3);
    // Reports are due at about 0, 150 and 300 ms, so the third needs two intervals. The 20 ms
    // allow for timers that fire slightly early.
    QVERIFY(clock.elapsed() >= 2 * 150 - 20);

    // Restarting reports at once again (the interval far away again, so that
    // only the immediate report can be counted).
    PresenceTiming::interval = 10min;
    service->clearRecords();
    startPresence(service->url(statusPath));
    QTRY_COMPARE(service->requestCount(statusPath), 1);
    // Closing stops the reports: the last one says so and no timer is left.
    velmora::waitFor(reportClosed());
    // The records were cleared before the last start, so they hold its immediate report and the
    // closing one.
    QCOMPARE(statusesOf(*service), (QStringList{"active", "closed"}));
    QVERIFY(!presenceRunning());
    PresenceTiming::interval = 150ms;
}

void TestPresence::noRouteTurnsPresenceOff()
{
    startPresence(service->url(statusPath));
    QTRY_COMPARE(service->requestCount(statusPath), 1);
    startPresence(QString());
    QVERIFY(!presenceRunning());
    // Without an address "closed" is not sent: the step ends at once,
    // without waiting for anything.
    auto closing = reportClosed();
    // Checked before the event loop gets a turn, so the task must already be finished when it is
    // returned.
    QVERIFY(closing.isReady());
    QCOMPARE(statusesOf(*service), QStringList{"active"});
}

void TestPresence::closedIsBoundedAndSilent()
{
    service->route(statusPath, [](const FakeRequest &r) {
        FakeResponse response = FakeResponse::json(Json{{"success", true}});
        // Just the closing report is left without an answer; the regular one is answered normally.
        if (r.json().value("status", std::string()) == "closed")
            response.stallHead = true;
        return response;
    });
    // The regular reports wait far longer than the test does: only the short
    // wait of "closed" can end this one.
    const auto saved = PresenceTiming::timeout;
    PresenceTiming::timeout = 10min;
    PresenceTiming::closedTimeout = 2s;
    startPresence(service->url(statusPath));
    QTRY_COMPARE(service->requestCount(statusPath), 1);
    QElapsedTimer clock;
    clock.start();
    auto closing = reportClosed(); // never throws
    // The bound of 2 s lies within the 5 s that QTRY_VERIFY waits by default.
    QTRY_VERIFY(closing.isReady());
    // Put back before the remaining checks, because a failed check leaves the function at once.
    PresenceTiming::timeout = saved;
    PresenceTiming::closedTimeout = 1min;
    // Shows that the wait ran up to its 2 s bound and did not end early; 100 ms are allowed for
    // timer inaccuracy.
    QVERIFY(clock.elapsed() >= 1900);
    // The closing report did reach the service, even though no answer came back.
    QTRY_COMPARE(statusesOf(*service), (QStringList{"active", "closed"}));
}

QTEST_GUILESS_MAIN(TestPresence)
#include "tst_presence.moc"
