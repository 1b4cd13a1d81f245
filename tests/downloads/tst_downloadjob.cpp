// The transfer engine against the loopback file server: probes, parallel
// segments, retries and their waits, expired links, wrong answers, pauses,
// the finished file and its subtitle.

#include "downloadfixture.h"

#include "downloads/downloadjob.h"
#include "downloads/downloadjob_p.h"

#include "support/fakeservice.h"
#include "support/testutil.h"
#include "support/waits.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTcpServer>

#include <algorithm>
#include <csignal>

#include <sys/resource.h>

using namespace velmora;
using namespace velmora::testing;

class TestDownloadJob : public QObject
{
    Q_OBJECT

private slots:
    void init() { fx_.setUp(); }
    void cleanup()
    {
        if (manager_) {
            velmora::waitFor(manager_->shutdown());
            QTRY_COMPARE(manager_->jobCount(), 0);
        }
        delete manager_;
        manager_ = nullptr;
        fx_.tearDown();
    }

    void parallelSegments();
    void probeOutcomes_data();
    void probeOutcomes();
    void probeFailures_data();
    void probeFailures();
    void backoffThenSuccess();
    void failsAtSixthFailure();
    void expiredStopsSiblings();
    void pauseDuringProbe();
    void wrongRangeFailsWithoutWriting();
    void rangesRefusedReplansOnResume();
    void wholeAnswerForTheOnlySegment();
    void changedFileIsPlannedAgain();
    void newVersionOfTheSameSizeStartsOver_data();
    void newVersionOfTheSameSizeStartsOver();
    void shortBodyAsksForTheRest();
    void brokenConnectionResumesFromBytesWritten_data();
    void brokenConnectionResumesFromBytesWritten();
    void brokenRunKeepsExactlyItsBytes_data();
    void brokenRunKeepsExactlyItsBytes();
    void shortBodyWithoutRanges();
    void stalledBodyTimesOut();
    void redirectKeepsRanges();
    void finalFileReplaced();
    void subtitle_data();
    void subtitle();
    void subtitleOnAFullDisk();
    void deepFolderLongTitle();
    void failedListWriteKeepsThePart();
    void stopWhileTheFailureIsOnItsWay_data();
    void stopWhileTheFailureIsOnItsWay();
    void behindTheContentService();

private:
    DownloadManager *start(int connections = 4, int maxActive = 2);
    std::shared_ptr<DownloadItem> add(const QString &id, const QString &url);
    void waitEnded(const QString &id, int ms = 20000);
    // A file of cutSize bytes whose first answers, one a connection, break after `dropAfter` body bytes.
    ServedFile &serveCut(int connections, qint64 dropAfter);
    static constexpr qint64 cutSize = 20 << 20;

    DownloadFixture fx_;
    DownloadManager *manager_ = nullptr;
};

DownloadManager *TestDownloadJob::start(int connections, int maxActive)
{
    manager_ = new DownloadManager(nullptr);
    velmora::waitFor(manager_->init(fx_.support(), fx_.folder()));
    velmora::waitFor(manager_->setSettings(DownloadSettings{fx_.folder(), maxActive, connections, true}));
    return manager_;
}

std::shared_ptr<DownloadItem> TestDownloadJob::add(const QString &id, const QString &url)
{
    velmora::waitFor(manager_->add(DownloadFixture::request(id, url)));
    return manager_->item(id);
}

void TestDownloadJob::waitEnded(const QString &id, int ms)
{
    QTRY_VERIFY_WITH_TIMEOUT(!manager_->hasJob(id), ms);
}

ServedFile &TestDownloadJob::serveCut(int connections, qint64 dropAfter)
{
    ServedFile &f = fx_.serve("/big.mkv", cutSize);
    f.dropAfter = dropAfter;
    f.dropTimes = connections;
    return f;
}

void TestDownloadJob::parallelSegments()
{
    const qint64 size = 20 << 20;
    fx_.serve("/big.mkv", size).bytesPerSecond = 16 << 20;
    start(4);
    const auto item = add("a", fx_.server->url("/big.mkv"));
    waitEnded("a");
    QCOMPARE(item->status, DownloadStatus::Completed);
    QVERIFY(DownloadFixture::sameBytes(item->filePath, 7, size));
    QVERIFY(!QFileInfo::exists(item->partPath()));
    QCOMPARE(item->total, size);
    QCOMPARE(item->downloaded, size);
    QCOMPARE(item->segments.size(), 4);
    QVERIFY(item->resumable);
    // The four ranges ran at the same time, each on a connection of its own.
    QCOMPARE(fx_.server->mostBodiesAtOnce(), 4);
    QStringList ranges;
    for (const SeenRequest &r : fx_.server->requests()) {
        ranges << QString::fromLatin1(r.range);
        QCOMPARE(r.header("Accept-Encoding"), QByteArray("identity"));
        QVERIFY(r.header("User-Agent").startsWith("VelmoraDesktop/"));
    }
    ranges.sort();
    QCOMPARE(ranges,
             (QStringList{"bytes=0-0", "bytes=0-5242879", "bytes=10485760-15728639", "bytes=15728640-20971519",
                          "bytes=5242880-10485759"}));
}

