/*
 * Loads pictures by URL from the disk cache, else from a download already under way, else from a
 * new one. loadImageBytes reads the cache file on a worker thread, then joins or starts a Fetch in
 * the inflight map; runFetch fills it, queues the cache write and wakes the waiters. The folder
 * has a mutex because workers read it, whereas the map, the client and the trim's future have no
 * lock and must stay on one thread. Until init sets a folder, nothing is read from or written to
 * disk.
 */
#include "core/net/imagecache.h"

#include "core/base/appinfo.h"
#include "core/base/applog.h"
#include "core/base/tasks.h"
#include "core/net/httpclient.h"
#include "core/net/request.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QPromise>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <filesystem>

namespace velmora {

ImageDiskCache::Limits ImageDiskCache::limits;
const QString NetImage::providerId = QStringLiteral("netimage");

namespace {

// The folder is set at start-up and read from the image loaders' threads too.
QMutex &folderMutex()
{
    static QMutex mutex;
    return mutex;
}

std::optional<QString> &cacheFolder()
{
    static std::optional<QString> folder;
    return folder;
}

std::optional<QString> currentFolder()
{
    QMutexLocker lock(&folderMutex());
    return cacheFolder();
}

void setFolder(std::optional<QString> folder)
{
    QMutexLocker lock(&folderMutex());
    cacheFolder() = std::move(folder);
}

QFuture<void> &runningPrune()
{
    // Starts out finished, so that pruning and reset can wait on it even when init never ran.
    static QFuture<void> future = QtFuture::makeReadyFuture();
    return future;
}

std::atomic<quint64> tempCounter{0};

QNetworkAccessManager *&clientSlot()
{
    // Made on first use and without a parent, so it lives until reset deletes it.
    static QNetworkAccessManager *client = nullptr;
    return client;
}

QNetworkAccessManager *imageClient()
{
    QNetworkAccessManager *&c = clientSlot();
    if (!c)
        c = createHttpClient();
    return c;
}

// One download of a URL and everyone waiting for it.
class Fetch : public QObject
{
    Q_OBJECT

public:
    bool done = false;
    // Meaningful once done is true: then either error is set or bytes holds the whole picture.
    QByteArray bytes;
    std::exception_ptr error;

