// A process writing the store is killed at random moments. After each kill the
// store file holds either the last content the writer finished or the one it
// was writing, and the next start leaves no temporary file behind.
#include "core/base/tasks.h"
#include "core/store/storage.h"
#include "storagekill.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace velmora;

namespace {

// Waits until the writer has printed a round it finished (a whole line that
// is a number alone), leaving its output to be read.
bool waitForWrittenRound(QProcess &writer)
{
    for (;;) {
        QList<QByteArray> lines = writer.peek(writer.bytesAvailable()).split('\n');
        lines.removeLast(); // a line still being written
        for (const QByteArray &line : lines) {
            if (!line.startsWith("w ") && !line.trimmed().isEmpty())
                return true;
        }
        if (!writer.waitForReadyRead(30000))
            return false;
    }
}

} // namespace

class TestStorageKill : public QObject
{
    Q_OBJECT

private slots:
    void killedWritesLeaveOldOrNewContent()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        qint64 stored = 0; // the round the file holds after the last kill
        int midWrite = 0; // kills that came while a round was under way
        auto *random = QRandomGenerator::global();
        for (int round = 0; round < 24; ++round) {
            QProcess writer;
            writer.setProgram(QStringLiteral(VELMORA_STORAGE_WRITER));
            writer.setArguments({dir.path()});
            writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            writer.start();
            QVERIFY(writer.waitForStarted(10000));
            // The first rounds are written once the writer is up; kill it at
            // some point of the next few. Every third kill waits until a round
            // is written whole, however slow the machine, so that the store
            // has content to keep.
            if (round % 3 == 1)
                QVERIFY(waitForWrittenRound(writer));
            else if (round % 3 == 2)
                QVERIFY(writer.waitForReadyRead(10000));
            QTest::qWait(int(random->bounded(5, 60)));
            writer.kill(); // SIGKILL
            QVERIFY(writer.waitForFinished(10000));

            // The last round the writer said was written, if any, and whether
            // it had begun another.
            qint64 finished = stored;
            bool writing = false;
            for (const QByteArray &line : writer.readAllStandardOutput().split('\n')) {
                if (line.startsWith("w ")) {
                    writing = true;
                } else if (!line.trimmed().isEmpty()) {
                    finished = line.trimmed().toLongLong();
                    writing = false;
                }
            }
            if (writing)
                ++midWrite;

            // Before the first write there is no file at all.
            QFile file(dir.filePath("storage.json"));
            if (!file.exists() && finished == 0 && stored == 0)
                continue;
            QVERIFY(file.open(QIODevice::ReadOnly));
            const Json value = parseJsonStrict(file.readAll());
            file.close();
            QVERIFY2(value.is_object(), "storage.json does not parse");
            const qint64 gen = value.value("gen", qint64(0));
            // The finished round, or the one under way when the kill came.
            QVERIFY2(gen == finished || gen == finished + 1,
                     qPrintable(QStringLiteral("holds %1 after round %2 was written").arg(gen).arg(finished)));
            QVERIFY(gen >= stored);
            if (gen > 0)
                QVERIFY(value.value("payload", std::string()) == testing::payloadOf(gen));
            stored = gen;

            // The next start: the store opens whole and nothing else stays beside it.
            std::unique_ptr<Storage> store(velmora::waitFor(Storage::open(dir.path())));
            QCOMPARE(store->getInt("gen"), gen);
            store.reset();
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"storage.json"});
        }
        QVERIFY(stored > 0);
        // The writer spends nearly all its time writing, so kills land there.
        QVERIFY(midWrite > 0);
        qInfo("%d of 24 kills came while a round was being written", midWrite);
    }
};

QTEST_GUILESS_MAIN(TestStorageKill)
#include "tst_storagekill.moc"
