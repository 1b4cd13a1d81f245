// Serves 1,000 posters to views through the image provider twice: from a
// warm disk cache, and fetched again from a loopback server (the fake content
// service) without a cache; both decode on the thread pool at the size the
// views ask for. Prints the ratio of the two times.
//
//   bench_imagecache [--quick] [--min-ratio R]   exits 1 below R.

#include "core/net/imagecache.h"
#include "core/quick/netimageprovider.h"
#include "core/base/tasks.h"
#include "support/fakeservice.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QQuickImageResponse>
#include <QQuickTextureFactory>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cstdio>
#include <sys/resource.h>
#include <memory>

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
double serveAll(NetImageProvider &provider, const QStringList &urls, int *failures)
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
    for (const auto &r : responses) {
        std::unique_ptr<QQuickTextureFactory> f(r->textureFactory());
        if (!f || f->image().width() != 128)
            ++*failures;
    }
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool quick = args.contains("--quick");
    const qsizetype at = args.indexOf("--min-ratio");
    const double minRatio = at >= 0 && at + 1 < args.size() ? args[at + 1].toDouble() : 0;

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
    if (args.contains("--warm-only")) { // for profiling
        velmora::waitFor(ImageDiskCache::init(dir.filePath("images")));
        serveAll(provider, urls, &failures);
        QThreadPool::globalInstance()->waitForDone();
        for (int i = 0; i < 5; ++i)
            serveAll(provider, urls, &failures);
        return failures ? 1 : 0;
    }
    const int rounds = quick ? 2 : 5;
    double warm = 1e300, network = 1e300, warmCpu = 1e300, networkCpu = 1e300;
    for (int round = 0; round < rounds; ++round) {
        // Fill the cache, then serve from it.
        ImageDiskCache::reset();
        NetImageProvider::clearDecoded();
        QDir(dir.path()).removeRecursively();
        velmora::waitFor(ImageDiskCache::init(dir.filePath("images")));
        serveAll(provider, urls, &failures);
        QThreadPool::globalInstance()->waitForDone(); // the cache files are written
        const int before = service.requestCount("/poster.jpg");
        warm = std::min(warm, serveAll(provider, urls, &failures));
        warmCpu = std::min(warmCpu, lastCpu);
        if (service.requestCount("/poster.jpg") != before)
            ++failures;

        // No cache: every poster comes over the loopback connection again.
        ImageDiskCache::reset();
        NetImageProvider::clearDecoded();
        network = std::min(network, serveAll(provider, urls, &failures));
        networkCpu = std::min(networkCpu, lastCpu);
    }
    const double ratio = network / warm;
    std::printf("posters %lld, %lld bytes each\n", qlonglong(urls.size()), qlonglong(bytes.size()));
    std::printf("warm cache: %.1f ms (%.1f ms of processor time)\n", warm, warmCpu);
    std::printf("loopback fetch: %.1f ms (%.1f ms of processor time)\n", network, networkCpu);
    std::printf("ratio %.1f\n", ratio);
    if (failures) {
        std::printf("FAIL: %d pictures were not served right\n", failures);
        return 1;
    }
    if (minRatio > 0 && ratio < minRatio) {
        std::printf("FAIL: ratio %.1f below %.1f\n", ratio, minRatio);
        return 1;
    }
    return 0;
}
