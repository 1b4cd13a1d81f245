/*
 * Checks the picture cache on disk against a local fake HTTP server: naming, fetching, storing,
 * serving from disk, trimming and clearing. Each test starts with the cache reset and a new folder
 * path, and chooses for itself whether to call ImageDiskCache::init(); until then pictures are
 * fetched but not stored. A load yields its bytes before the file is sure to be written, so file
 * contents are polled, and tests that expect no file wait a moment first. Limits, the API base and
 * the token are globals that several tests change.
 */
#include "core/base/appinfo.h"
#include "core/base/tasks.h"
#include "core/net/exchange.h"
#include "core/net/imagecache.h"
#include "support/fakeservice.h"
#include "support/metatypes.h"
#include "support/waits.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using namespace velmora::testing;
using namespace std::chrono_literals;

namespace {

// A file that cannot be opened gives empty bytes, the same as an empty file. Polling checks can
// therefore call this before the file exists.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns false on any failure, including a short write, so callers can wrap it in QVERIFY.
bool writeFile(const QString &path, const QByteArray &bytes, const QDateTime &modified = {})
{
    QFile f(path);
    // The flush comes before the time is set; bytes still in the buffer would be written on
    // closing and give the file a new modification time.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
        return false;
    // setFileTime() needs the file to be open, so this happens before f goes out of scope.
    if (modified.isValid())
        return f.setFileTime(modified, QFileDevice::FileModificationTime);
    return true;
}

FakeResponse picture(const QByteArray &bytes)
{
    FakeResponse r;
    r.headers = {{"Content-Type", "image/jpeg"}};
    r.body = bytes;
    return r;
}

// A noisy 64 x 48 picture in the format, so that it takes some kilobytes.
QByteArray encoded(const char *format)
{
    QImage image(64, 48, QImage::Format_RGB32);
    quint32 seed = 7;
    // Noise hardly compresses, so the result is large enough to be cut at half or two thirds and
    // still have a recognisable head. The fixed seed gives the same pixels on each run, and the
    // unsigned arithmetic wraps on overflow by definition.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, seed = seed * 1664525u + 1013904223u);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Hidden and system entries are listed as well, so leftover temporary files and broken links
// cannot go unnoticed. Sorting by name lets the result be compared with a fixed list.
QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

class TestImageCache : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void nameFor_data();
    void nameFor();
    void normalizeImageUrl_data();
    void normalizeImageUrl();
    void withoutFolderNothingIsStored();
    void concurrentLoadsShareOneFetch();
    void cachedFileIsServedAndEmptyFileIsMissing();
    void failedFetchIsNotCached_data();
    void failedFetchIsNotCached();
    void isWholePicture_data();
    void isWholePicture();
    void brokenOrOversizedPictureIsNotCached_data();
    void brokenOrOversizedPictureIsNotCached();
    void wholeAnswerHasOneTimeLimit();
    void relativeUrlIsFetchedFromTheApiBase();
    void trimByAgeAndSize_data();
    void trimByAgeAndSize();
    void trimNeverLeavesTheFolder();
    void initCreatesAndTrims();
    void clearKeepsWhatLinksPointAt();

private:
    // Shared by all tests of the run and removed at its end; the tests keep apart by using their
    // own sub-folders.
    QTemporaryDir root_;
    QString folder_;
    FakeService service_;
};

void TestImageCache::init()
{
    ImageDiskCache::reset();
    apiBase.clear();
    static int made = 0;
    // Just a path: the folder is not created here, so a test can see init() create it or make it
    // itself. The counter gives each data row a new path, and files of an earlier row cannot
    // affect the next.
    folder_ = root_.filePath(QStringLiteral("images%1").arg(++made));
    service_.clearRoutes();
    service_.clearRecords();
    service_.setCheckClientHeaders(false); // images carry only the user agent
    // The server starts at the first test and keeps its port for the others; routes and records
    // are cleared instead.
    if (!service_.port())
        QVERIFY(service_.listen());
}

void TestImageCache::cleanup()
{
    // Trouble noted by the server fails the test during which it arose.
    QVERIFY(service_.problems().isEmpty());
    ImageDiskCache::reset();
    // Puts back the picture limit that the oversize test lowers, which would otherwise make later
    // downloads fail.
    answerLimits = AnswerLimits{};
    apiBase.clear();
}

void TestImageCache::nameFor_data()
{
    QTest::addColumn<QString>("url");
    // The exact names are pinned because a file is found again by its name alone: with another
    // naming, pictures already on disk would no longer be found.
    QTest::addColumn<QString>("name");
    QTest::newRow("ascii") << "https://cdn.example/a.jpg"
                           << "951c0bad93dd1fd168a94d7e0dbbfcd3124bce84";
    // U+0641 modulo 256 is 0x41, "A".
    QTest::newRow("one persian letter") << "\u0641"
                                        << "6dcd4ce23d88e2ee9568ba546c007c63d9131c1b";
    QTest::newRow("persian path") << "https://cdn.example/فیلم.jpg"
                                  << "96ffc44d3237108e1369fcbcd92bf16096b3c592";
}

void TestImageCache::nameFor()
{
    QFETCH(QString, url);
    QFETCH(QString, name);
    QCOMPARE(ImageDiskCache::nameFor(url), name);
    // Without a folder there is no path to give, so the result is empty until init() has run.
    QVERIFY(!ImageDiskCache::fileFor(url));
    velmora::waitFor(ImageDiskCache::init(folder_));
    QCOMPARE(ImageDiskCache::fileFor(url), std::optional<QString>(QDir(folder_).filePath(name)));
}

void TestImageCache::normalizeImageUrl_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("fetched");
    QTest::newRow("https single slash") << "https://api.example//"
                                        << "https:/img/a.jpg"
                                        << "https://api.example/img/a.jpg";
    QTest::newRow("http single slash") << "https://api.example"
                                       << "http:/img/a.jpg"
                                       << "https://api.example/img/a.jpg";
    // With nothing to put in front, the address stays as it was.
    QTest::newRow("no api base") << ""
                                 << "https:/img/a.jpg"
                                 << "https:/img/a.jpg";
    QTest::newRow("full url") << "https://api.example"
                              << "https://cdn/a.jpg"
                              << "https://cdn/a.jpg";
    // The scheme is compared with case, so this one is left alone, as are schemes other than http
    // and https.
    QTest::newRow("upper case scheme") << "https://api.example"
                                       << "HTTPS:/a.jpg"
                                       << "HTTPS:/a.jpg";
    QTest::newRow("other scheme") << "https://api.example"
                                  << "ftp:/a.jpg"
                                  << "ftp:/a.jpg";
}

