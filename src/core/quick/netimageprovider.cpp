#include "core/quick/netimageprovider.h"

#include "core/base/tasks.h"
#include "core/net/imagecache.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QMutex>
#include <QThreadPool>
#include <QTimer>

#include <list>
#include <optional>

#include <atomic>
#include <memory>
#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace velmora {

namespace {

class NetImageResponse;

// What a load shares with its response, which the engine may delete from its
// own thread once it has finished.
struct Job
{
    QMutex mutex;
    NetImageResponse *response = nullptr;
    bool finished = false;
    QImage image;
    QString error;

    void finish(QImage result, QString failure);
};

class NetImageResponse : public QQuickImageResponse
{
public:
    explicit NetImageResponse(std::shared_ptr<Job> job) : job_(std::move(job))
    {
        QMutexLocker lock(&job_->mutex);
        job_->response = this;
    }

    ~NetImageResponse() override
    {
        QMutexLocker lock(&job_->mutex);
        job_->response = nullptr;
    }

    QQuickTextureFactory *textureFactory() const override
    {
        QMutexLocker lock(&job_->mutex);
        return QQuickTextureFactory::textureFactoryForImage(job_->image);
    }

    QString errorString() const override
    {
        QMutexLocker lock(&job_->mutex);
        return job_->error;
    }

    void cancel() override { job_->finish({}, QStringLiteral("cancelled")); }

    void emitFinished() { emit finished(); }

private:
    std::shared_ptr<Job> job_;
};

void Job::finish(QImage result, QString failure)
{
    QMutexLocker lock(&mutex);
    if (finished)
        return;
    finished = true;
    image = std::move(result);
    error = std::move(failure);
    // Announced from the response's own thread, after the engine has had
    // the chance to connect to it; dropped when the response is gone.
    if (response)
        QMetaObject::invokeMethod(response, &NetImageResponse::emitFinished, Qt::QueuedConnection);
}

// Pictures already decoded at a view's size, the most recently used last.
// Views ask again for a poster at the same size whenever rows scroll back in;
// those are served without reading or decoding anything.
class DecodedPictures
{
public:
    static DecodedPictures &instance()
    {
        static DecodedPictures pictures;
        return pictures;
    }

    static QString keyOf(const QString &url, const QSize &requested)
    {
        return QStringLiteral("%1x%2 ").arg(requested.width()).arg(requested.height()) + url;
    }

    bool contains(const QString &key)
    {
        QMutexLocker lock(&mutex_);
        return index_.contains(key);
    }

    std::optional<QImage> find(const QString &key)
    {
        QMutexLocker lock(&mutex_);
        const auto it = index_.find(key);
        if (it == index_.end())
            return std::nullopt;
        order_.splice(order_.end(), order_, it.value());
        return order_.back().second;
    }

    void insert(const QString &key, const QImage &image)
    {
        const qint64 size = image.sizeInBytes();
        QMutexLocker lock(&mutex_);
        if (size > NetImageProvider::decodedBudget || index_.contains(key))
            return;
        order_.emplace_back(key, image);
        index_.insert(key, std::prev(order_.end()));
        bytes_ += size;
        while (bytes_ > NetImageProvider::decodedBudget && !order_.empty()) {
            bytes_ -= order_.front().second.sizeInBytes();
            index_.remove(order_.front().first);
            order_.pop_front();
        }
    }