void TestDownloadJob::probeOutcomes_data()
{
    QTest::addColumn<bool>("ranges");
    QTest::addColumn<bool>("noLength");
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<bool>("gzip");
    QTest::addColumn<qint64>("reportedTotal");
    QTest::addColumn<QString>("expected"); // resumable, the plan's end, the segment's range header
    QTest::newRow("ranges") << true << false << false << false << qint64(-1) << "resumable 99999 bytes=0-99999";
    QTest::newRow("range ignored, with length") << false << false << false << false << qint64(-1) << "whole 99999 ";
    QTest::newRow("no length") << false << true << false << false << qint64(-1) << "whole -1 ";
    QTest::newRow("chunked") << false << false << true << false << qint64(-1) << "whole -1 ";
    QTest::newRow("total not a number") << true << false << false << false << qint64(-2) << "whole -1 ";
    // Bodies are written as they come: a compressed answer is not inflated.
    QTest::newRow("labelled gzip") << true << false << false << true << qint64(-1) << "resumable 99999 bytes=0-99999";
}

void TestDownloadJob::probeOutcomes()
{
    QFETCH(bool, ranges);
    QFETCH(bool, noLength);
    QFETCH(bool, chunked);
    QFETCH(bool, gzip);
    QFETCH(qint64, reportedTotal);
    const qint64 size = 100000;
    ServedFile &f = fx_.serve("/f.mp4", size);
    f.ranges = ranges;
    f.noLength = noLength;
    f.chunked = chunked;
    f.gzipLabel = gzip;
    f.reportedTotal = reportedTotal;
    start();
    const auto item = add("a", fx_.server->url("/f.mp4"));
    waitEnded("a");
    QCOMPARE(item->status, DownloadStatus::Completed);
    QVERIFY(DownloadFixture::sameBytes(item->filePath, 7, size));
    QCOMPARE(item->total, size);
    QCOMPARE(item->segments.size(), 1);
    const QList<SeenRequest> seen = fx_.server->requests();
    QCOMPARE(seen.size(), 2);
    QTEST(QStringLiteral("%1 %2 %3")
              .arg(item->resumable ? "resumable" : "whole")
              .arg(item->segments[0].end)
              .arg(QString::fromLatin1(seen[1].range)),
          "expected");
}

void TestDownloadJob::probeFailures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    QTest::newRow("503") << 503 << "خطای سرور (503)";
    QTest::newRow("416") << 416 << "خطای سرور (416)";
    QTest::newRow("401") << 401 << "expired";
    QTest::newRow("403") << 403 << "expired";
    QTest::newRow("404") << 404 << "expired";
    QTest::newRow("410") << 410 << "expired";
    QTest::newRow("no server") << 0 << "اتصال برقرار نشد: ";
}

void TestDownloadJob::probeFailures()
{
    QFETCH(int, status);
    QFETCH(QString, error);
    ServedFile &f = fx_.serve("/f.mp4", 1000);
    f.expireAfter = 0;
    f.expireStatus = status;
    QString url = fx_.server->url("/f.mp4");
    if (status == 0) {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        url = QStringLiteral("http://127.0.0.1:%1/f.mp4").arg(closed.serverPort());
    }
    start();
    const auto item = add("a", url);
    waitEnded("a");
    QCOMPARE(item->status, DownloadStatus::Failed);
    QVERIFY2(item->error && item->error->startsWith(error), qPrintable(item->error.value_or("(none)")));
    // The probe is not retried.
    QCOMPARE(fx_.server->requestCount("/f.mp4"), status == 0 ? 0 : 1);
    QCOMPARE(logLines("download a failed: ").size(), 1);
}

