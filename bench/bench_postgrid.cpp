// The poster grid as a user scrolls it, in the gallery's window (Xvfb):
//
// - memory: the resident memory after scrolling through a grid of 1,000
//   posters against the same grid of 50 (each in a process of its own, both
//   from a warm picture cache); cells and decoded pictures are recycled, so
//   the two stay close;
// - frames: the 95th percentile of the frame time while scrolling a warm
//   1,000-poster grid at a steady speed, against the same window showing an
//   empty page.
//
//   bench_postgrid --service-binary PATH [--quick] [--max-memory R] [--max-frames R]
//
// Prints both ratios; exits 1 when one is above its limit (no limit: none
// is judged) and 2 when something could not be measured. --quick scrolls
// smaller grids for a short while, to check that everything runs.

#include "gallerylists.h"

#include "core/base/tasks.h"
#include "core/net/imagecache.h"
#include "ui/fonts.h"
#include "ui/pictureitem.h"
#include "ui/theme.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <vector>

Q_IMPORT_QML_PLUGIN(Velmora_CorePlugin)
Q_IMPORT_QML_PLUGIN(Velmora_UiPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_StatePlugin)
Q_IMPORT_QML_PLUGIN(Velmora_GalleryPlugin)

using namespace velmora;

namespace {

QString argValue(const QStringList &args, const QString &name, const QString &fallback = {})
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
}

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression line(QStringLiteral("^VmRSS:\\s+(\\d+)"), QRegularExpression::MultilineOption);
    const auto match = line.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

void pause(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The gallery window of one child process.
struct Scene
{
    QQuickView view;
    QObject *page = nullptr;
    QObject *list = nullptr;

    bool open(const QString &scene, int limit)
    {
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(1280, 800);
        view.setInitialProperties({{QStringLiteral("scene"), scene}, {QStringLiteral("limit"), limit}});
        view.setSource(QUrl(QStringLiteral("qrc:/Velmora/Gallery/Gallery.qml")));
        if (view.status() != QQuickView::Ready || !view.rootObject())
            return false;
        page = view.rootObject()->property("scrollView").value<QObject *>();
        list = view.rootObject()->property("gridList").value<QObject *>();
        view.show();
        return page != nullptr;
    }

    bool loading() const { return list && list->property("loading").toBool(); }
    bool hasMore() const { return list && list->property("hasMore").toBool(); }
    qreal contentY() const { return page->property("contentY").toReal(); }
    // The page's list view: its top is its originY (its header lies above
    // 0), its end originY + contentHeight - height.
    qreal top() const { return page->property("originY").toReal(); }
    qreal bottom() const
    {
        return top() + page->property("contentHeight").toReal() - page->property("height").toReal();
    }
    void scrollTo(qreal y) { page->setProperty("contentY", std::clamp(y, top(), std::max(top(), bottom()))); }

    // Whether the pages and the pictures in the window have come.
    bool settled() const
    {
        if (loading())
            return false;
        const auto pictures = view.rootObject()->findChildren<PictureItem *>();
        for (const PictureItem *p : pictures) {
            if (p->isVisible() && p->status() == PictureItem::Loading)
                return false;
        }
        return true;
    }

    void settle(int maxMs = 3000)
    {
        QElapsedTimer timer;
        timer.start();
        pause(16);
        while (!settled() && timer.elapsed() < maxMs)
            pause(10);
    }

    // A screen at a time to the end of the list, letting every screen's
    // pages and pictures come.
    void scrollThrough()
    {
        settle();
        for (int guard = 0; guard < 100000; ++guard) {
            const bool atEnd = contentY() >= bottom() - 1;
            if (atEnd && !loading() && !hasMore())
                break;
            scrollTo(contentY() + 700);
            settle();
        }
    }
};

int memoryChild(const QString &service, int posters)
{
    Scene scene;
    if (!scene.open(QStringLiteral("grid"), posters))
        return 2;
    scene.scrollThrough();
    pause(300);
    scene.view.engine()->collectGarbage();
    pause(300);
    const int count = scene.list ? scene.list->property("count").toInt() : 0;
    std::printf("posters %d rss %lld\n", count, residentKiB());
    Q_UNUSED(service);
    return count == posters ? 0 : 2;
}

int framesChild(const QString &scene, int posters, int frames)
{
    Scene s;
    if (!s.open(scene, posters))
        return 2;
    if (scene == QLatin1String("grid")) {
        // Warm: every page and picture has come once.
        s.scrollThrough();
        s.scrollTo(s.top());
        s.settle();
    }
    pause(200);
    std::vector<double> intervals;
    intervals.reserve(size_t(frames));
    QElapsedTimer clock;
    clock.start();
    qint64 last = -1;
    int left = frames;
    QObject::connect(&s.view, &QQuickWindow::frameSwapped, &s.view, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0 && left > 0) {
            intervals.push_back((now - last) / 1e6);
            --left;
        }
        last = now;
        // A steady scroll, wrapping to the top at the end of the grid.
        const qreal next = s.contentY() + 24;
        s.scrollTo(next > s.bottom() ? s.top() : next);
        s.view.update();
    });
    s.view.update();
    QElapsedTimer guard;
    guard.start();
    while (left > 0 && guard.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (intervals.empty())
        return 2;
    std::sort(intervals.begin(), intervals.end());
    const double p95 = intervals[std::min(intervals.size() - 1, size_t(intervals.size() * 0.95))];
    const double median = intervals[intervals.size() / 2];
    std::printf("frames %zu p95 %.3f median %.3f\n", intervals.size(), p95, median);
    return 0;
}

