// The engine killed with SIGKILL at random moments, and at the narrowest
// moment of all, and started again: the finished file always holds the
// server's bytes.

#include "support/fileserver.h"
#include "support/waits.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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
    void killedRightAfterPartRemade();
    void killedRightAfterRename();
};

namespace {

QByteArray fileHash(const QString &path)
{
    QFile result(path);
    if (!result.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&result);
    return hash.result().toHex();
}

// Runs velmora-fetch to its end (no time limit of its own beyond the test's).
int runFetch(const QStringList &args, QByteArray *output, QProcess::ExitStatus *how)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(VELMORA_FETCH_PATH), args);
    if (!p.waitForStarted())
        return -1;
    // The server runs in this thread: wait with its events going.
    QDeadlineTimer deadline(120000);
    while (p.state() != QProcess::NotRunning && !deadline.hasExpired())
        QTest::qWait(5);
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
        return -2;
    }
    *output = p.readAll();
    *how = p.exitStatus();
    return p.exitCode();
}

} // namespace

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

// The part file is gone while the list still holds progress (deleted by
// hand, or lost with a folder): the transfer is planned again and the part
// file made anew, empty. A kill right after that must not leave the old
// counts describing the emptied file.
void TestDownloadKill::killedRightAfterPartRemade()
{
    QTemporaryDir dir;
    FileServer server;
    QVERIFY(server.listen());
    const qint64 size = 20 << 20;
    ServedFile file;
    file.size = size;
    file.seed = 13;
    server.addFile("/film.mkv", file);

    const QString out = dir.filePath("out");
    const QString support = dir.filePath("support");
    QVERIFY(QDir().mkpath(out));
    QVERIFY(QDir().mkpath(support));
    const QString filePath = QDir(out).filePath("film.mkv");
    // Four segments, each half written, as a run before the loss left them.
    QJsonArray segments;
    const qint64 part = size / 4;
    for (int i = 0; i < 4; ++i)
        segments.append(QJsonObject{{"start", i * part}, {"end", (i + 1) * part - 1}, {"done", part / 2}});
    const QJsonObject item{{"id", "fetch"},
                           {"url", server.url("/film.mkv")},
                           {"subtitleUrl", QJsonValue()},
                           {"subtitlePath", QJsonValue()},
                           {"fileName", "film.mkv"},
                           {"filePath", filePath},
                           {"title", "film"},
                           {"label", QJsonValue()},
                           {"thumbnail", QJsonValue()},
                           {"postId", 0},
                           {"meta", QJsonObject()},
                           {"total", size},
                           {"downloaded", size / 2},
                           {"status", "downloading"},
                           {"error", QJsonValue()},
                           {"resumable", true},
                           {"segments", segments},
                           {"createdAt", 1700000000}};
    const QJsonObject list{
        {"items", QJsonArray{item}},
        {"settings", QJsonObject{{"folder", out}, {"maxActive", 1}, {"connections", 4}, {"notify", false}}}};
    QFile store(QDir(support).filePath("downloads.json"));
    QVERIFY(store.open(QIODevice::WriteOnly));
    store.write(QJsonDocument(list).toJson(QJsonDocument::Compact));
    store.close();
    QVERIFY(!QFile::exists(filePath + ".part"));

    const QStringList common{"--connections", "4", "--support", support, server.url("/film.mkv"), out};
    QByteArray output;
    QProcess::ExitStatus how = QProcess::NormalExit;
    const int killed = runFetch(QStringList{"--die-after-part-created"} + common, &output, &how);
    QVERIFY2(how == QProcess::CrashExit || killed != 0, output.constData());
    QVERIFY2(QFile::exists(filePath + ".part"), output.constData());
    QVERIFY(!QFile::exists(filePath));

    const int code = runFetch(common, &output, &how);
    QVERIFY2(code == 0 && how == QProcess::NormalExit, output.constData());
    QCOMPARE(fileHash(filePath), FileServer::sha256Hex(13, size));
}

// Killed right after the finished file took its name, before the list
// said "completed": started again, the download is done as it is, without
// a byte fetched again.
void TestDownloadKill::killedRightAfterRename()
{
    QTemporaryDir dir;
    FileServer server;
    QVERIFY(server.listen());
    const qint64 size = 20 << 20;
    ServedFile file;
    file.size = size;
    file.seed = 17;
    server.addFile("/film.mkv", file);
    const QString out = dir.filePath("out");
    const QString filePath = QDir(out).filePath("film.mkv");
    const QStringList common{"--connections", "4", "--support", dir.filePath("support"), server.url("/film.mkv"), out};

    QByteArray output;
    QProcess::ExitStatus how = QProcess::NormalExit;
    const int killed = runFetch(QStringList{"--die-after-rename"} + common, &output, &how);
    QVERIFY2(how == QProcess::CrashExit || killed != 0, output.constData());
    QVERIFY2(QFile::exists(filePath), output.constData());
    QVERIFY(!QFile::exists(filePath + ".part"));
    const QByteArray finished = fileHash(filePath);
    QCOMPARE(finished, FileServer::sha256Hex(17, size));
    const int requests = server.requestCount("/film.mkv");

    const int code = runFetch(common, &output, &how);
    QVERIFY2(code == 0 && how == QProcess::NormalExit, output.constData());
    QVERIFY2(output.startsWith("done "), output.constData());
    QCOMPARE(server.requestCount("/film.mkv"), requests);
    QCOMPARE(fileHash(filePath), finished);
    QVERIFY(!QFile::exists(filePath + ".part"));
}

QTEST_GUILESS_MAIN(TestDownloadKill)
#include "tst_downloadkill.moc"
