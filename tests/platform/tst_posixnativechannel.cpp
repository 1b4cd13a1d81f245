/*
 * Drives PosixNativeChannel through invoke() and checks both its replies and what it does outside.
 * The shared channel from init() has a dead bus and a launcher that records commands instead of
 * starting them, and run() turns its callback into a return value. The notice test builds its own
 * channel on a private dbus-daemon, where FakeNotifications stands in for the desktop and keeps
 * what arrives. Rows for the two data-driven tests come from their _data methods.
 */
#include "platform/posix/nativechannel.h"
#include "support/waits.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora::platform;

// The notification daemon's side of the session bus, as a desktop has it.
class FakeNotifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QStringList capabilities;
    QList<QStringList> notices; // summary, body
    // Counts the capability queries, so the test can tell whether the channel remembers the
    // answer.
    int asked = 0;

public slots:
    QStringList GetCapabilities()
    {
        ++asked;
        return capabilities;
    }
    // Qt derives the D-Bus signature from these parameter types, so the unused ones must stay for
    // the call to match. The returned id is the number of notices so far: 1 for the first, 2 for
    // the second.
    uint Notify(const QString &, uint, const QString &, const QString &summary, const QString &body,
                const QStringList &, const QVariantMap &, int)
    {
        notices.append({summary, body});
        return uint(notices.size());
    }
};

class TestPosixNativeChannel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void methodsWithoutBus();
    void noticeBodyIsNeverMarkup_data();
    void noticeBodyIsNeverMarkup();
    void revealOpensTheFolderWithAnArgumentList_data();
    void revealOpensTheFolderWithAnArgumentList();

private:
    NativeResult run(const std::string &method, const NativeValue &argument);
    // One entry per launch: the program first, then its arguments.
    QList<QStringList> launched_;
    bool launchResult_ = true;
    std::unique_ptr<PosixNativeChannel> channel_;
};

// Qt Test calls this before every test function and again before every data row, so recorded
// launches never carry over.
void TestPosixNativeChannel::init()
{
    launched_.clear();
    launchResult_ = true;
    // A bus address that leads nowhere: the D-Bus parts see no session bus.
    const QDBusConnection none =
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/velmora-bus"), QStringLiteral("none"));
    QVERIFY(!none.isConnected());
    // The launcher reads launchResult_ at each launch, so a test can change the outcome after the
    // channel exists.
    channel_ = std::make_unique<PosixNativeChannel>(none, [this](const QString &program, const QStringList &args) {
        launched_.append(QStringList{program} + args);
        return launchResult_;
    });
}

// Waits for the reply by running the event loop, so it works whether the callback comes inside
// invoke() or later. On a timeout the test is marked failed and the caller gets a "no reply"
// failure.
NativeResult TestPosixNativeChannel::run(const std::string &method, const NativeValue &argument)
{
    std::optional<NativeResult> result;
    channel_->invoke(method, argument, [&](NativeResult r) { result = std::move(r); });
    // QTRY_VERIFY leaves by a plain return, which a function with a result cannot contain; the
    // lambda takes that return instead.
    [&] { QTRY_VERIFY(result.has_value()); }();
    return result.value_or(NativeResult::failure("no reply"));
}

void TestPosixNativeChannel::methodsWithoutBus()
{
    NativeResult r = run("vibrate", NativeValue::null());
    QVERIFY(!r.ok);
    QVERIFY(QString::fromStdString(r.error).contains("no implementation"));

    // Without a bus, progress still answers ok with null, unlike the notice below, which must
    // report a failure.
    r = run("setProgress", NativeValue::of(std::int64_t(40)));
    QVERIFY(r.ok);
    QCOMPARE(r.value.type, NativeValue::Type::Null);

    r = run("notify",
            NativeValue::of(std::vector<std::pair<std::string, NativeValue>>{
                {"title", NativeValue::of(std::string("t"))}, {"body", NativeValue::of(std::string("b"))}}));
    QVERIFY(!r.ok);

    r = run("pickFolder", NativeValue::of(std::string("/tmp")));
    QVERIFY(!r.ok);
    QVERIFY(QString::fromStdString(r.error).startsWith("no folder picker"));
    // None of the calls above may fall back to starting a program.
    QVERIFY(launched_.isEmpty());
}

void TestPosixNativeChannel::noticeBodyIsNeverMarkup_data()
{
    QTest::addColumn<QStringList>("capabilities");
    QTest::addColumn<QString>("sentBody");
    const QString title =
        QStringLiteral("<a href=\"https://x.example/\">فیلم</a> & <img src=\"file:///etc/passwd\"/> <b>");
    // With "body-markup" the angle brackets and ampersands must arrive as entities, while the
    // quotes stay. The second row lacks that capability, so the same text must arrive unchanged,
    // or users would see the entities.
    QTest::newRow("daemon reads markup") << QStringList{"body", "body-markup", "actions"}
                                         << QStringLiteral("&lt;a href=\"https://x.example/\"&gt;فیلم&lt;/a&gt; &amp; "
                                                           "&lt;img src=\"file:///etc/passwd\"/&gt; &lt;b&gt;");
    QTest::newRow("daemon reads plain text") << QStringList{"body"} << title;
}

