// The self-update from end to end: the real client against the demo service,
// which offers an update whose installer is the signed stand-in. Clicks made
// through the start options open the dialog and install; the stand-in
// records that it was started, and the client closes itself.

#include "support/clientprocess.h"
#include "support/qmlwarnings.h"

#include <velmora/settings.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run
{
    bool serviceUp = false; // our own service took the port
    int exitCode = -1;
    QString record; // what the stand-in wrote
    QString log; // the client's log.txt
    QStringList installers;
};

// Runs the demo service with the options and the client with the clicks,
// until the client ends (by itself, or after its screenshot). When the run is
// to start the installer, waits for the stand-in's whole line.
Run runClient(const QStringList &serviceOptions, const QString &clicks, bool screenshot, bool installs)
{
    Run out;
    QTemporaryDir dir;
    const QString home = dir.path();
    QDir().mkpath(home + "/data/Velmora");
    QFile store(home + "/data/Velmora/storage.json");
    if (!store.open(QIODevice::WriteOnly))
        return out;
    // The demo's announcement already seen: its dialog would cover the title bar.
    store.write("{\"theme\":\"dark\",\"announcementCount_demo-1\":3}\n");
    store.close();

    QProcess service;
    service.setReadChannel(QProcess::StandardError);
    service.start(QStringLiteral(VELMORA_BUILD_DIR "/dev/velmora-demo-service"),
                  QStringList{"--port", QString::number(velmora::settings::demoPort)} + serviceOptions);
    // It says so once it listens, or that it cannot (another one has the port).
    QByteArray said;
    while (!said.contains("listening on") && service.waitForReadyRead(10000))
        said += service.readAllStandardError();
    out.serviceUp = said.contains("listening on");
    if (!out.serviceUp) {
        qWarning("%s", said.constData());
        service.kill();
        service.waitForFinished(5000);
        return out;
    }

    QProcessEnvironment env = velmora::testing::clientEnvironment(home);
    env.insert("VELMORA_START_CLICKS", clicks);
    env.insert("VELMORA_INSTALLER_RECORD", home + "/record.txt");
    if (screenshot)
        env.insert("VELMORA_SCREENSHOT", home + "/last.png");
    QProcess client;
    client.setProcessEnvironment(env);
    client.setProcessChannelMode(QProcess::ForwardedChannels);
    client.start(QStringLiteral(VELMORA_BUILD_DIR "/src/Velmora"), {});
    if (client.waitForFinished(90000))
        out.exitCode = client.exitCode();
    else
        client.kill();
    client.waitForFinished(5000);
    service.terminate();
    if (!service.waitForFinished(5000)) {
        service.kill();
        service.waitForFinished(5000);
    }

    // The stand-in runs detached: wait until it has written its line (a
    // stand-in that should not have run gets a few seconds to show).
    const auto written = [&home] {
        QFile file(home + "/record.txt");
        return file.open(QIODevice::ReadOnly) && file.readAll().endsWith('\n');
    };
    (void)QTest::qWaitFor(written, installs ? 60000 : 5000);
    QFile record(home + "/record.txt");
    if (record.open(QIODevice::ReadOnly))
        out.record = QString::fromUtf8(record.readAll());
    QFile log(home + "/data/Velmora/log.txt");
    if (log.open(QIODevice::ReadOnly))
        out.log = QString::fromUtf8(log.readAll());
    out.installers = QDir(home + "/tmp").entryList({"Velmora-update-*"}, QDir::Dirs);
    return out;
}

} // namespace

class TestUpdateRoad : public QObject
{
    Q_OBJECT

private slots:
    void requiredUpdateInstallsAndCloses()
    {
        // Blocked boot, "نصب نسخه جدید", then the dialog's install button.
        const Run run = runClient({"--update=required"}, "installButton,updateInstall", false, true);
        QVERIFY2(run.serviceUp, "the demo service could not listen on its port");
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(velmora::testing::qmlWarningsInLog(run.log).isEmpty(), qPrintable(run.log));
        QVERIFY2(run.record.contains("with: /VERYSILENT /SUPPRESSMSGBOXES /NORESTART /UPDATE\n"),
                 qPrintable(run.record + run.log));
        QCOMPARE(run.record.count(u'\n'), 1);
        QVERIFY2(!run.log.contains("update install failed"), qPrintable(run.log));
        // The verified installer stays for the installer.
        QCOMPARE(run.installers.size(), 1);
    }

    void rejectedSignatureStartsNothing()
    {
        // The title bar's pill; the error text shows once the check fails.
        const Run run = runClient({"--update=optional", "--update-answer=bad-signature"},
                                  "updateButton,updateInstall,updateErrorText", true, false);
        QVERIFY2(run.serviceUp, "the demo service could not listen on its port");
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(velmora::testing::qmlWarningsInLog(run.log).isEmpty(), qPrintable(run.log));
        QVERIFY2(run.record.isEmpty(), qPrintable(run.record));
        QVERIFY2(run.log.contains("update signature rejected: SignatureException: signature does not match the file"),
                 qPrintable(run.log));
        QVERIFY2(run.log.contains("update install failed: SignatureException"), qPrintable(run.log));
        QVERIFY(!run.log.contains("start click: nothing shown"));
        // The rejected file is gone with its folder.
        QCOMPARE(run.installers.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestUpdateRoad)
#include "tst_updateroad.moc"