    void clear()
    {
        QMutexLocker lock(&mutex_);
        order_.clear();
        index_.clear();
        bytes_ = 0;
    }

private:
    QMutex mutex_;
    std::list<std::pair<QString, QImage>> order_;
    QHash<QString, std::list<std::pair<QString, QImage>>::iterator> index_;
    qint64 bytes_ = 0;
};

QImage decode(const QByteArray &bytes, const QSize &requested, QString *error)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize original = reader.size();
    if (original.isValid())
        reader.setScaledSize(decodeSizeFor(original, requested));
    QImage image = reader.read();
    if (image.isNull()) {
        *error = QStringLiteral("cannot decode: ") + reader.errorString();
        return {};
    }
    if (!original.isValid() && (requested.width() > 0 || requested.height() > 0)) {
        const QSize target = decodeSizeFor(image.size(), requested);
        if (target != image.size())
            image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

void decodeInto(const std::shared_ptr<Job> &job, const QString &url, const QByteArray &bytes, const QSize &requested)
{
    {
        QMutexLocker lock(&job->mutex);
        if (job->finished)
            return; // cancelled meanwhile
    }
    QString error;
    QImage image = decode(bytes, requested, &error);
    if (image.isNull())
        logImageFailure(url, error);
    else
        DecodedPictures::instance().insert(DecodedPictures::keyOf(url, requested), image);
    job->finish(std::move(image), error);
}

// Reads and decodes waiting or running on the thread pool, and a count of
// bursts: each read or decode starts a new one.
std::atomic<int> picturesPending{0};
std::atomic<quint64> pictureBursts{0};

// How long the pool stays without pictures before the heap's free memory
// goes back to the system.
constexpr int releaseAfterMs = 2000;

void releaseFreeMemoryLater()
{
#if defined(__GLIBC__)
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    const quint64 burst = pictureBursts.load();
    QMetaObject::invokeMethod(
        app,
        [app, burst] {
            QTimer::singleShot(releaseAfterMs, app, [burst] {
                if (burst == pictureBursts.load() && picturesPending.load() == 0)
                    QThreadPool::globalInstance()->start([] { malloc_trim(0); });
            });
        },
        Qt::QueuedConnection);
#endif
}

// Runs a read or decode on the thread pool. Once the pool has had no
// picture for a while after a burst, the heap's free memory goes back to the
// system (the allocator keeps it while pictures are decoded, see
// NetImageProvider's constructor).
template <class Work>
void onPicturePool(Work work)
{
    ++pictureBursts;
    ++picturesPending;
    QThreadPool::globalInstance()->start([work = std::move(work)]() mutable {
        work();
        if (--picturesPending == 0)
            releaseFreeMemoryLater();
    });
}

QCoro::Task<> load(QString url, QSize requested, std::shared_ptr<Job> job)
{
    QByteArray bytes;
    try {
        auto pending = loadImageBytes(url);
        bytes = co_await std::move(pending);
    } catch (...) {
        const QString error = describe(std::current_exception());
        logImageFailure(url, error);
        job->finish({}, error);
        co_return;
    }
    onPicturePool([url, requested, job, bytes = std::move(bytes)] { decodeInto(job, url, bytes, requested); });
}

} // namespace

QSize decodeSizeFor(const QSize &original, const QSize &requested)
{
    if (original.isEmpty())
        return original;
    const int w = requested.width() > 0 ? requested.width() : 0;
    const int h = requested.height() > 0 ? requested.height() : 0;
    QSize target = original;
    if (w > 0 && h > 0)
        target = original.scaled(QSize(w, h), Qt::KeepAspectRatio);
    else if (w > 0)
        target = QSize(w, qMax(1, int(qint64(original.height()) * w / original.width())));
    else if (h > 0)
        target = QSize(qMax(1, int(qint64(original.width()) * h / original.height())), h);
    if (target.width() > original.width() || target.height() > original.height())
        return original;
    return target;
}

qint64 NetImageProvider::decodedBudget = 32 * 1024 * 1024;

void NetImageProvider::clearDecoded()
{
    DecodedPictures::instance().clear();
}

bool NetImageProvider::hasDecoded(const QString &url, const QSize &requestedSize)
{
    return DecodedPictures::instance().contains(DecodedPictures::keyOf(url, requestedSize));
}

NetImageProvider::NetImageProvider()
{
#if defined(__GLIBC__)
    // Every decode allocates buffers of a few hundred KiB. glibc would give
    // the top of the heap back after each and fault the pages in again for
    // the next; the page faults cost more than decoding a poster, so the
    // heap keeps what it freed while pictures are decoded (which serves them
    // from the cache about twice as fast), and gives it back once they have
    // stopped for a while (onPicturePool).
    static std::once_flag tuned;
    std::call_once(tuned, [] {
        mallopt(M_MMAP_THRESHOLD, 8 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    });
#endif
}

QQuickImageResponse *NetImageProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    auto job = std::make_shared<Job>();
    auto *response = new NetImageResponse(job);
    const auto url = NetImage::urlOfId(id);
    if (!url || url->isEmpty()) {
        job->finish({}, QStringLiteral("not an image address: ") + id);
        return response;
    }
    if (auto decoded = DecodedPictures::instance().find(DecodedPictures::keyOf(*url, requestedSize))) {
        job->finish(std::move(*decoded), {});
        return response;
    }
    // A picture in the cache is read and decoded on the thread pool at once;
    // otherwise the cache and its downloads, which live on the UI thread,
    // take over.
    onPicturePool([u = *url, requestedSize, job] {
        const QByteArray cached = readCacheFile(u);
        if (cached.isEmpty()) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [u, requestedSize, job] { spawn(load(u, requestedSize, job)); },
                Qt::QueuedConnection);
            return;
        }
        decodeInto(job, u, cached, requestedSize);
    });
    return response;
}

} // namespace velmora
