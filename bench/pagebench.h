#pragma once

// What the page benchmarks share: a probe of the UI thread's longest block,
// the resident memory, the fake service on a thread of its own (so that its
// work never counts as the client's), and the parent that runs one child
// process per size and prints the table.

#include "support/fakeservice.h"
#include "support/testutil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace velmora::bench {

inline QString argValue(const QStringList &args, const QString &name, const QString &fallback = {})
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
}

inline qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression line(QStringLiteral("^VmRSS:\\s+(\\d+)"), QRegularExpression::MultilineOption);
    const auto match = line.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

inline double monotonicMs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count() / 1e3;
}

// The UI thread's longest block: a thread of its own posts a stamped call to
// the UI thread every millisecond, and the UI thread notes how late each
// one came. A call waits at most as long as whatever runs on the UI thread
// when it is posted, so the latest one is the longest block (within a
// millisecond).
class BlockProbe
{
public:
    BlockProbe() : receiver_(new QObject) { }
    ~BlockProbe()
    {
        stop();
        delete receiver_;
    }

    void start()
    {
        worst_ = 0;
        running_ = true;
        thread_ = QThread::create([this] {
            while (running_) {
                const double sent = monotonicMs();
                ++pending_;
                QMetaObject::invokeMethod(
                    receiver_,
                    [this, sent] {
                        worst_ = std::max(worst_, monotonicMs() - sent);
                        --pending_;
                    },
                    Qt::QueuedConnection);
                QThread::usleep(1000);
                // Never more than a few calls queued behind a block.
                while (running_ && pending_ > 4)
                    QThread::usleep(200);
            }
        });
        thread_->start();
    }

    // Stops posting and lets the calls still queued arrive.
    double stop()
    {
        if (!thread_)
            return worst_;
        running_ = false;
        thread_->wait();
        delete thread_;
        thread_ = nullptr;
        QElapsedTimer guard;
        guard.start();
        while (pending_ > 0 && guard.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return worst_;
    }

    double worst() const { return worst_; }

private:
    QObject *receiver_;
    QThread *thread_ = nullptr;
    std::atomic<bool> running_{false};
    std::atomic<int> pending_{0};
    double worst_ = 0;
};

inline void pause(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Turns the event loop until the condition holds or the limit passes.
inline bool waitUntil(const std::function<bool()> &condition, int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Runs this program as a child with the arguments and returns the words of
// the last line it printed, or nothing when it failed.
inline std::optional<QStringList> runChild(const QStringList &arguments, int limitMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Frames are made on the UI thread, so that their cost counts.
    env.insert(QStringLiteral("QSG_RENDER_LOOP"), QStringLiteral("basic"));
    process.setProcessEnvironment(env);
    process.start(QCoreApplication::applicationFilePath(), arguments);
    if (!process.waitForFinished(limitMs) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s: child %s failed (%s, %d)\n", qPrintable(QCoreApplication::applicationName()),
                     qPrintable(arguments.join(' ')), process.state() == QProcess::Running ? "too slow" : "ended",
                     process.exitCode());
        process.kill();
        process.waitForFinished(5000);
        return std::nullopt;
    }
    const QStringList lines = QString::fromLocal8Bit(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return std::nullopt;
    return lines.last().split(' ');
}

// One measured size: the worst block and the resident memory once settled.
struct Sample
{
    int items = 0;
    double blockMs = 0;
    double rssMiB = 0;
};

// The child's last line: "items N block MS rss KIB".
inline void printSample(int items, double blockMs, qint64 rssKiB)
{
    std::printf("items %d block %.1f rss %lld\n", items, blockMs, rssKiB);
    std::fflush(stdout);
}

// In a child process (--child), runs `child` in the application a page
// needs, laid out right to left as the client is, and gives its exit status;
// in the parent, nothing.
inline std::optional<int> runIfChild(int &argc, char **argv, const QStringList &args, int (*child)(const QStringList &))
{
    if (!args.contains("--child"))
        return std::nullopt;
    QGuiApplication app(argc, argv);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    return child(args);
}

// The program's arguments as text.
inline QStringList argumentsOf(int argc, char **argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

// Ends a child's sample once its page is full: a few frames with the list
// in them, the probe's worst block, then the memory once the engine has
// collected its garbage; prints the sample line.
inline void finishSample(QQuickView &view, BlockProbe &probe, int items)
{
    int frames = 0;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] { ++frames; });
    view.update();
    waitUntil([&] { return frames >= 3 || (view.update(), false); }, 60000);
    pause(100);
    const double worst = probe.stop();

    view.engine()->collectGarbage();
    pause(300);
    printSample(items, worst, residentKiB());
}

// Draws the interface's faces at the sizes and weights the shell has drawn
// before any page opens (the side bar, the head, the home page), and then
// takes them away: the client pays for its first font engines and glyphs at
// start-up, not when a page opens, and a page's bench should not either.
inline void warmFonts(QQuickView &view)
{
    QQmlComponent component(view.engine());
    component.setData(R"(
import QtQuick
import Velmora.Ui

Column {
    Repeater {
        model: [9, 11, 12, 13, 14, 16, 18, 20, 24]
        Row {
            required property int modelData
            Text {
                text: "۰۱۲۳۴۵۶۷۸۹ ابپتثجچحخدذرزژسشصضطظعغفقکگلمنوهی‌ئآأؤة 0123456789 ABCabc%()[]-.:"
                font.family: Theme.textFamily
                font.pixelSize: parent.modelData
            }
            Text {
                text: "۰۱۲۳۴۵۶۷۸۹ ابپتثجچحخدذرزژسشصضطظعغفقکگلمنوهی‌ئآأؤة 0123456789 ABCabc%()[]-.:"
                font.family: Theme.textFamily
                font.pixelSize: parent.modelData
                font.bold: true
            }
            Icon { glyph: Icons.Folder; size: parent.modelData }
            Icon { glyph: FilledIcons.Play; filled: true; size: parent.modelData }
        }
    }
}
)",
                      QUrl(QStringLiteral("warmfonts.qml")));
    std::unique_ptr<QObject> made(component.create());
    if (auto *item = qobject_cast<QQuickItem *>(made.get()))
        item->setParentItem(view.contentItem());
    int frames = 0;
    const auto counting = QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] { ++frames; });
    view.update();
    waitUntil([&] { return frames >= 2 || (view.update(), false); }, 60000);
    QObject::disconnect(counting);
    made.reset();
    view.update();
    pause(100);
}