void TestDownloadJob::backoffThenSuccess()
{
    ServedFile &f = fx_.serve("/f.mp4", 300000);
    f.statuses = {503, 503, 503, 503, 503};
    QList<qint64> times;
    QElapsedTimer clock;
    clock.start();
    connect(fx_.server.get(), &FileServer::requestReceived, this, [&] { times << clock.elapsed(); });
    start();
    const auto item = add("a", fx_.server->url("/f.mp4"));
    waitEnded("a");
    QCOMPARE(item->status, DownloadStatus::Completed);
    QVERIFY(DownloadFixture::sameBytes(item->filePath, 7, 300000));
    // The probe, five refused requests and the one that succeeds; the waits
    // after the failures are 2, 4, 8, 16 and 16 units of 10 ms.
    QCOMPARE(times.size(), 7);
    const QList<qint64> waits{20, 40, 80, 160, 160};
    for (int i = 0; i < 5; ++i)
        QVERIFY2(times[i + 2] - times[i + 1] >= waits[i] - 2,
                 qPrintable(QStringLiteral("wait %1 was %2 ms").arg(i).arg(times[i + 2] - times[i + 1])));
}

void TestDownloadJob::failsAtSixthFailure()
{
    ServedFile &f = fx_.serve("/f.mp4", 300000);
    f.statuses = {503, 503, 503, 503, 503, 500, 200};
    start();
    const auto item = add("a", fx_.server->url("/f.mp4"));
    waitEnded("a");
    QCOMPARE(item->status, DownloadStatus::Failed);
    QCOMPARE(*item->error, QStringLiteral("دانلود قطع شد: خطای سرور (500)"));
    QCOMPARE(fx_.server->requestCount("/f.mp4"), 7);
    // The plan and the part file stay for a later resume, which counts anew.
    QVERIFY(QFileInfo::exists(item->partPath()));
    f.statuses = {503};
    manager_->resume("a");
    waitEnded("a");
    QCOMPARE(item->status, DownloadStatus::Completed);
}

void TestDownloadJob::expiredStopsSiblings()
{
    const qint64 size = 20 << 20;
    ServedFile &f = fx_.serve("/big.mkv", size);
    f.bytesPerSecond = 2 << 20;
    f.expireAfter = 4; // the probe and three ranges are answered, the fourth range is refused
    start(4);
    QList<std::shared_ptr<DownloadItem>> refreshed;
    manager_->onExpired = [&refreshed](std::shared_ptr<DownloadItem> item) -> QCoro::Task<> {
        refreshed << item;
        co_return;
    };
    const auto item = add("a", fx_.server->url("/big.mkv"));
    waitEnded("a");
    QCOMPARE(item->status, DownloadStatus::Failed);
    QCOMPARE(*item->error, QStringLiteral("expired"));
    QCOMPARE(refreshed.size(), 1);
    QCOMPARE(refreshed.first(), item);
    // No retry, and the three running ranges were stopped well before their end.
    QCOMPARE(fx_.server->requestCount("/big.mkv"), 5);
    QVERIFY(item->downloaded < size / 2);
    QTest::qWait(100);
    QCOMPARE(fx_.server->requestCount("/big.mkv"), 5);
    // What the stopped ranges had written is kept in the plan.
    qint64 done = 0;
    for (const Segment &s : item->segments)
        done += s.done;
    QCOMPARE(done, item->downloaded);
}

void TestDownloadJob::pauseDuringProbe()
{
    // A server that accepts connections and never answers.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    start();
    const auto item = add("a", QStringLiteral("http://127.0.0.1:%1/f.mp4").arg(silent.serverPort()));
    QCOMPARE(item->status, DownloadStatus::Downloading);
    QTest::qWait(100);
    manager_->pause("a");
    waitEnded("a");
    QCOMPARE(item->status, DownloadStatus::Paused);
    QVERIFY(!item->error);
    QVERIFY(logLines("download a failed").isEmpty());
}

void TestDownloadJob::wrongRangeFailsWithoutWriting()
{
    const qint64 size = 20 << 20;
    fx_.serve("/big.mkv", size).contentRangeShift = 4096;
    start(4);
    const auto item = add("a", fx_.server->url("/big.mkv"));
    waitEnded("a");
    QCOMPARE(item->status, DownloadStatus::Failed);
    QCOMPARE(*item->error, QStringLiteral("سرور بخش خواسته شده از فایل را نفرستاد"));
    // Not one byte was written anywhere: the preallocated part file is all zeros.
    QFile part(item->partPath());
    QVERIFY(part.open(QIODevice::ReadOnly));
    QCOMPARE(part.size(), size);
    const QByteArray bytes = part.readAll();
    QCOMPARE(bytes.count('\0'), size);
    QCOMPARE(item->downloaded, 0);
    QCOMPARE(item->segments.size(), 4);
}