void TestImageCache::normalizeImageUrl()
{
    QFETCH(QString, base);
    QFETCH(QString, url);
    QFETCH(QString, fetched);
    apiBase = base;
    QCOMPARE(velmora::normalizeImageUrl(url), fetched);
}

void TestImageCache::withoutFolderNothingIsStored()
{
    service_.route("/a.jpg", [](const FakeRequest &) { return picture("JPEG"); });
    // Set so that the check below means something: the token exists, yet it must not go out with a
    // picture request.
    authToken = "secret";
    QCOMPARE(velmora::waitFor(loadImageBytes(service_.url("/a.jpg"))), QByteArray("JPEG"));
    QCOMPARE(velmora::waitFor(loadImageBytes(service_.url("/a.jpg"))), QByteArray("JPEG"));
    authToken.clear();
    // With no folder the second load cannot be served from disk, so it has to reach the server
    // again.
    QCOMPARE(service_.requestCount("/a.jpg"), 2);
    const FakeRequest *r = service_.lastRequest("/a.jpg");
    QCOMPARE(r->method, QByteArray("GET"));
    QCOMPARE(r->header("User-Agent"), userAgent().toUtf8());
    QVERIFY(r->header("Authorization").isEmpty());
    QVERIFY(!r->hasQueryKey("_s"));
}

