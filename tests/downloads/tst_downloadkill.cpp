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

// A film of 20 MiB made up from a seed and served from this thread, and
// the folders of its download.
struct Film
{
    explicit Film(quint64 seedOfBytes, qint64 bytesPerSecond = 0) : seed(seedOfBytes)
    {
        listening = server.listen();
        ServedFile file;
        file.size = size;
        file.seed = seed;
        file.bytesPerSecond = bytesPerSecond;
        server.addFile("/film.mkv", file);
        out = dir.filePath("out");
        support = dir.filePath("support");
        filePath = QDir(out).filePath("film.mkv");
        args = QStringList{"--connections", "4", "--support", support, server.url("/film.mkv"), out};
    }
    QByteArray expectedHash() const { return FileServer::sha256Hex(seed, size); }

    static constexpr qint64 size = 20 << 20;
    const quint64 seed;
    QTemporaryDir dir;
    FileServer server;
    bool listening = false;
    QString out;
    QString support;
    QString filePath;
    QStringList args; // velmora-fetch's arguments: 4 connections, the support folder, the URL and the folder
};

} // namespace

void TestDownloadKill::killedAndRestarted()
{
    Film film(11, 1 << 20);
    QVERIFY(film.listening);
    const QStringList args = QStringList{"--tick", "20", "--save-every", "40"} + film.args;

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
    QCOMPARE(fileHash(film.filePath), film.expectedHash());
}

// The part file is gone while the list still holds progress (deleted by
// hand, or lost with a folder): the transfer is planned again and the part
// file made anew, empty. A kill right after that must not leave the old
// counts describing the emptied file.
void TestDownloadKill::killedRightAfterPartRemade()
{
    Film film(13);
    QVERIFY(film.listening);
    const qint64 size = Film::size;
    const QString &out = film.out;
    const QString &support = film.support;
    const QString &filePath = film.filePath;
    QVERIFY(QDir().mkpath(out));
    QVERIFY(QDir().mkpath(support));
    // Four segments, each half written, as a run before the loss left them.
    QJsonArray segments;
    const qint64 part = size / 4;
    for (int i = 0; i < 4; ++i)
        segments.append(QJsonObject{{"start", i * part}, {"end", (i + 1) * part - 1}, {"done", part / 2}});
    const QJsonObject item{{"id", "fetch"},
                           {"url", film.server.url("/film.mkv")},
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

    QByteArray output;
    QProcess::ExitStatus how = QProcess::NormalExit;
    const int killed = runFetch(QStringList{"--die-after-part-created"} + film.args, &output, &how);
    QVERIFY2(how == QProcess::CrashExit || killed != 0, output.constData());
    QVERIFY2(QFile::exists(filePath + ".part"), output.constData());
    QVERIFY(!QFile::exists(filePath));

    const int code = runFetch(film.args, &output, &how);
    QVERIFY2(code == 0 && how == QProcess::NormalExit, output.constData());
    QCOMPARE(fileHash(filePath), film.expectedHash());
}

// Killed right after the finished file took its name, before the list
// said "completed": started again, the download is done as it is, without
// a byte fetched again.
void TestDownloadKill::killedRightAfterRename()
{
    Film film(17);
    QVERIFY(film.listening);
    const QString &filePath = film.filePath;

    QByteArray output;
    QProcess::ExitStatus how = QProcess::NormalExit;
    const int killed = runFetch(QStringList{"--die-after-rename"} + film.args, &output, &how);
    QVERIFY2(how == QProcess::CrashExit || killed != 0, output.constData());
    QVERIFY2(QFile::exists(filePath), output.constData());
    QVERIFY(!QFile::exists(filePath + ".part"));
    const QByteArray finished = fileHash(filePath);
    QCOMPARE(finished, film.expectedHash());
    const int requests = film.server.requestCount("/film.mkv");

    const int code = runFetch(film.args, &output, &how);
    QVERIFY2(code == 0 && how == QProcess::NormalExit, output.constData());
    QVERIFY2(output.startsWith("done "), output.constData());
    QCOMPARE(film.server.requestCount("/film.mkv"), requests);
    QCOMPARE(fileHash(filePath), finished);
    QVERIFY(!QFile::exists(filePath + ".part"));
}

QTEST_GUILESS_MAIN(TestDownloadKill)
#include "tst_downloadkill.moc"