// Makes the fake service on a thread of its own, which `routes` then gives
// its answers there, and returns the service's base address for the client
// (empty when it could not listen).
inline QString startService(QObject &anchor, QThread &thread, velmora::testing::FakeService *&service,
                            const std::function<void(velmora::testing::FakeService &)> &routes)
{
    thread.start();
    anchor.moveToThread(&thread);
    QString base;
    QMetaObject::invokeMethod(
        &anchor,
        [&] {
            service = new velmora::testing::FakeService;
            service->setSigningKey(velmora::testing::testKey);
            if (!service->listen())
                return;
            base = service->url("/r/");
            routes(*service);
        },
        Qt::BlockingQueuedConnection);
    return base;
}

// Deletes the fake service on its own thread and ends the thread.
template <class Service>
void stopService(QObject &anchor, Service *service, QThread &thread)
{
    QMetaObject::invokeMethod(
        &anchor, [service] { delete service; }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
}

inline std::optional<Sample> readSample(const std::optional<QStringList> &words)
{
    if (!words || words->size() < 6 || words->value(0) != QLatin1String("items"))
        return std::nullopt;
    return Sample{words->value(1).toInt(), words->value(3).toDouble(), words->value(5).toDouble() / 1024.0};
}

// Prints one scene's table and returns whether every size was measured.
inline bool printTable(const char *scene, const std::vector<std::optional<Sample>> &samples)
{
    std::printf("%s: worst UI-thread block from opening until its answer is drawn, and resident memory\n", scene);
    std::printf("  %8s  %10s  %10s\n", "items", "block ms", "memory MiB");
    bool ok = true;
    std::map<int, Sample> bySize;
    for (const auto &s : samples) {
        if (!s) {
            ok = false;
            continue;
        }
        bySize[s->items] = *s;
        std::printf("  %8d  %10.1f  %10.1f%s\n", s->items, s->blockMs, s->rssMiB,
                    s->blockMs < 100 ? "" : "  (goal: under 100 ms)");
    }
    if (bySize.size() >= 3) {
        const Sample &few = bySize.begin()->second;
        const auto last = std::prev(bySize.end());
        const Sample &most = last->second;
        const Sample &middle = std::prev(last)->second;
        std::printf("  growth from %d to %d items: %.1f MiB (%.2f of the page with %d items, %.1f MiB)\n", middle.items,
                    most.items, most.rssMiB - middle.rssMiB,
                    few.rssMiB > 0 ? (most.rssMiB - middle.rssMiB) / few.rssMiB : 0.0, few.items, few.rssMiB);
    }
    return ok;
}

// Measures one scene at each size (10, 1,000 and 10,000 items; 10 and 100
// with --quick), a child process a size, and prints its table under
// `title`; false when a size could not be measured. `only`, when given,
// names the sizes instead (and --quick is not looked at).
inline bool measureScene(const char *title, const QStringList &args, const QStringList &childArgs,
                         const std::vector<int> &only = {})
{
    const bool quick = only.empty() && args.contains("--quick");
    const std::vector<int> sizes = !only.empty() ? only
        : quick                                  ? std::vector<int>{10, 100}
                                                 : std::vector<int>{10, 1000, 10000};
    std::vector<std::optional<Sample>> samples;
    bool ok = true;
    for (int n : sizes) {
        const auto sample = readSample(runChild(QStringList{QStringLiteral("--child")} + childArgs
                                                    + QStringList{QStringLiteral("--items"), QString::number(n)},
                                                quick ? 300000 : 900000));
        if (sample && sample->items != n)
            ok = false;
        samples.push_back(sample);
    }
    return printTable(title, samples) && ok;
}

} // namespace velmora::bench