void TestImageCache::concurrentLoadsShareOneFetch()
{
    velmora::waitFor(ImageDiskCache::init(folder_));
    service_.route("/p.jpg", [](const FakeRequest &) {
        FakeResponse r = picture("POSTER");
        // Holds the first answer back long enough for the other two loads to arrive while it is
        // under way.
        r.headDelay = 50ms;
        return r;
    });
    const QString url = service_.url("/p.jpg");
    QList<QByteArray> got;
    // The coroutine reads url and got through the captures of this lambda, so the lambda and both
    // variables must outlive the running tasks.
    auto load = [&]() -> QCoro::Task<> {
        auto t = loadImageBytes(url);
        QByteArray bytes = co_await std::move(t);
        got << bytes;
    };
    // A QCoro task starts running when it is called, so all three loads are under way before the
    // event loop turns.
    auto a = load();
    auto b = load();
    auto c = load();
    QTRY_COMPARE(got.size(), 3);
    QCOMPARE(got, (QList<QByteArray>{"POSTER", "POSTER", "POSTER"}));
    QCOMPARE(service_.requestCount("/p.jpg"), 1);
    const QString file = *ImageDiskCache::fileFor(url);
    // The file may land after the bytes were handed out, hence the polling.
    QTRY_COMPARE(readFile(file), QByteArray("POSTER"));
    QCOMPARE(namesIn(folder_), QStringList{QFileInfo(file).fileName()}); // no temporary left
}

void TestImageCache::cachedFileIsServedAndEmptyFileIsMissing()
{
    velmora::waitFor(ImageDiskCache::init(folder_));
    service_.route("/c.jpg", [](const FakeRequest &) { return picture("FRESH"); });
    const QString url = service_.url("/c.jpg");
    const QString file = *ImageDiskCache::fileFor(url);

    // These bytes belong to no known picture format and are served all the same, because unknown
    // formats count as whole.
    QVERIFY(writeFile(file, "STORED"));
    QCOMPARE(velmora::waitFor(loadImageBytes(url)), QByteArray("STORED"));
    QCOMPARE(service_.requestCount("/c.jpg"), 0);

    // An empty file counts as missing, so the picture is fetched and the file replaced.
    QVERIFY(writeFile(file, ""));
    QCOMPARE(velmora::waitFor(loadImageBytes(url)), QByteArray("FRESH"));
    QCOMPARE(service_.requestCount("/c.jpg"), 1);
    QTRY_COMPARE(readFile(file), QByteArray("FRESH"));

    // A broken picture that an earlier version kept is fetched again and replaced.
    const QByteArray png = encoded("PNG");
    // Half a PNG still has its signature but not its end, which is how the stored file is found to
    // be broken.
    QVERIFY(writeFile(file, png.left(png.size() / 2)));
    QCOMPARE(velmora::waitFor(loadImageBytes(url)), QByteArray("FRESH"));
    QCOMPARE(service_.requestCount("/c.jpg"), 2);
    QTRY_COMPARE(readFile(file), QByteArray("FRESH"));
}

void TestImageCache::failedFetchIsNotCached_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::newRow("404") << 404 << QByteArray("not here") << "image 404";
    QTest::newRow("500") << 500 << QByteArray() << "image 500";
    // A success status is not enough: an answer without a body fails as well, and its error
    // carries the status 200.
    QTest::newRow("200 empty") << 200 << QByteArray() << "image 200";
    QTest::newRow("204") << 204 << QByteArray() << "image 204";
}

