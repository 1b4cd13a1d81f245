// The engine killed with SIGKILL at random moments and started again: the
// finished file always holds the server's bytes.

#include "support/fileserver.h"
#include "support/waits.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using velmora::testing::FileServer;
using velmora::testing::ServedFile;

class TestDownloadKill : public QObject
{
    Q_OBJECT

private slots:
    void killedAndRestarted();
};

void TestDownloadKill::killedAndRestarted()
{
    QTemporaryDir dir;
    FileServer server;
    QVERIFY(server.listen());
    const qint64 size = 20 << 20;
    ServedFile file;
    file.size = size;
    file.seed = 11;
    file.bytesPerSecond = 1 << 20;
    server.addFile("/film.mkv", file);
    const QStringList args{"--connections",         "4",      "--support",
                           dir.filePath("support"), "--tick", "20",
                           "--save-every",          "40",     server.url("/film.mkv"),
                           dir.filePath("out")};

    int kills = 0;
    bool done = false;
    for (int run = 0; run < 60 && !done; ++run) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(VELMORA_FETCH_PATH), args);
        QVERIFY(p.waitForStarted());
        // The server runs in this thread: wait with its events going.
        const int wait = kills < 10 ? 40 + int(QRandomGenerator::global()->bounded(220)) : 60000;
        QDeadlineTimer deadline(wait);
        while (p.state() != QProcess::NotRunning && !deadline.hasExpired())
            QTest::qWait(5);
        if (p.state() != QProcess::NotRunning) {
            ::kill(pid_t(p.processId()), SIGKILL);
            QTRY_VERIFY(p.state() == QProcess::NotRunning);
            ++kills;
            continue;
        }
        const QByteArray output = p.readAll();
        QVERIFY2(p.exitCode() == 0, output.constData());
        done = true;
    }
    QVERIFY(done);
    QVERIFY(kills >= 10);
    QFile result(QDir(dir.filePath("out")).filePath("film.mkv"));
    QVERIFY(result.open(QIODevice::ReadOnly));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&result);
    QCOMPARE(hash.result().toHex(), FileServer::sha256Hex(11, size));
}

QTEST_GUILESS_MAIN(TestDownloadKill)
#include "tst_downloadkill.moc"