int child(const QStringList &args)
{
    gallery::GalleryLists::setService(argValue(args, "--service"));
    spawn(ImageDiskCache::init(argValue(args, "--cache")));
    registerFonts();
    Theme::instance()->apply(true);
    const QString mode = argValue(args, "--child");
    const int posters = argValue(args, "--posters", "0").toInt();
    if (mode == QLatin1String("memory"))
        return memoryChild(argValue(args, "--service"), posters);
    return framesChild(argValue(args, "--scene"), posters, argValue(args, "--frames", "200").toInt());
}

// Runs this program as a child and returns the numbers of its last line.
std::optional<QStringList> runChild(const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // One render loop for every run: frames are made on the UI thread.
    env.insert(QStringLiteral("QSG_RENDER_LOOP"), QStringLiteral("basic"));
    process.setProcessEnvironment(env);
    process.start(QCoreApplication::applicationFilePath(), arguments);
    if (!process.waitForFinished(600000) || process.exitCode() != 0) {
        std::fprintf(stderr, "bench_postgrid: child %s failed (%d)\n", qPrintable(arguments.join(' ')),
                     process.exitCode());
        return std::nullopt;
    }
    const QStringList lines = QString::fromLocal8Bit(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return std::nullopt;
    return lines.last().split(' ');
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.contains("--child")) {
        QGuiApplication app(argc, argv);
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        return child(args);
    }

    QCoreApplication app(argc, argv);
    const bool quick = args.contains("--quick");
    const double maxMemory = argValue(args, "--max-memory", "0").toDouble();
    const double maxFrames = argValue(args, "--max-frames", "0").toDouble();
    const QString serviceBinary = argValue(args, "--service-binary");

    // The demo service in a process of its own, on a free port.
    QProcess service;
    service.setProcessChannelMode(QProcess::SeparateChannels);
    service.start(serviceBinary, {QStringLiteral("--port"), QStringLiteral("0")});
    QString base;
    QElapsedTimer wait;
    wait.start();
    QByteArray said;
    while (base.isEmpty() && wait.elapsed() < 20000 && service.state() != QProcess::NotRunning) {
        service.waitForReadyRead(200);
        said += service.readAllStandardError();
        const auto match =
            QRegularExpression(QStringLiteral("listening on (http://\\S+)")).match(QString::fromLocal8Bit(said));
        if (match.hasMatch())
            base = match.captured(1);
    }
    if (base.isEmpty()) {
        std::fprintf(stderr, "bench_postgrid: the demo service did not start: %s\n", said.constData());
        return 2;
    }

    QTemporaryDir cache;
    const QString folder = QDir(cache.path()).filePath(QStringLiteral("images"));
    const int many = quick ? 200 : 1000;
    const int few = 50;
    const int frames = quick ? 60 : 600;
    const QStringList common{QStringLiteral("--service"), base, QStringLiteral("--cache"), folder};

    // A first run fills the picture cache, so that both measured runs read
    // their pictures from it.
    if (!runChild(QStringList{"--child", "memory", "--posters", QString::number(many)} + common))
        return 2;
    const auto manyRun = runChild(QStringList{"--child", "memory", "--posters", QString::number(many)} + common);
    const auto fewRun = runChild(QStringList{"--child", "memory", "--posters", QString::number(few)} + common);
    const auto gridRun = runChild(QStringList{"--child", "frames", "--scene", "grid", "--posters",
                                              QString::number(many), "--frames", QString::number(frames)}
                                  + common);
    const auto blankRun =
        runChild(QStringList{"--child", "frames", "--scene", "blank", "--frames", QString::number(frames)} + common);
    service.terminate();
    service.waitForFinished(3000);
    if (!manyRun || !fewRun || !gridRun || !blankRun)
        return 2;

    const double rssMany = manyRun->value(3).toDouble();
    const double rssFew = fewRun->value(3).toDouble();
    const double p95Grid = gridRun->value(3).toDouble();
    const double p95Blank = blankRun->value(3).toDouble();
    if (rssMany <= 0 || rssFew <= 0 || p95Grid <= 0 || p95Blank <= 0)
        return 2;
    const double memoryRatio = rssMany / rssFew;
    const double framesRatio = p95Grid / p95Blank;
    std::printf("resident memory after %d posters: %.1f MiB, after %d: %.1f MiB\n", many, rssMany / 1024, few,
                rssFew / 1024);
    std::printf("memory ratio %.2f\n", memoryRatio);
    std::printf(
        "95th percentile frame time scrolling %d posters: %.2f ms (median %s), empty page: %.2f ms (median %s)\n", many,
        p95Grid, qPrintable(gridRun->value(5)), p95Blank, qPrintable(blankRun->value(5)));
    std::printf("frame time ratio %.2f\n", framesRatio);
    int result = 0;
    if (maxMemory > 0 && memoryRatio > maxMemory) {
        std::printf("FAIL: memory ratio %.2f above %.2f\n", memoryRatio, maxMemory);
        result = 1;
    }
    if (maxFrames > 0 && framesRatio > maxFrames) {
        std::printf("FAIL: frame time ratio %.2f above %.2f\n", framesRatio, maxFrames);
        result = 1;
    }
    return result;
}
