// The part file's writer: writes land at their offsets, a checkpoint gives
// the counts of exactly the writes queued before it while the writes after it
// go on, and one queued right before the file closes still answers; after a
// sync failed no count is vouched for again.

#include "downloads/partfile.h"

#include "core/base/tasks.h"
#include "platform/filesync.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <optional>
#include <vector>

using namespace velmora;

namespace {

// Made-up bytes that differ at every offset.
QByteArray bytesAt(qint64 offset, qsizetype length)
{
    QByteArray out(length, Qt::Uninitialized);
    for (qsizetype i = 0; i < length; ++i) {
        const quint64 at = quint64(offset + i);
        out[i] = char((at * 2654435761u) >> 13);
    }
    return out;
}

} // namespace

class TestPartFile : public QObject
{
    Q_OBJECT

private slots:
    void checkpointsCountWhatCameBefore();
    void writesThatFollowEachOtherGoTogether();
    void noCountsAfterAFailedSync_data();
    void noCountsAfterAFailedSync();
};

void TestPartFile::checkpointsCountWhatCameBefore()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("f.part");
    // Two ranges of 10 MiB, written in turn in pieces of 256 KiB: more than
    // the step after which a sync runs beside the writes.
    const qint64 half = 10 << 20;
    const qsizetype piece = 256 << 10;
    // Several files, since the last checkpoint races the closing.
    for (int round = 0; round < 5; ++round) {
        velmora::waitFor(PartFile::create(path, 2 * half));
        PartFile part(path, {0, 0});
        velmora::waitFor(part.open());
        struct Pending
        {
            std::optional<QCoro::Task<QList<qint64>>> task;
            QList<qint64> expected;
        };
        std::vector<Pending> checkpoints;
        qint64 done = 0;
        for (; done < half; done += piece) {
            part.write(0, done, bytesAt(done, piece));
            part.write(1, half + done, bytesAt(half + done, piece));
            if ((done / piece) % 7 == 3)
                checkpoints.push_back({part.checkpoint(), {done + piece, done + piece}});
        }
        checkpoints.push_back({part.checkpoint(), {half, half}});
        const QList<qint64> closed = velmora::waitFor(part.close());
        QCOMPARE(closed, (QList<qint64>{half, half}));
        for (Pending &p : checkpoints)
            QCOMPARE(velmora::waitFor(std::move(*p.task)), p.expected);
        QVERIFY(part.failure().isEmpty());

        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.size(), 2 * half);
        QVERIFY(f.readAll() == bytesAt(0, 2 * half));
    }
}

void TestPartFile::writesThatFollowEachOtherGoTogether()
{
    // Queued writes that continue each other in the file go to the disk in
    // one call; a write elsewhere in the same range, another range's write
    // or a checkpoint ends such a run, and each still lands at its offset.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("f.part");
    const qint64 size = 24 << 20;
    const qint64 second = 20 << 20; // where the second range starts
    velmora::waitFor(PartFile::create(path, size));
    PartFile part(path, {0, 0});
    velmora::waitFor(part.open());
    // Odd sizes, most of them running on from the last; some skip ahead,
    // and the gaps they leave are written last.
    std::vector<std::pair<qint64, qsizetype>> gaps;
    std::optional<QCoro::Task<QList<qint64>>> middle;
    qint64 middleCount = 0;
    qint64 at = 0;
    qint64 counted = 0;
    for (int i = 0; at < second; ++i) {
        qsizetype length = qsizetype(std::min<qint64>(1000 + (i * 7919) % 300000, second - at));
        if (i % 13 == 5) {
            // Skipped now, written at the end.
            gaps.emplace_back(at, length);
        } else {
            part.write(0, at, bytesAt(at, length));
            counted += length;
        }
        at += length;
        if (i % 17 == 0)
            part.write(1, second + i, bytesAt(second + i, 1));
        if (i == 40) {
            middle = part.checkpoint();
            middleCount = counted;
        }
    }
    for (const auto &[offset, length] : gaps)
        part.write(0, offset, bytesAt(offset, length));
    const qint64 tail = size - second;
    // The second range's own bytes, after the single ones above (which it overwrites with the same).
    part.write(1, second, bytesAt(second, qsizetype(tail)));
    const QList<qint64> closed = velmora::waitFor(part.close());
    QVERIFY(part.failure().isEmpty());
    QVERIFY(middle);
    const QList<qint64> atMiddle = velmora::waitFor(std::move(*middle));
    QCOMPARE(atMiddle.value(0), middleCount);
    QCOMPARE(closed.value(0), second);
    QVERIFY(closed.value(1) > tail);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.size(), size);
    QVERIFY(f.readAll() == bytesAt(0, size));
}

// A sync that failed leaves the bytes before it unsure for good: the
// system reports a lost write once, so a later sync succeeds without them.
// Neither a later checkpoint nor the closing then gives counts, whether the
// failed sync was a checkpoint's or one beside the writes.
void TestPartFile::noCountsAfterAFailedSync_data()
{
    QTest::addColumn<bool>("checkpointFirst");
    QTest::newRow("a checkpoint's sync") << true;
    QTest::newRow("the sync beside the writes") << false;
}

void TestPartFile::noCountsAfterAFailedSync()
{
    QFETCH(bool, checkpointFirst);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("f.part");
    const qint64 size = 12 << 20;
    const qsizetype piece = 256 << 10;
    velmora::waitFor(PartFile::create(path, size));
    std::atomic<int> syncs = 0;
    PartFile::syncData = [&syncs](int handle) {
        return ++syncs == 1 ? QStringLiteral("Input/output error") : velmora::platform::syncFileData(handle);
    };
    const auto restore = qScopeGuard([] { PartFile::syncData = velmora::platform::syncFileData; });
    PartFile part(path, {0});
    velmora::waitFor(part.open());
    qint64 at = 0;
    if (checkpointFirst) {
        part.write(0, at, bytesAt(at, piece));
        at += piece;
        QCOMPARE(velmora::waitFor(part.checkpoint()), QList<qint64>());
    } else {
        // Past the step after which a sync runs beside the writes.
        for (; at < (9 << 20); at += piece)
            part.write(0, at, bytesAt(at, piece));
        QTRY_VERIFY(!part.failure().isEmpty());
    }
    QCOMPARE(part.failure(), QStringLiteral("Input/output error"));
    part.write(0, at, bytesAt(at, piece));
    QCOMPARE(velmora::waitFor(part.checkpoint()), QList<qint64>());
    QCOMPARE(velmora::waitFor(part.close()), QList<qint64>());
    QVERIFY(syncs >= 2);
}

QTEST_GUILESS_MAIN(TestPartFile)
#include "tst_partfile.moc"