    void settle()
    {
        // Set before the signal, so that a loader arriving later sees it and does not wait for a
        // signal that has already gone out.
        done = true;
        emit settled();
    }

signals:
    void settled();
};

QHash<QString, std::shared_ptr<Fetch>> &inflight()
{
    static QHash<QString, std::shared_ptr<Fetch>> map;
    return map;
}

// Writes the bytes to a temporary file beside the target and renames it over
// the target, so that the file appears whole or not at all.
void writeCacheFile(const QString &target, const QByteArray &bytes)
{
    // The counter gives each write its own temporary name, so two writes for one URL within the
    // process do not mix their bytes.
    const QString temp = target + QStringLiteral(".tmp") + QString::number(++tempCounter);
    QFile f(temp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    // The flush brings a write error, such as a full disk, to light before the rename rather than
    // in close, whose result is not seen.
    const bool written = f.write(bytes) == bytes.size() && f.flush();
    f.close();
    std::error_code ec;
    // This rename replaces an existing target, which QFile::rename refuses to do; a broken cache
    // file could otherwise not be replaced.
    if (written)
        std::filesystem::rename(std::filesystem::path(temp.toStdU16String()),
                                std::filesystem::path(target.toStdU16String()), ec);
    if (!written || ec)
        QFile::remove(temp);
}

// The regular files directly in the folder; links and anything else left out.
struct CacheFile
{
    QString path;
    qint64 size;
    qint64 modified;
};

// Two limits keep the trim from running again after every new picture. With 400 and 320 MiB, a
// folder of 390 MiB is left alone, while one of 410 MiB loses files until 320 MiB or less remain.
void pruneFolder(const QString &folder, qint64 above, qint64 to)
{
    try {
        const QDir dir(folder);
        if (!dir.exists())
            return;
        const QString root = dir.absolutePath();
        std::vector<CacheFile> files;
        qint64 total = 0;
        const QFileInfoList entries =
            dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::NoSort);
        for (const QFileInfo &fi : entries) {
            if (fi.isSymLink() || !fi.isFile() || fi.absolutePath() != root)
                continue;
            files.push_back({fi.absoluteFilePath(), fi.size(), fi.lastModified().toMSecsSinceEpoch()});
            total += fi.size();
        }
        if (total <= above)
            return;
        // Oldest means written longest ago: reading a cache file does not change its modification
        // time, so a picture in frequent use can go first.
        std::stable_sort(files.begin(), files.end(),
                         [](const CacheFile &a, const CacheFile &b) { return a.modified < b.modified; });
        for (const CacheFile &f : files) {
            if (total <= to)
                break;
            QFile::remove(f.path); // a file that stays is counted as gone all the same
            total -= f.size;
        }
    } catch (...) {
        // The trim is best effort.
    }
}

void clearFolder(const QString &folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        return;
    // The System filter also lists links whose target is gone, which would otherwise stay behind.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo &fi : entries) {
        const QString path = dir.absoluteFilePath(fi.fileName());
        if (!fi.isSymLink() && fi.isDir())
            QDir(path).removeRecursively(); // does not follow links inside
        else
            QFile::remove(path); // a link itself, never its target
    }
}

bool wholePng(QByteArrayView b)
{
    // The IEND chunk with its CRC; decoders ignore what follows it.
    static const QByteArray iend("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
    // The last match is taken, and it must lie behind the 8-byte signature; a missing chunk gives
    // -1 and fails the same test.
    return b.lastIndexOf(QByteArrayView(iend)) >= 8;
}

bool wholeJpeg(QByteArrayView b)
{
    // The markers from the start: segments with their lengths, entropy-coded
    // data after each start of scan, up to the end marker.
    const auto *d = reinterpret_cast<const uchar *>(b.data());
    const qsizetype n = b.size();
    // Begins behind the two-byte start marker, which isWholePicture has already matched.
    qsizetype i = 2;
    while (i < n) {
        if (d[i] != 0xFF) {
            // Stray bytes between segments, as decoders allow: on to the next marker.
            ++i;
            continue;
        }
        // A marker may be preceded by several 0xFF fill bytes; the first other byte is its code.
        while (i < n && d[i] == 0xFF)
            ++i;
        if (i >= n)
            return false;
        const uchar marker = d[i++];
        if (marker == 0xD9)
            return true;
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
            continue; // no length follows
        if (n - i < 2)
            return false;
        // The length is big-endian and counts its own two bytes: 00 10 means 16, so 14 bytes of
        // content follow. A value below 2 is therefore invalid, and i moves on by the full 16 from
        // the length field.
        const qsizetype length = (qsizetype(d[i]) << 8) | d[i + 1];
        if (length < 2 || n - i < length)
            return false;
        i += length;
        if (marker != 0xDA)
            continue;
        // Scan data: 0xFF is followed by 0x00 (a stuffed byte), a restart
        // marker or another 0xFF; anything else is the next marker.
        while (i < n) {
            if (d[i] != 0xFF) {
                ++i;
                continue;
            }
            if (i + 1 >= n)
                return false;
            // Another 0xFF moves on by one only, as it may itself begin the marker. At a real
            // marker the loop ends with i still on the 0xFF, so the outer loop reads it; a
            // progressive picture comes through here once per scan.
            const uchar next = d[i + 1];
            if (next == 0xFF)
                ++i;
            else if (next == 0x00 || (next >= 0xD0 && next <= 0xD7))
                i += 2;
            else
                break;
        }
    }
    return false;
}

bool wholeGif(QByteArrayView b)
{
    const auto *d = reinterpret_cast<const uchar *>(b.data());
    const qsizetype n = b.size();
    // The fixed part is a 6-byte signature and a 7-byte screen descriptor, whose flags stand at
    // offset 10.
    if (n < 13)
        return false;
    // The top bit says that a table follows, the low three bits give its size: flags 0xF7 mean
    // 2^(7+1) = 256 colours of 3 bytes, 768 in all.
    const auto colourTable = [](uchar flags) -> qsizetype {
        return flags & 0x80 ? 3 * (qsizetype(1) << ((flags & 7) + 1)) : 0;
    };
    qsizetype i = 13 + colourTable(d[10]);
    // Each block is a size byte and that many bytes, and a size of 0 ends the row. A size that
    // points past the end leaves i beyond n, which ends the loop with false.
    const auto skipSubBlocks = [&] {
        while (i < n) {
            const qsizetype size = d[i++];
            if (size == 0)
                return true;
            i += size;
        }
        return false;
    };
    while (i < n) {
        switch (d[i++]) {
        case 0x3B: // the trailer
            return true;
        case 0x21: // an extension: its label, then data blocks
            if (++i > n || !skipSubBlocks())
                return false;
            break;
        case 0x2C: // an image: its descriptor, colours, code size, data blocks
            // The descriptor's nine bytes end with its flags, hence d[i - 1] below once the range
            // is checked. The extra 1 skips the code size byte in front of the data blocks.
            i += 9;
            if (i > n)
                return false;
            i += colourTable(d[i - 1]) + 1;
            if (i > n || !skipSubBlocks())
                return false;
            break;
        default: return false;
        }
    }
    return false;
}

bool wholeWebp(QByteArrayView b)
{
    const auto *d = reinterpret_cast<const uchar *>(b.data());
    // The little-endian size leaves out the first 8 bytes: a file of 1000 bytes says 992. In 64
    // bits the sum below cannot wrap, and extra bytes at the end are accepted.
    const quint64 size = quint64(d[4]) | quint64(d[5]) << 8 | quint64(d[6]) << 16 | quint64(d[7]) << 24;
    return quint64(b.size()) >= size + 8;
}

QCoro::Task<QByteArray> download(QString url)
{
    HttpExchange ex;
    ex.request = QNetworkRequest(QUrl(normalizeImageUrl(url)));
    ex.request.setRawHeader("User-Agent", userAgent().toUtf8());
    // One limit for the whole answer, head and body together.
    ex.timeout = ImageDiskCache::limits.fetchTimeout;
    ex.wholeLimit = true;
    ex.kind = AnswerKind::Picture;
    auto pending = exchange(imageClient(), std::move(ex));
    const HttpResponse response = co_await std::move(pending);
    // exchange does not follow redirects, so a 302 ends here as an error too, as does a 200
    // without a body. The error carries the URL as the caller gave it, not the normalized one.
    if (response.status != 200 || response.body.isEmpty())
        throw ImageHttpError(response.status, url);
    if (!isWholePicture(response.body))
        throw NetworkError(QStringLiteral("The picture from %1 broke off").arg(url));
    co_return response.body;
}

// Runs one download, hands its result to every waiter and stores the bytes.
QCoro::Task<> runFetch(QString url, std::shared_ptr<Fetch> fetch)
{
    try {
        auto pending = download(url);
        fetch->bytes = co_await std::move(pending);
    } catch (...) {
        // Kept instead of thrown, because this task runs detached; each waiter rethrows it from
        // loadImageBytes.
        fetch->error = std::current_exception();
    }
    // After a reset the map may hold a newer Fetch for the same URL, which must stay. Failed
    // downloads are removed as well, so the next load tries again.
    if (inflight().value(url) == fetch)
        inflight().remove(url);
    if (!fetch->error) {
        if (const auto file = ImageDiskCache::fileFor(url)) {
            // The waiters do not wait for the disk, and a failed write only costs another download
            // later. A load that comes before the file is in place finds neither file nor map
            // entry and downloads anew.
            QThreadPool::globalInstance()->start(
                [target = *file, bytes = fetch->bytes] { writeCacheFile(target, bytes); });
        }
    }
    fetch->settle();
}

} // namespace

bool isWholePicture(const QByteArray &bytes)
{
    const QByteArrayView b(bytes);
    if (b.startsWith("\x89PNG\r\n\x1A\n"))
        return wholePng(b);
    if (b.startsWith("\xFF\xD8\xFF"))
        return wholeJpeg(b);
    if (b.startsWith("GIF87a") || b.startsWith("GIF89a"))
        return wholeGif(b);
    // The minimum of 12 bytes covers the slice here and the size field that wholeWebp reads
    // without a check of its own.
    if (b.size() >= 12 && b.startsWith("RIFF") && b.sliced(8, 4) == "WEBP")
        return wholeWebp(b);
    // Empty input also ends up here and counts as whole; readCacheFile then returns it, and
    // loadImageBytes takes empty for a miss.
    return true;
}

QByteArray readCacheFile(const QString &url)
{
    const auto file = ImageDiskCache::fileFor(url);
    if (!file)
        return {};
    QFile f(*file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = f.readAll();
    // A broken picture is fetched again and replaced.
    if (!isWholePicture(bytes))
        return {};
    return bytes;
}

ImageHttpError::ImageHttpError(int statusCode, QString url)
    : HttpError(statusCode, QStringLiteral("image %1").arg(statusCode)), url_(std::move(url))
{ }

QCoro::Task<> ImageDiskCache::init(QString folder)
{
    QDir().mkpath(folder);
    setFolder(folder);
    // Copied on the calling thread, so that the worker does not read the changeable static.
    const Limits l = limits;
    // The continuation only drops the bool to fit QFuture<void>. Calling init again replaces this
    // future, and pruning and reset then see the newer trim alone.
    runningPrune() = offThread<bool>([folder, l] {
                         pruneFolder(folder, l.trimAbove, l.trimTo);
                         return true;
                     }).then([](bool) {});
    co_return;
}

std::optional<QString> ImageDiskCache::folder()
{
    return currentFolder();
}

QString ImageDiskCache::nameFor(const QString &url)
{
    QByteArray bytes(url.size(), Qt::Uninitialized);
    // Only the low byte of each unit counts: U+0141 is hashed as 0x41. Another conversion, such as
    // UTF-8, would give URLs with such characters new names, and their existing files would no
    // longer be found.
    for (qsizetype i = 0; i < url.size(); ++i)
        bytes[i] = char(url.at(i).unicode() & 0xFF);
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

std::optional<QString> ImageDiskCache::fileFor(const QString &url)
{
    const auto folder = currentFolder();
    if (!folder)
        return std::nullopt;
    return QDir(*folder).filePath(nameFor(url));
}

QCoro::Task<> ImageDiskCache::prune(QString folder)
{
    const Limits l = limits;
    QFuture<bool> job = offThread<bool>([folder, l] {
        pruneFolder(folder, l.trimAbove, l.trimTo);
        return true;
    });
    co_await job;
}

QFuture<void> ImageDiskCache::pruning()
{
    return runningPrune();
}

QCoro::Task<> ImageDiskCache::clear()
{
    const auto folder = currentFolder();
    if (!folder)
        co_return;
    QFuture<bool> job = offThread<bool>([path = *folder] {
        clearFolder(path);
        return true;
    });
    co_await job;
}

void ImageDiskCache::reset()
{
    // Blocks until init's trim has ended, so that it does not delete files while the next test is
    // at work.
    runningPrune().waitForFinished();
    setFolder(std::nullopt);
    // Running tasks and waiters hold their Fetch by shared_ptr, so this only stops new loads from
    // joining them.
    inflight().clear();
    delete clientSlot();
    clientSlot() = nullptr;
    limits = Limits{};
}

QCoro::Task<QByteArray> loadImageBytes(QString url)
{
    if (ImageDiskCache::folder()) {
        QFuture<QByteArray> read = offThread<QByteArray>([url] { return readCacheFile(url); });
        QByteArray cached = co_await read;
        if (!cached.isEmpty())
            co_return cached;
    }
    // Looked up after the cache read, and nothing suspends between here and the insert, so two
    // loads on this thread cannot both start a download.
    std::shared_ptr<Fetch> fetch = inflight().value(url);
    if (!fetch) {
        fetch = std::make_shared<Fetch>();
        // Must come before the spawn: a download that ends at once removes its entry, and one
        // inserted afterwards would stay in the map for good.
        inflight().insert(url, fetch);
        spawn(runFetch(url, fetch));
    }
    // The fetch may have ended without suspending; its signal has then gone out, and waiting for
    // it would never end.
    if (!fetch->done) {
        auto settled = qCoro(fetch.get(), &Fetch::settled);
        co_await std::move(settled);
    }
    if (fetch->error)
        std::rethrow_exception(fetch->error);
    // A copy: QCoro's co_return moves from any non-const lvalue.
    QByteArray shared = fetch->bytes;
    co_return shared;
}

QString normalizeImageUrl(const QString &url)
{
    // The index just behind the single slash. "https:/img/a.png" gives 7, and "img/a.png" is put
    // behind the base; an absolute URL has a second slash at that index and is returned unchanged.
    qsizetype rest = -1;
    if (url.startsWith(QLatin1String("http:/")))
        rest = 6;
    else if (url.startsWith(QLatin1String("https:/")))
        rest = 7;
    if (rest < 0 || (rest < url.size() && url.at(rest) == u'/') || apiBase.isEmpty())
        return url;
    QString base = apiBase;
    while (base.endsWith(u'/'))
        base.chop(1);
    return base + u'/' + url.mid(rest);
}

void logImageFailure(const QString &url, const QString &error)
{
    AppLog::write(QStringLiteral("image ") + url + QStringLiteral(" failed: ") + error);
}

QUrl NetImage::source() const
{
    // In base64url the URL's own '/', '?' and '#' cannot split the source. The id stands in the
    // path, where QUrl keeps the case that base64 depends on.
    return QUrl(
        QStringLiteral("image://") + providerId + u'/'
        + QString::fromLatin1(url.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)));
}

std::optional<QString> NetImage::urlOfId(const QString &id)
{
    // With the abort flag, an id holding foreign characters is refused instead of decoded without
    // them. An empty id would decode without error, so it is tested separately.
    const auto decoded = QByteArray::fromBase64Encoding(
        id.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || id.isEmpty())
        return std::nullopt;
    return QString::fromUtf8(*decoded);
}

} // namespace velmora

#include "imagecache.moc"