void TestImageCache::failedFetchIsNotCached()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    velmora::waitFor(ImageDiskCache::init(folder_));
    service_.route("/x.jpg", [=](const FakeRequest &) {
        FakeResponse r = picture(body);
        r.status = status;
        return r;
    });
    const QString url = service_.url("/x.jpg");
    int failures = 0;
    auto load = [&]() -> QCoro::Task<> {
        try {
            auto t = loadImageBytes(url);
            co_await std::move(t);
        } catch (const ImageHttpError &e) {
            // The address in the error has to be the one that was asked for. An error that differs
            // in any of the three leaves the count short, and the wait below then fails.
            if (e.statusCode() == status && e.message() == message && e.url() == url)
                ++failures;
        }
    };
    auto a = load();
    auto b = load();
    QTRY_COMPARE(failures, 2);
    // Loads that join a running fetch share its failure as well as its success.
    QCOMPARE(service_.requestCount("/x.jpg"), 1);
    QTest::qWait(20); // a stray write would land by now
    QVERIFY(namesIn(folder_).isEmpty());

    // Nothing is remembered: the next view asks again.
    auto c = load();
    QTRY_COMPARE(failures, 3);
    QCOMPARE(service_.requestCount("/x.jpg"), 2);
}

void TestImageCache::isWholePicture_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("whole");
    const QByteArray png = encoded("PNG");
    const QByteArray jpeg = encoded("JPEG");
    // The cuts below need pictures of some size; otherwise a half could lose the head too and test
    // something else.
    QVERIFY(png.size() > 1000 && jpeg.size() > 1000);
    QTest::newRow("PNG") << png << true;
    // Extra bytes after the end marker do no harm, so the check cannot simply look at the last
    // bytes of the data.
    QTest::newRow("PNG with bytes after its end") << png + "xyz" << true;
    // A PNG ends with the checksum of its last chunk, so even one missing byte leaves that chunk
    // incomplete.
    QTest::newRow("PNG without its last byte") << png.chopped(1) << false;
    QTest::newRow("PNG, half") << png.left(png.size() / 2) << false;
    QTest::newRow("JPEG") << jpeg << true;
    QTest::newRow("JPEG with bytes after its end") << jpeg + QByteArray(100, '\0') << true;
    // The end marker of a JPEG is two bytes long; without it the picture counts as cut.
    QTest::newRow("JPEG without its end marker") << jpeg.chopped(2) << false;
    QTest::newRow("JPEG, half") << jpeg.left(jpeg.size() / 2) << false;
    QTest::newRow("JPEG, its head only") << jpeg.left(20) << false;
    // Written out by hand so that the format is covered even where ffmpeg is not installed.
    const QByteArray gif =
        QByteArray::fromHex("47494638396101000100800000ffffff0000002c00000000010001000002024401003b");
    QTest::newRow("GIF") << gif << true;
    QTest::newRow("GIF without its trailer") << gif.chopped(1) << false;
    QTest::newRow("GIF, half") << gif.left(gif.size() / 2) << false;
    // A GIF of a real encoder, with its extension blocks.
    QTemporaryDir temp;
    QProcess ffmpeg;
    ffmpeg.start(
        "ffmpeg",
        {"-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=s=32x24:d=0.2:r=10", temp.filePath("a.gif")});
    // If ffmpeg is missing, fails or takes more than a minute, the two animated rows are left out
    // and the test still passes.
    if (ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0) {
        const QByteArray animated = readFile(temp.filePath("a.gif"));
        QTest::newRow("animated GIF") << animated << true;
        QTest::newRow("animated GIF, cut") << animated.left(animated.size() * 3 / 4) << false;
    }
    // The RIFF size is little-endian and counts what follows the first 8 bytes: 4 for "WEBP", 4
    // for "VP8 " and 4 zeros make 12. The whole file is thus 20 bytes, and with 19 it is short.
    const QByteArray webp = "RIFF" + QByteArray::fromHex("0c000000") + "WEBPVP8 " + QByteArray(4, '\0');
    QTest::newRow("WebP") << webp << true;
    QTest::newRow("WebP, short") << webp.chopped(1) << false;
    // A format the check does not know is let through, so true means "not known to be cut", not
    // "proved whole".
    QTest::newRow("another format") << QByteArray("BM not checked") << true;
}

void TestImageCache::isWholePicture()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, whole);
    QCOMPARE(velmora::isWholePicture(bytes), whole);
}