void TestDownloadJob::rangesRefusedReplansOnResume()
{
    const qint64 size = 20 << 20;
    ServedFile &f = fx_.serve("/big.mkv", size);
    f.ignoreRangesAfter = 1; // the probe gets its 206, every range later a whole answer
    start(4);
    const auto item = add("a", fx_.server->url("/big.mkv"));
    waitEnded("a");
    QCOMPARE(item->status, DownloadStatus::Failed);
    QCOMPARE(*item->error, QStringLiteral("سرور بخش خواسته شده از فایل را نفرستاد"));
    // The plan is dropped, so the next run learns the server anew.
    QVERIFY(item->segments.isEmpty());
    manager_->resume("a");
    waitEnded("a");
    QCOMPARE(item->status, DownloadStatus::Completed);
    QVERIFY(!item->resumable);
    QVERIFY(DownloadFixture::sameBytes(item->filePath, 7, size));
}

void TestDownloadJob::wholeAnswerForTheOnlySegment()
{
    // A 200 to the range of a file's one segment from its first byte is the file.
    fx_.serve("/f.mp4", 300000).ignoreRangesAfter = 1;
    start();
    const auto item = add("a", fx_.server->url("/f.mp4"));
    waitEnded("a");
    QCOMPARE(item->status, DownloadStatus::Completed);
    QVERIFY(DownloadFixture::sameBytes(item->filePath, 7, 300000));
    QCOMPARE(fx_.server->requestCount("/f.mp4"), 2);
}

void TestDownloadJob::changedFileIsPlannedAgain()
{
    const qint64 size = 20 << 20;
    const qint64 newSize = size + 12345;
    fx_.serve("/big.mkv", size).bytesPerSecond = 8 << 20;
    bool changed = false;
    connect(fx_.server.get(), &FileServer::requestReceived, this, [&] {
        // The file changes on the server once its transfer has begun.
        if (!changed && fx_.server->requestCount("/big.mkv") == 3) {
            changed = true;
            fx_.server->file("/big.mkv").size = newSize;
            fx_.server->file("/big.mkv").seed = 9;
        }
    });
    start(4);
    const auto item = add("a", fx_.server->url("/big.mkv"));
    waitEnded("a");
    QCOMPARE(item->status, DownloadStatus::Completed);
    QCOMPARE(item->total, newSize);
    QVERIFY(DownloadFixture::sameBytes(item->filePath, 9, newSize));
}

void TestDownloadJob::newVersionOfTheSameSizeStartsOver_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("etag") << QByteArray("ETag") << QByteArray("\"v1\"") << QByteArray("\"v2\"");
    QTest::newRow("last-modified") << QByteArray("Last-Modified") << QByteArray("Mon, 01 Jan 2024 10:00:00 GMT")
                                   << QByteArray("Tue, 02 Jan 2024 10:00:00 GMT");
}

// The file is replaced on the server between two runs by another of the same
// size: the second run must not continue the first one's bytes with the new
// file's.
void TestDownloadJob::newVersionOfTheSameSizeStartsOver()
{
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    const qint64 size = 20 << 20;
    ServedFile &f = fx_.serve("/big.mkv", size);
    f.bytesPerSecond = 2 << 20;
    (header == "ETag" ? f.etag : f.lastModified) = before;
    start(4);
    auto item = add("a", fx_.server->url("/big.mkv"));
    QTRY_VERIFY_WITH_TIMEOUT(item->downloaded > 1 << 20, 20000);
    manager_->pause("a");
    waitEnded("a");
    QCOMPARE(item->status, DownloadStatus::Paused);
    QVERIFY(item->downloaded < size);

    // A new start of the program reads the plan and the version back.
    velmora::waitFor(manager_->shutdown());
    delete manager_;
    ServedFile &now = fx_.server->file("/big.mkv");
    now.seed = 9;
    now.bytesPerSecond = 0;
    (header == "ETag" ? now.etag : now.lastModified) = after;
    fx_.server->clearRecords();
    start(4);
    item = manager_->item("a");
    QVERIFY(item);
    QCOMPARE(item->validator, std::optional<QString>(QString::fromLatin1(before)));
    manager_->resume("a");
    waitEnded("a");
    QVERIFY2(item->status == DownloadStatus::Completed, qPrintable(item->error.value_or("")));
    QVERIFY(DownloadFixture::sameBytes(item->filePath, 9, size));
    QCOMPARE(item->validator, std::optional<QString>(QString::fromLatin1(after)));
    // The first requests asked for the rest only of the version they knew.
    const QList<SeenRequest> seen = fx_.server->requests();
    QVERIFY(!seen.isEmpty());
    QCOMPARE(seen.first().header("If-Range"), before);
}

