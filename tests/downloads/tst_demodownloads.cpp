// The demo service's download files: the clips padded to a download's size
// still play to their end as the clips themselves do (checked with ffprobe,
// skipped without it or without the clips the build makes).

#include "downloadfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using velmora::testing::FileServer;
using velmora::testing::ServedFile;

class TestDemoDownloads : public QObject
{
    Q_OBJECT

private slots:
    void paddedClipsPlay_data();
    void paddedClipsPlay();
    void servedWhole();

private:
    // The packets of every stream as ffprobe reads them, and what it complained of.
    static QString packets(const QString &path, QString *complaints);
};

QString TestDemoDownloads::packets(const QString &path, QString *complaints)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {"-v", "error", "-count_packets", "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0", path});
    if (!probe.waitForFinished(120000))
        return {};
    *complaints = QString::fromLocal8Bit(probe.readAllStandardError());
    return probe.exitCode() == 0 ? QString::fromLocal8Bit(probe.readAllStandardOutput()).simplified() : QString();
}

void TestDemoDownloads::paddedClipsPlay_data()
{
    QTest::addColumn<QString>("clip");
    QTest::addColumn<bool>("matroska");
    QTest::newRow("matroska with subtitles") << "film.mkv" << true;
    QTest::newRow("mp4") << "film-subtitled.mp4" << false;
    QTest::newRow("episode") << "episode-1.mkv" << true;
}

void TestDemoDownloads::paddedClipsPlay()
{
    QFETCH(QString, clip);
    QFETCH(bool, matroska);
    if (QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty())
        QSKIP("no ffprobe");
    QFile source(QDir(QStringLiteral(VELMORA_DEMO_MEDIA)).filePath(clip));
    if (!source.open(QIODevice::ReadOnly))
        QSKIP("the build made no clips (no ffmpeg)");
    const QByteArray bytes = source.readAll();

    const qint64 size = 20 << 20;
    ServedFile file;
    file.size = size;
    file.seed = 5;
    file.head = std::make_shared<const QByteArray>(velmora::demo::paddedHead(bytes, matroska, size));
    QVERIFY(file.head->size() > bytes.size() && file.head->startsWith(bytes));
    QTemporaryDir dir;
    const QString padded = dir.filePath(clip);
    QFile out(padded);
    QVERIFY(out.open(QIODevice::WriteOnly));
    for (qint64 at = 0; at < size; at += 1 << 20)
        out.write(FileServer::content(file, at, std::min<qint64>(1 << 20, size - at)));
    out.close();
    QCOMPARE(QFileInfo(padded).size(), size);

    QString complaints;
    const QString expected = packets(source.fileName(), &complaints);
    QVERIFY(!expected.isEmpty());
    QCOMPARE(packets(padded, &complaints), expected);
    QVERIFY2(complaints.isEmpty(), qPrintable(complaints));
}

// A range of the padded file is the same bytes as the whole file there: the
// clip, the padding's head and the made-up rest join without a seam.
void TestDemoDownloads::servedWhole()
{
    const QByteArray clip(1000, 'c');
    ServedFile file;
    file.size = 5000;
    file.seed = 3;
    file.head = std::make_shared<const QByteArray>(velmora::demo::paddedHead(clip, false, file.size));
    QCOMPARE(file.head->size(), 1016);
    const QByteArray whole = FileServer::content(file, 0, file.size);
    QCOMPARE(whole.size(), 5000);
    QCOMPARE(whole.first(1000), clip);
    // The box covers the rest of the file exactly: 64-bit size 4000.
    QCOMPARE(whole.mid(1000, 16), QByteArray::fromHex("0000000166726565") + QByteArray::fromHex("0000000000000fa0"));
    for (const auto &[from, length] : QList<QPair<qint64, qint64>>{{0, 1}, {990, 40}, {1010, 100}, {4000, 1000}})
        QCOMPARE(FileServer::content(file, from, length), whole.mid(from, length));
    // Too small for the box: nothing to pad.
    QVERIFY(velmora::demo::paddedHead(clip, true, 1005).isEmpty());
}

QTEST_GUILESS_MAIN(TestDemoDownloads)
#include "tst_demodownloads.moc"