void TestImageCache::brokenOrOversizedPictureIsNotCached_data()
{
    QTest::addColumn<FakeResponse>("response");
    const QByteArray png = encoded("PNG");
    FakeResponse cut = picture(png);
    // The header promises the full size, so the early close is visible from the length alone.
    cut.cutBodyAfter = png.size() / 2;
    QTest::newRow("closed before the Content-Length") << cut;
    // Qt takes these for whole answers; the picture shows it is not.
    FakeResponse chunkCut = picture(png);
    chunkCut.chunked = true;
    chunkCut.chunkBytes = 100;
    // Just the last 20 bytes are missing. A chunked answer announces no total length, so the cut
    // has to be found in the picture itself.
    chunkCut.cutBodyAfter = png.size() - 20;
    QTest::newRow("chunked PNG, cut") << chunkCut;
    const QByteArray jpeg = encoded("JPEG");
    FakeResponse jpegCut = picture(jpeg);
    jpegCut.chunked = true;
    jpegCut.chunkBytes = 100;
    jpegCut.cutBodyAfter = jpeg.size() * 2 / 3;
    QTest::newRow("chunked JPEG, cut") << jpegCut;
    // The picture limit is shrunk to 1000 bytes below.
    QTest::newRow("Content-Length beyond the limit") << picture(QByteArray(2000, 'P'));
    // With no Content-Length the size cannot be refused in advance; it has to be noticed while the
    // pieces arrive.
    FakeResponse longChunked = picture(QByteArray(2000, 'P'));
    longChunked.chunked = true;
    longChunked.chunkBytes = 300;
    QTest::newRow("chunked beyond the limit") << longChunked;
}

void TestImageCache::brokenOrOversizedPictureIsNotCached()
{
    QFETCH(FakeResponse, response);
    // The oversized bodies consist of the letter P, while PNG and JPEG data start with other
    // bytes. The cut pictures thus get a generous limit and fail for being cut, not for their
    // size. "WHOLE" has 5 bytes and fits under either limit.
    answerLimits.pictureBytes = response.body.startsWith('P') ? 1000 : 1'000'000;
    velmora::waitFor(ImageDiskCache::init(folder_));
    service_.route("/broken.jpg", [&](const FakeRequest &) { return response; });
    const QString url = service_.url("/broken.jpg");
    // Cut and oversized answers surface as the same type of error.
    QVERIFY_THROWS_EXCEPTION(NetworkError, velmora::waitFor(loadImageBytes(url)));
    QTest::qWait(20); // a stray write would land by now
    QVERIFY(namesIn(folder_).isEmpty());

    // The next view asks again and keeps the whole picture.
    service_.route("/broken.jpg", [](const FakeRequest &) { return picture("WHOLE"); });
    QCOMPARE(velmora::waitFor(loadImageBytes(url)), QByteArray("WHOLE"));
    const QString file = *ImageDiskCache::fileFor(url);
    QTRY_COMPARE(readFile(file), QByteArray("WHOLE"));
    // Qt itself may send a request again once when its connection closes.
    QVERIFY(service_.requestCount("/broken.jpg") >= 2);
}

void TestImageCache::wholeAnswerHasOneTimeLimit()
{
    // Applies to the whole fetch, from the request to the last byte, and not to each wait on its
    // own.
    ImageDiskCache::limits.fetchTimeout = 300ms;
    // Every piece comes well within the limit; the whole answer does not.
    service_.route("/slow.jpg", [](const FakeRequest &) {
        FakeResponse r = picture(QByteArray(40, 'x'));
        // 40 bytes in pieces of 10 make four pieces with three gaps between them: 150 + 3 * 100 =
        // 450 ms at the least, over the limit of 300, though no single wait exceeds 150.
        r.headDelay = 150ms;
        r.chunkBytes = 10;
        r.chunkDelay = 100ms;
        return r;
    });
    service_.route("/stall.jpg", [](const FakeRequest &) {
        FakeResponse r = picture("x");
        r.stallHead = true;
        return r;
    });
    QVERIFY_THROWS_EXCEPTION(TimeoutError, velmora::waitFor(loadImageBytes(service_.url("/slow.jpg"))));
    QVERIFY_THROWS_EXCEPTION(TimeoutError, velmora::waitFor(loadImageBytes(service_.url("/stall.jpg"))));
    // A refused connection is reported as a network error.
    QVERIFY_THROWS_EXCEPTION(NetworkError, velmora::waitFor(loadImageBytes("http://127.0.0.1:1/none.jpg")));
}