void TestDownloadJob::shortBodyAsksForTheRest()
{
    ServedFile &f = fx_.serve("/f.mp4", 500000);
    f.dropAfter = 100000;
    f.dropTimes = 1;
    start();
    const auto item = add("a", fx_.server->url("/f.mp4"));
    waitEnded("a");
    QCOMPARE(item->status, DownloadStatus::Completed);
    QVERIFY(DownloadFixture::sameBytes(item->filePath, 7, 500000));
    const QList<SeenRequest> seen = fx_.server->requests();
    QCOMPARE(seen.size(), 3);
    QCOMPARE(seen[1].range, QByteArray("bytes=0-499999"));
    QCOMPARE(seen[2].range, QByteArray("bytes=100000-499999"));
}

void TestDownloadJob::brokenConnectionResumesFromBytesWritten_data()
{
    QTest::addColumn<int>("connections");
    QTest::addColumn<qint64>("dropAfter");
    QTest::newRow("one connection") << 1 << qint64(6 << 20);
    QTest::newRow("four connections") << 4 << qint64(3 << 20) + 12345;
}

namespace {
QStringList seenWarnings;
void keepWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        seenWarnings << message;
}
} // namespace

// Connections that break in the middle of their range, with megabytes still
// to come: each is asked again from the byte after the last one it took, not
// from an earlier point such as the range's start or its last saved count
// (none is saved while it runs here). Bytes Qt's network thread still held
// back at the break never reached the job and may be asked again, so the
// retry starts at the cut or a little before it, never after it.
void TestDownloadJob::brokenConnectionResumesFromBytesWritten()
{
    QFETCH(int, connections);
    QFETCH(qint64, dropAfter);
    const qint64 size = cutSize;
    serveCut(connections, dropAfter);
    DownloadTiming::saveEvery = std::chrono::hours(1);
    start(connections);
    seenWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
    const auto item = add("a", fx_.server->url("/big.mkv"));
    waitEnded("a");
    qInstallMessageHandler(previous);
    QVERIFY2(item->status == DownloadStatus::Completed, qPrintable(item->error.value_or("")));
    QVERIFY(DownloadFixture::sameBytes(item->filePath, 7, size));
    QVERIFY2(seenWarnings.isEmpty(), qPrintable(seenWarnings.join('\n')));

    // The probe, the first request of each range, and one retry each that
    // starts after the bytes the job took.
    const QList<SeenRequest> seen = fx_.server->requests();
    QCOMPARE(seen.size(), 1 + 2 * connections);
    QCOMPARE(seen[0].range, QByteArray("bytes=0-0"));
    for (const Segment &s : item->segments) {
        QList<qint64> firsts;
        const QByteArray tail = '-' + QByteArray::number(s.end);
        for (qsizetype i = 1; i < seen.size(); ++i) {
            if (seen[i].range.startsWith("bytes=") && seen[i].range.endsWith(tail))
                firsts << seen[i].range.sliced(6, seen[i].range.size() - 6 - tail.size()).toLongLong();
        }
        std::sort(firsts.begin(), firsts.end());
        QCOMPARE(firsts.size(), 2);
        QCOMPARE(firsts[0], s.start);
        QVERIFY2(firsts[1] > s.start && firsts[1] <= s.start + dropAfter,
                 qPrintable(QStringLiteral("range %1-%2 asked again from %3, cut after %4 bytes")
                                .arg(s.start)
                                .arg(s.end)
                                .arg(firsts[1])
                                .arg(dropAfter)));
    }
}

void TestDownloadJob::brokenRunKeepsExactlyItsBytes_data()
{
    brokenConnectionResumesFromBytesWritten_data();
}

