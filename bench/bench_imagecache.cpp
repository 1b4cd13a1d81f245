// Serves 1,000 posters to views through the image provider, as a grid of
// views asks for them (all at once, decoded on the thread pool at the size
// the views ask for), three ways:
//   - from memory: the pictures already decoded at that size;
//   - from the disk cache: the decoded pictures cleared, every file read and
//     decoded again;
//   - fetched from a loopback server (the fake content service) without a
//     cache, and decoded: what serving them would cost without the caches.
// Prints each time and the fetch's time over each cache's.
//
//   bench_imagecache [--quick]
// --quick only checks that all three serve every picture, the same pixels
// each way, and that the cache hits ask the server nothing (exit 1
// otherwise); no time is judged.

#include "core/base/tasks.h"
#include "core/net/imagecache.h"
#include "core/quick/netimageprovider.h"
#include "support/fakeservice.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QQuickImageResponse>
#include <QQuickTextureFactory>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cstdio>
#include <memory>
#include <sys/resource.h>

using namespace velmora;
using namespace velmora::testing;

namespace {

QByteArray poster()
{
    // A noisy 200x300 picture, the size of a poster thumbnail.
    QImage image(200, 300, QImage::Format_RGB32);
    QRandomGenerator rng(7);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 2) & 0xff, (y * 3) & 0xff, int(rng.bounded(64))));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 80);
    return bytes;
}

double cpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

double lastCpu = 0;

// Asks for every URL at once, as a grid of views does, and waits for all.
// `pixels` gets a digest of each picture served.
double serveAll(NetImageProvider &provider, const QStringList &urls, int *failures, QList<QByteArray> *pixels)
{
    QElapsedTimer timer;
    timer.start();
    const double cpu0 = cpuMs();
    std::vector<std::unique_ptr<QQuickImageResponse>> responses;
    responses.reserve(size_t(urls.size()));
    int finished = 0;
    for (const QString &url : urls) {
        auto *r = provider.requestImageResponse(NetImage{url}.source().path().mid(1), QSize(128, 0));
        QObject::connect(r, &QQuickImageResponse::finished, [&finished] { ++finished; });
        responses.emplace_back(r);
    }
    while (finished < urls.size())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    lastCpu = cpuMs() - cpu0;
    pixels->clear();
    for (const auto &r : responses) {
        std::unique_ptr<QQuickTextureFactory> f(r->textureFactory());
        const QImage image = f ? f->image() : QImage();
        if (image.width() != 128)
            ++*failures;
        pixels->append(
            QCryptographicHash::hash(QByteArrayView(image.constBits(), image.sizeInBytes()), QCryptographicHash::Sha1));
    }
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool quick = args.contains("--quick");

    FakeService service;
    service.setCheckClientHeaders(false);
    if (!service.listen())
        return 2;
    const QByteArray bytes = poster();
    service.route("/poster.jpg", [&](const FakeRequest &) {
        FakeResponse r;
        r.headers = {{"Content-Type", "image/jpeg"}};
        r.body = bytes;
        return r;
    });
    QStringList urls;
    for (int i = 0; i < 1000; ++i)
        urls << service.url(QStringLiteral("/poster.jpg?id=%1").arg(i));

    QTemporaryDir dir;
    // The 1,000 thumbnails all stay decoded between the passes, as a view
    // that shows them again would find them; the default budget keeps only
    // the last few screens of a grid.
    NetImageProvider::decodedBudget = 160 * 1024 * 1024;
    NetImageProvider provider;
    int failures = 0;
    QList<QByteArray> fetchedPixels, memoryPixels, diskPixels;
    QStringList problems;
    struct Tier
    {
        double ms = 1e300, cpu = 1e300;
        void take(double m)
        {
            ms = std::min(ms, m);
            cpu = std::min(cpu, lastCpu);
        }
    } memory, disk, fetch;
    const int rounds = quick ? 1 : 5;
    for (int round = 0; round < rounds; ++round) {
        // Fill the disk cache (and the decoded pictures).
        ImageDiskCache::reset();
        NetImageProvider::clearDecoded();
        QDir(dir.path()).removeRecursively();
        velmora::waitFor(ImageDiskCache::init(dir.filePath("images")));
        serveAll(provider, urls, &failures, &fetchedPixels);
        QThreadPool::globalInstance()->waitForDone(); // the cache files are written
        const int before = service.requestCount("/poster.jpg");

        memory.take(serveAll(provider, urls, &failures, &memoryPixels));
        NetImageProvider::clearDecoded();
        disk.take(serveAll(provider, urls, &failures, &diskPixels));
        if (service.requestCount("/poster.jpg") != before)
            problems << QStringLiteral("a cache hit asked the server");

        // No cache: every poster comes over the loopback connection again.
        ImageDiskCache::reset();
        NetImageProvider::clearDecoded();
        QList<QByteArray> again;
        fetch.take(serveAll(provider, urls, &failures, &again));
        if (memoryPixels != fetchedPixels || diskPixels != fetchedPixels || again != fetchedPixels)
            problems << QStringLiteral("the pictures differ between the ways of serving them");
    }
    if (failures)
        problems << QStringLiteral("%1 pictures were not served at the asked size").arg(failures);
    std::printf("posters %lld, %lld bytes each, served at 128 px wide\n", qlonglong(urls.size()),
                qlonglong(bytes.size()));
    if (!problems.isEmpty()) {
        problems.removeDuplicates();
        for (const QString &p : problems)
            std::printf("FAIL: %s\n", qPrintable(p));
        return 1;
    }
    std::printf("all three ways serve the same pictures; cache hits ask the server nothing\n");
    if (quick)
        return 0;
    std::printf("decoded, in memory: %7.1f ms (%.1f ms of processor time)\n", memory.ms, memory.cpu);
    std::printf("disk cache:         %7.1f ms (%.1f ms of processor time)\n", disk.ms, disk.cpu);
    std::printf("loopback fetch:     %7.1f ms (%.1f ms of processor time)\n", fetch.ms, fetch.cpu);
    std::printf("ratio fetch/memory %.1f, fetch/disk %.1f\n", fetch.ms / memory.ms, fetch.ms / disk.ms);
    return 0;
}