void TestImageCache::relativeUrlIsFetchedFromTheApiBase()
{
    // The base ends with a slash here, which must not lead to a doubled one in the requested path.
    apiBase = service_.url("/");
    service_.route("/img/a.jpg", [](const FakeRequest &) { return FakeResponse::empty(404); });
    try {
        velmora::waitFor(loadImageBytes("https:/img/a.jpg"));
        QFAIL("no failure");
    } catch (const ImageHttpError &e) {
        // The error names the address the caller passed in, not the one built from the API base,
        // so a caller can match it with its own.
        QCOMPARE(e.url(), QStringLiteral("https:/img/a.jpg"));
    }
    QCOMPARE(service_.requestCount("/img/a.jpg"), 1);
}

void TestImageCache::trimByAgeAndSize_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<QStringList>("left");
    // Files of 100 bytes, f00 the oldest; trimmed above 1000 down to 800.
    QTest::newRow("exactly at the limit")
        << 10 << QStringList{"f00", "f01", "f02", "f03", "f04", "f05", "f06", "f07", "f08", "f09"};
    // 1100 is over 1000, so the oldest go until 800 is reached: f00, f01 and f02. Stopping at 1000
    // would mean trimming again after the next picture.
    QTest::newRow("just over") << 11 << QStringList{"f03", "f04", "f05", "f06", "f07", "f08", "f09", "f10"};
    // 1500 down to 800 takes the seven oldest, f00 to f06.
    QTest::newRow("far over") << 15 << QStringList{"f07", "f08", "f09", "f10", "f11", "f12", "f13", "f14"};
}

void TestImageCache::trimByAgeAndSize()
{
    QFETCH(int, files);
    QFETCH(QStringList, left);
    ImageDiskCache::limits.trimAbove = 1000;
    ImageDiskCache::limits.trimTo = 800;
    // The folder is made directly, without init(), so the one trim that runs is the call below.
    QVERIFY(QDir().mkpath(folder_));
    const QDateTime start = QDateTime::currentDateTime().addDays(-30);
    // Written newest first, so that names and not creation order give the age.
    for (int i = files - 1; i >= 0; --i) {
        QVERIFY(writeFile(QDir(folder_).filePath(QStringLiteral("f%1").arg(i, 2, 10, QChar(u'0'))),
                          QByteArray(100, 'x'), start.addSecs(i * 60)));
    }
    velmora::waitFor(ImageDiskCache::prune(folder_));
    QCOMPARE(namesIn(folder_), left);
}

void TestImageCache::trimNeverLeavesTheFolder()
{
    ImageDiskCache::limits.trimAbove = 1000;
    ImageDiskCache::limits.trimTo = 800;
    const QString outside = root_.filePath(QStringLiteral("outside"));
    QVERIFY(QDir().mkpath(outside));
    QVERIFY(QDir().mkpath(folder_ + "/sub"));
    const QDateTime old = QDateTime::currentDateTime().addYears(-5);
    // A large, old file outside, reached by a link; an old file in a sub-folder.
    QVERIFY(writeFile(outside + "/big", QByteArray(5000, 'x'), old));
    QVERIFY(QFile::link(outside + "/big", folder_ + "/link"));
    QVERIFY(QFile::link(outside, folder_ + "/dirlink"));
    QVERIFY(writeFile(folder_ + "/sub/deep", QByteArray(5000, 'x'), old));
    for (int i = 0; i < 9; ++i)
        QVERIFY(
            writeFile(QDir(folder_).filePath(QStringLiteral("f%1").arg(i)), QByteArray(100, 'x'), old.addSecs(60 + i)));

    // 900 bytes of files of its own: the links and the sub-folder do not count.
    velmora::waitFor(ImageDiskCache::prune(folder_));
    // f0 to f8, the two links and the sub-folder: 9 + 2 + 1 = 12, so nothing was removed.
    QCOMPARE(namesIn(folder_).size(), 12);
    QCOMPARE(readFile(outside + "/big").size(), 5000);
    QCOMPARE(readFile(folder_ + "/sub/deep").size(), 5000);

    // Now the files add up to 900 + 200 = 1100, over 1000. Removing three of 100 bytes reaches
    // 800; f9 is the newest and stays.
    QVERIFY(writeFile(folder_ + "/f9", QByteArray(200, 'x'), QDateTime::currentDateTime()));
    velmora::waitFor(ImageDiskCache::prune(folder_));
    QVERIFY(namesIn(folder_).contains("link"));
    QVERIFY(namesIn(folder_).contains("sub"));
    // A trim that did remove files must still leave alone what the links lead to.
    QCOMPARE(readFile(outside + "/big").size(), 5000);
    QCOMPARE(readFile(folder_ + "/sub/deep").size(), 5000);
    QCOMPARE(namesIn(folder_).size(), 13 - 3); // f9 came, the three oldest of f0..f8 went
}