// Connections cut in the middle of their ranges, megabytes after the answer's
// buffer first filled, and every later request refused: the failed run's
// saved counts are exactly the bytes its part file holds, and a run started
// again from the saved list asks for each range's rest from the byte after
// them, so the finished file has neither a hole nor a byte twice.
void TestDownloadJob::brokenRunKeepsExactlyItsBytes()
{
    QFETCH(int, connections);
    QFETCH(qint64, dropAfter);
    const qint64 size = cutSize;
    ServedFile &f = serveCut(connections, dropAfter);
    f.expireAfter = 1 + connections; // the probe and the first request of each range are served
    start(connections);
    const auto item = add("a", fx_.server->url("/big.mkv"));
    waitEnded("a");
    QCOMPARE(item->status, DownloadStatus::Failed);
    QCOMPARE(*item->error, QStringLiteral("expired"));
    velmora::waitFor(manager_->shutdown());
    QTRY_COMPARE(manager_->jobCount(), 0);
    delete manager_;
    manager_ = nullptr;

    const Json saved = readJsonFile(fx_.storePath());
    QCOMPARE(saved["items"].size(), size_t(1));
    const Json &stored = saved["items"][0];
    QCOMPARE(stored["segments"].size(), size_t(connections));
    QFile part(item->partPath());
    QVERIFY(part.open(QIODevice::ReadOnly));
    QCOMPARE(part.size(), size);
    QStringList wanted;
    qint64 counted = 0;
    for (const Json &s : stored["segments"]) {
        const qint64 first = s["start"], done = s["done"], last = s["end"];
        // Never more than the server sent before the cut, and those bytes are the file's.
        QVERIFY2(done <= dropAfter, qPrintable(QStringLiteral("%1 bytes counted at %2").arg(done).arg(first)));
        QVERIFY(part.seek(first));
        QVERIFY2(part.read(done) == FileServer::content(7, first, done),
                 qPrintable(QStringLiteral("the %1 bytes at %2 differ from the source").arg(done).arg(first)));
        counted += done;
        if (first + done <= last)
            wanted << QStringLiteral("bytes=%1-%2").arg(first + done).arg(last);
    }
    part.close();
    QVERIFY(counted > 0);
    QCOMPARE(stored["downloaded"].get<qint64>(), counted);

    f.expireAfter = -1;
    f.dropAfter = -1;
    fx_.server->clearRecords();
    start(connections);
    manager_->resume("a");
    waitEnded("a");
    const auto again = manager_->item("a");
    QVERIFY2(again->status == DownloadStatus::Completed, qPrintable(again->error.value_or("")));
    QVERIFY(DownloadFixture::sameBytes(again->filePath, 7, size));
    QStringList asked;
    for (const SeenRequest &r : fx_.server->requests())
        asked << QString::fromLatin1(r.range);
    asked.sort();
    wanted.sort();
    QCOMPARE(asked, wanted);
}

void TestDownloadJob::shortBodyWithoutRanges()
{
    ServedFile &f = fx_.serve("/f.mp4", 500000);
    f.ranges = false;
    f.dropAfter = 100000;
    f.dropTimes = 1;
    start();
    const auto item = add("a", fx_.server->url("/f.mp4"));
    waitEnded("a");
    QCOMPARE(item->status, DownloadStatus::Failed);
    QVERIFY2(item->error->startsWith(QStringLiteral("دانلود قطع شد: ")), qPrintable(*item->error));
    // A new run starts again from the first byte.
    manager_->resume("a");
    waitEnded("a");
    QCOMPARE(item->status, DownloadStatus::Completed);
    QVERIFY(DownloadFixture::sameBytes(item->filePath, 7, 500000));
    QCOMPARE(fx_.server->requests().last().range, QByteArray());
}

void TestDownloadJob::stalledBodyTimesOut()
{
    ServedFile &f = fx_.serve("/f.mp4", 500000);
    f.stallAfter = 50000;
    f.stallTimes = 1;
    start();
    const auto item = add("a", fx_.server->url("/f.mp4"));
    waitEnded("a");
    QCOMPARE(item->status, DownloadStatus::Completed);
    QVERIFY(DownloadFixture::sameBytes(item->filePath, 7, 500000));
    QCOMPARE(fx_.server->requests().last().range, QByteArray("bytes=50000-499999"));
}

void TestDownloadJob::redirectKeepsRanges()
{
    const qint64 size = 17 << 20;
    fx_.serve("/big.mkv", size);
    fx_.server->addRedirect("/go", "/big.mkv");
    start(4);
    const auto item = add("a", fx_.server->url("/go"));
    waitEnded("a");
    QVERIFY2(item->status == DownloadStatus::Completed, qPrintable(item->error.value_or("")));
    QCOMPARE(item->segments.size(), 4);
    QVERIFY(DownloadFixture::sameBytes(item->filePath, 7, size));
    for (const SeenRequest &r : fx_.server->requests())
        QVERIFY(!r.range.isEmpty());
}

void TestDownloadJob::finalFileReplaced()
{
    fx_.serve("/f.mp4", 200000).bytesPerSecond = 1 << 20;
    start();
    const auto item = add("a", fx_.server->url("/f.mp4"));
    // A file appears at the final path while the transfer runs.
    QFile other(item->filePath);
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("something else");
    other.close();
    waitEnded("a");
    QCOMPARE(item->status, DownloadStatus::Completed);
    QVERIFY(DownloadFixture::sameBytes(item->filePath, 7, 200000));
}