void TestPosixNativeChannel::noticeBodyIsNeverMarkup()
{
    // A session bus of the test's own, with a notification daemon on it.
    QProcess daemon;
    // With --nofork the daemon stays our child, so kill() below reaches it. The address it prints
    // is the only way to find this bus.
    daemon.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address"});
    if (!daemon.waitForStarted())
        QSKIP("no dbus-daemon here");
    // Started does not mean ready: the address line may come a little later.
    QTRY_VERIFY(daemon.canReadLine());
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    QFETCH(QStringList, capabilities);
    QFETCH(QString, sentBody);
    // Names of this row's own: a row that failed leaves its connections behind.
    const QString serviceName = QStringLiteral("notifications ") + QString::fromUtf8(QTest::currentDataTag());
    const QString clientName = QStringLiteral("client ") + QString::fromUtf8(QTest::currentDataTag());
    const QString body =
        QStringLiteral("<a href=\"https://x.example/\">فیلم</a> & <img src=\"file:///etc/passwd\"/> <b>");
    {
        // This block ends the channel and both connection objects before the names are
        // disconnected, since Qt keeps a connection open while an object still refers to it.
        QDBusConnection service = QDBusConnection::connectToBus(address, serviceName);
        QVERIFY(service.isConnected());
        FakeNotifications fake;
        fake.capabilities = capabilities;
        // The object is registered before the service name, so a client that finds the name also
        // finds the object.
        QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &fake,
                                       QDBusConnection::ExportAllSlots));
        QVERIFY(service.registerService(QStringLiteral("org.freedesktop.Notifications")));
        QDBusConnection client = QDBusConnection::connectToBus(address, clientName);
        QVERIFY(client.isConnected());
        PosixNativeChannel channel(client, [](const QString &, const QStringList &) { return true; });
        const NativeValue notice = NativeValue::of(std::vector<std::pair<std::string, NativeValue>>{
            {"title", NativeValue::of(std::string("دانلود <b>کامل</b> شد"))},
            {"body", NativeValue::of(body.toStdString())}});
        // Two notices through one channel: both must be escaped alike, and the second must not ask
        // for the capabilities again.
        for (int i = 0; i < 2; ++i) {
            std::optional<NativeResult> result;
            channel.invoke("notify", notice, [&](NativeResult r) { result = std::move(r); });
            QTRY_VERIFY(result.has_value());
            QVERIFY2(result->ok, result->error.c_str());
        }
        QCOMPARE(fake.notices.size(), 2);
        for (const QStringList &sent : fake.notices) {
            // The summary is plain text by the protocol: sent as it is.
            QCOMPARE(sent[0], QStringLiteral("دانلود <b>کامل</b> شد"));
            QCOMPARE(sent[1], sentBody);
        }
        QCOMPARE(fake.asked, 1);
    }
    QDBusConnection::disconnectFromBus(serviceName);
    QDBusConnection::disconnectFromBus(clientName);
    daemon.kill();
    daemon.waitForFinished();
}

void TestPosixNativeChannel::revealOpensTheFolderWithAnArgumentList_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("launches");
    QTest::newRow("plain") << "film.mkv" << true;
    QTest::newRow("shell characters") << "a; rm -rf ~ $(x) `y`.mkv" << true;
    QTest::newRow("leading dash") << "--help" << true;
    // The empty name creates no file, so the path stays at missing.mkv, which does not exist.
    QTest::newRow("missing") << "" << false;
}

// Checks that revealing a file opens its folder, with the folder as a single argument. A missing
// file is not an error: the reply is ok and its boolean says whether something was opened.
void TestPosixNativeChannel::revealOpensTheFolderWithAnArgumentList()
{
    QFETCH(QString, name);
    QFETCH(bool, launches);
    QTemporaryDir dir;
    QString path = dir.filePath("missing.mkv");
    if (!name.isEmpty()) {
        path = dir.filePath(name);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    NativeResult r = run("reveal", NativeValue::of(path.toStdString()));
    QVERIFY(r.ok);
    QCOMPARE(r.value.type, NativeValue::Type::Bool);
    QCOMPARE(r.value.boolean, launches);
    if (launches) {
        QCOMPARE(launched_.size(), 1);
        // Only the folder is passed, so neither shell characters nor a leading dash in the file
        // name reach the command.
        QCOMPARE(launched_[0], (QStringList{"xdg-open", QDir(dir.path()).absolutePath()}));
        // An opener that fails to start answers false.
        launchResult_ = false;
        r = run("reveal", NativeValue::of(path.toStdString()));
        QVERIFY(r.ok && !r.value.boolean);
    } else {
        QVERIFY(launched_.isEmpty());
    }
    // A path of the wrong type is no file.
    r = run("reveal", NativeValue::of(true));
    QVERIFY(r.ok && !r.value.boolean);
}

QTEST_GUILESS_MAIN(TestPosixNativeChannel)
#include "tst_posixnativechannel.moc"