void TestImageCache::initCreatesAndTrims()
{
    ImageDiskCache::limits.trimAbove = 300;
    ImageDiskCache::limits.trimTo = 200;
    QVERIFY(QDir().mkpath(folder_));
    const QDateTime t = QDateTime::currentDateTime().addDays(-1);
    for (int i = 0; i < 4; ++i)
        QVERIFY(writeFile(QDir(folder_).filePath(QStringLiteral("f%1").arg(i)), QByteArray(100, 'x'), t.addSecs(i)));
    velmora::waitFor(ImageDiskCache::init(folder_));
    // init() leaves the trimming to a background job, so the folder may be listed only after that
    // job has ended.
    ImageDiskCache::pruning().waitForFinished();
    // 400 bytes are over 300, so the two oldest files go and 200 remain.
    QCOMPARE(namesIn(folder_), (QStringList{"f2", "f3"}));

    // Neither "new" nor "images" exists yet; init() has to create the missing parents as well.
    const QString fresh = folder_ + "/new/images";
    velmora::waitFor(ImageDiskCache::init(fresh));
    QVERIFY(QFileInfo(fresh).isDir());
}

void TestImageCache::clearKeepsWhatLinksPointAt()
{
    const QString outside = root_.filePath(QStringLiteral("kept"));
    QVERIFY(QDir().mkpath(outside + "/inner"));
    QVERIFY(writeFile(outside + "/inner/file", "keep"));
    velmora::waitFor(ImageDiskCache::clear()); // no folder yet: nothing happens
    velmora::waitFor(ImageDiskCache::init(folder_));
    // A nested folder, a hidden file and links at two depths: clearing has to go down into real
    // folders, but remove a link itself without entering its target.
    QVERIFY(QDir().mkpath(folder_ + "/sub/deeper"));
    QVERIFY(writeFile(folder_ + "/sub/deeper/x", "x"));
    QVERIFY(writeFile(folder_ + "/.hidden", "x"));
    QVERIFY(writeFile(folder_ + "/abc", "x"));
    QVERIFY(QFile::link(outside, folder_ + "/dirlink"));
    QVERIFY(QFile::link(outside + "/inner/file", folder_ + "/filelink"));
    // A link inside a sub-folder, because a recursive removal could handle the top level correctly
    // and still follow links further down.
    QVERIFY(QFile::link(outside, folder_ + "/sub/innerlink"));

    velmora::waitFor(ImageDiskCache::clear());
    QVERIFY(namesIn(folder_).isEmpty());
    // The folder itself has to remain, so that later pictures can be stored without another
    // init().
    QVERIFY(QFileInfo(folder_).isDir());
    QCOMPARE(readFile(outside + "/inner/file"), QByteArray("keep"));
}

// QImage works without a GUI application object, so the core event loop is enough here.
QTEST_GUILESS_MAIN(TestImageCache)
#include "tst_imagecache.moc"