void TestDownloadJob::subtitle_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("served") << 200;
    QTest::newRow("missing") << 404;
}

void TestDownloadJob::subtitle()
{
    QFETCH(int, status);
    fx_.serve("/f.mp4", 1000);
    ServedFile &sub = fx_.serve("/f.srt", 300, 3);
    if (status != 200) {
        sub.expireAfter = 0;
        sub.expireStatus = status;
    }
    start();
    AddDownload r = DownloadFixture::request("a", fx_.server->url("/f.mp4"));
    r.subtitleUrl = fx_.server->url("/f.srt");
    velmora::waitFor(manager_->add(r));
    const auto item = manager_->item("a");
    waitEnded("a");
    QCOMPARE(item->status, DownloadStatus::Completed);
    if (status == 200) {
        QCOMPARE(*item->subtitlePath, QDir(fx_.folder()).filePath("Film.srt"));
        QVERIFY(DownloadFixture::sameBytes(*item->subtitlePath, 3, 300));
    } else {
        QVERIFY(!item->subtitlePath);
        QVERIFY(!QFileInfo::exists(QDir(fx_.folder()).filePath("Film.srt")));
    }
    QVERIFY(DownloadFixture::sameBytes(item->filePath, 7, 1000));
}

// The disk fills up while the subtitle is written (a limit on the size of
// any file this process writes): the download still counts, without a
// subtitle, and nothing cut short is left under the subtitle's name.
void TestDownloadJob::subtitleOnAFullDisk()
{
    fx_.serve("/f.mp4", 1000);
    // Smaller than a file's write buffer: a buffered write fails only when
    // it is flushed.
    fx_.serve("/f.srt", 12000, 3);
    start();
    AddDownload r = DownloadFixture::request("a", fx_.server->url("/f.mp4"));
    r.subtitleUrl = fx_.server->url("/f.srt");

    rlimit before{};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &before) == 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit full = before;
    full.rlim_cur = 4096;
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &full) == 0);
    const auto undo = [&] {
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, oldHandler);
    };
    auto restore = qScopeGuard(undo);

    velmora::waitFor(manager_->add(r));
    const auto item = manager_->item("a");
    waitEnded("a");
    restore.dismiss();
    undo();
    QCOMPARE(item->status, DownloadStatus::Completed);
    QVERIFY(DownloadFixture::sameBytes(item->filePath, 7, 1000));
    QVERIFY(!item->subtitlePath);
    QCOMPARE(QDir(fx_.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"Film.mp4"});
}

// A folder so deep that a long title would pass the longest path the
// system takes: the name is cut to fit, and the download ends at 100 %.
void TestDownloadJob::deepFolderLongTitle()
{
    fx_.serve("/f.mp4", 1000);
    QString folder = fx_.folder();
    const qsizetype max = downloadnames::maxPathBytes();
    // 100 short of the longest path: room for a name of 81 beside " (9999).abcde.part".
    while (downloadnames::nameBytes(folder) + 201 <= max - 100)
        folder += u'/' + QString(200, u'd');
    if (const qsizetype rest = max - 100 - downloadnames::nameBytes(folder) - 1; rest > 0)
        folder += u'/' + QString(rest, u'e');
    QVERIFY(QDir().mkpath(folder));
    start();
    velmora::waitFor(manager_->setSettings(DownloadSettings{folder, 2, 4, true}));
    AddDownload r = DownloadFixture::request("a", fx_.server->url("/f.mp4"), QString(150, u'x'));
    r.subtitleUrl = fx_.server->url("/f.srt");
    fx_.serve("/f.srt", 300, 3);
    velmora::waitFor(manager_->add(r));
    const auto item = manager_->item("a");
    waitEnded("a");
    QCOMPARE(item->status, DownloadStatus::Completed);
    QCOMPARE(item->fileName, QString(81, u'x') + QStringLiteral(".mp4"));
    QVERIFY(downloadnames::nameBytes(item->partPath()) <= max);
    QVERIFY(DownloadFixture::sameBytes(item->filePath, 7, 1000));
    QVERIFY(item->subtitlePath);
}

// The part file must be made again (the stored plan no longer fits the
// file) but the list cannot be written: the old counts would stay on disk
// beside an emptied part file. The run fails with the write's error and
// leaves the part file as it was.
void TestDownloadJob::failedListWriteKeepsThePart()
{
    const qint64 size = 1 << 20;
    fx_.serve("/f.mkv", size);
    QDir().mkpath(fx_.folder());
    const QString filePath = QDir(fx_.folder()).filePath("Film.mkv");
    const QByteArray old = FileServer::content(99, 0, size);
    {
        QFile part(filePath + ".part");
        QVERIFY(part.open(QIODevice::WriteOnly));
        QCOMPARE(part.write(old), size);
    }
    Json item = Json::parse(R"({"id": "a", "subtitleUrl": null, "subtitlePath": null, "fileName": "Film.mkv",
        "title": "film", "label": null, "thumbnail": null, "postId": 5, "meta": {}, "downloaded": 1000,
        "status": "paused", "error": null, "resumable": true, "createdAt": 1700000000})");
    item["url"] = toStd(fx_.server->url("/f.mkv"));
    item["filePath"] = toStd(filePath);
    item["total"] = size;
    // Half the file planned: it is planned anew.
    item["segments"] = Json::array({Json{{"start", 0}, {"end", size / 2 - 1}, {"done", 1000}}});
    {
        QFile store(fx_.storePath());
        QVERIFY(store.open(QIODevice::WriteOnly));
        store.write(dumpJson(Json{{"items", Json::array({item})}}));
    }
    start();
    QCOMPARE(manager_->item("a")->status, DownloadStatus::Paused);
    // A folder where the list goes: every write of it fails.
    QVERIFY(QFile::remove(fx_.storePath()));
    QVERIFY(QDir().mkpath(QDir(fx_.storePath()).filePath("in-the-way")));

    manager_->resume("a");
    waitEnded("a");
    const auto it = manager_->item("a");
    QCOMPARE(it->status, DownloadStatus::Failed);
    QVERIFY2(it->error.value_or(QString()).startsWith(QStringLiteral("خطا در نوشتن فایل: ")),
             qPrintable(it->error.value_or(QString())));
    QFile part(filePath + ".part");
    QVERIFY(part.open(QIODevice::ReadOnly));
    QVERIFY(part.readAll() == old);
    QVERIFY(!QFileInfo::exists(filePath));
    // Only the probe was asked.
    QCOMPARE(fx_.server->requestCount("/f.mkv"), 1);
}

// Requests stopped while their failure is on its way (a sibling's failure
// stops every connection; a request is stopped at its own failed status):
// at its head, when the error may already wait in the queue behind it, and
// between the error and the end, which Qt reports from two events. An abort
// there sets a second error, and Qt warns.
void TestDownloadJob::stopWhileTheFailureIsOnItsWay_data()
{
    QTest::addColumn<bool>("atHead");
    QTest::newRow("at the head") << true;
    QTest::newRow("between the error and the end") << false;
}

void TestDownloadJob::stopWhileTheFailureIsOnItsWay()
{
    QFETCH(bool, atHead);
    ServedFile &f = fx_.serve("/gone.mkv", 1000);
    f.expireAfter = 0;
    f.expireStatus = 410;
    QNetworkAccessManager client;
    for (int i = 0; i < 20; ++i) {
        QNetworkReply *reply = client.get(QNetworkRequest(QUrl(fx_.server->url("/gone.mkv"))));
        auto ex = std::make_shared<downloadjob::Exchange>(reply, &client);
        const auto stop = [&ex] {
            if (ex)
                ex->stop();
        };
        if (atHead)
            connect(reply, &QNetworkReply::metaDataChanged, this, stop);
        else
            connect(reply, &QNetworkReply::errorOccurred, this, stop);
        QTRY_VERIFY(ex->end->isOpen());
        QPointer<QNetworkReply> watched(reply);
        ex.reset();
        QTRY_VERIFY(!watched);
    }
}

void TestDownloadJob::behindTheContentService()
{
    // The demo service answers its routes and streams files on one port.
    FakeService service;
    QVERIFY(service.listen());
    service.routeJson("/api", Json::array());
    service.handOff("/files/",
                    [this](QTcpSocket *socket, const QByteArray &received) { fx_.server->adopt(socket, received); });
    const qint64 size = 17 << 20;
    fx_.serve("/files/a.mkv", size);
    start(4);
    velmora::waitFor(manager_->add(DownloadFixture::request("a", service.url("/files/a.mkv"))));
    waitEnded("a");
    const auto item = manager_->item("a");
    QCOMPARE(item->status, DownloadStatus::Completed);
    QCOMPARE(item->segments.size(), 4);
    QVERIFY(DownloadFixture::sameBytes(item->filePath, 7, size));
    QCOMPARE(service.requestCount("/files/a.mkv"), 0);
    QCOMPARE(fx_.server->requestCount("/files/a.mkv"), 5);
}

QTEST_GUILESS_MAIN(TestDownloadJob)
#include "tst_downloadjob.moc"
