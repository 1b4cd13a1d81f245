// The built-in player against Debian's mpv command, in the same run, under an
// X server with OpenGL (Xvfb here):
//  1. the time from PlayerController.play to the first rendered frame of a
//     clip from a loopback HTTP server, against mpv playing the same clip
//     from the same server to its first shown frame (mpv's own log line);
//  2. the process CPU time of playing a 1080p clip for 30 s in a 1280x720
//     window (the whole player view over the video), against mpv with the
//     same decoding options in a window of the same size.
// Both fetch from a server in a process of its own. Prints the ratios.
//
//   bench_player [--quick]   quick: small clips and 3 s of playing; checks
//                            only that both players show and play the clips.
// Exits 77 (skipped) without an OpenGL X display or the mpv command.

#include "clips.h"
#include "core/base/applog.h"
#include "core/base/tasks.h"
#include "core/net/systemproxy.h"
#include "core/store/storage.h"
#include "player/mpvbackend.h"
#include "player/playercontroller.h"
#include "player/videoview.h"
#include "support/fakeservice.h"
#include "ui/fonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <optional>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <vector>

Q_IMPORT_QML_PLUGIN(Velmora_UiPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_PagesPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_StatePlugin)
Q_IMPORT_QML_PLUGIN(Velmora_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_PlayerPlugin)

using namespace velmora;
using namespace std::chrono_literals;

namespace {

constexpr int skipped = 77;
const QSize windowSize(1280, 720);

double cpuSeconds(int who)
{
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop until the test holds or the time is up, looking
// every few milliseconds (without spinning: the other player runs meanwhile).
bool waitUntil(const std::function<bool()> &test, std::chrono::milliseconds limit)
{
    if (test())
        return true;
    QEventLoop loop;
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer look;
    bool held = false;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        held = test();
        if (held || elapsed.elapsed() > limit.count())
            loop.quit();
    });
    look.start(2);
    loop.exec();
    return held;
}

void pause(std::chrono::milliseconds time)
{
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The loopback server: the clips of the folder under "/<name>", with byte ranges.
int serve(const QString &folder)
{
    testing::FakeService service;
    service.setCheckClientHeaders(false);
    for (const QString &name : QDir(folder).entryList({"*.mkv"}, QDir::Files)) {
        QFile f(QDir(folder).filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            return 1;
        const QByteArray bytes = f.readAll();
        service.route("/" + name, [bytes](const testing::FakeRequest &request) {
            return testing::FakeResponse::bytes(request, bytes, "video/x-matroska");
        });
    }
    if (!service.listen())
        return 1;
    std::printf("port %d\n", int(service.port()));
    std::fflush(stdout);
    // Ends with the benchmark, which stops it (or dies).
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    return QCoreApplication::exec();
}

QStringList mpvArguments(const QString &url)
{
    // No configuration of the user's; a software OpenGL renderer is allowed
    // (Xvfb has no other); the player's own decoding options.
    return {"--no-config",
            "--gpu-sw",
            "--vo=gpu",
            "--ao=null",
            "--hwdec=auto-safe",
            "--keep-open=no",
            "--geometry=1280x720",
            "--force-window=yes",
            "--msg-level=all=error,cplayer=debug",
            url};
}

// mpv from its start to its first shown frame, in milliseconds.
std::optional<double> mpvFirstFrame(const QString &url)
{
    QProcess mpv;
    mpv.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    std::optional<double> shown;
    QByteArray pending;
    QObject::connect(&mpv, &QProcess::readyRead, [&] {
        pending += mpv.readAll();
        if (!shown && pending.contains("first video frame after restart shown"))
            shown = double(timer.nsecsElapsed()) / 1e6;
    });
    timer.start();
    mpv.start("mpv", mpvArguments(url));
    waitUntil([&] { return shown.has_value() || mpv.state() == QProcess::NotRunning; }, 60s);
    mpv.kill();
    mpv.waitForFinished(5000);
    return shown;
}

// The CPU time of mpv playing `seconds` of the clip (its whole process).
std::optional<double> mpvCpu(const QString &url, int seconds)
{
    QProcess mpv;
    mpv.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args = mpvArguments(url);
    args.insert(args.size() - 1, "--length=" + QString::number(seconds));
    const double before = cpuSeconds(RUSAGE_CHILDREN);
    bool played = false;
    QObject::connect(&mpv, &QProcess::readyRead, [&] {
        if (mpv.readAll().contains("first video frame after restart shown"))
            played = true;
    });
    mpv.start("mpv", args);
    waitUntil([&] { return mpv.state() == QProcess::NotRunning; }, std::chrono::seconds(seconds + 60));
    if (mpv.state() != QProcess::NotRunning) {
        mpv.kill();
        mpv.waitForFinished(5000);
        return std::nullopt;
    }
    if (!played || mpv.exitCode() != 0)
        return std::nullopt;
    return cpuSeconds(RUSAGE_CHILDREN) - before;
}

PlayRequest requestFor(const QString &url)
{
    PlayRequest r;
    r.title = QStringLiteral("بنچمارک");
    PlayItem item;
    item.url = url;
    r.items = {item};
    r.history = false;
    return r;
}

// A fresh controller (and libmpv) in a fresh video view, from play to the
// first frame on the window, in milliseconds.
std::optional<double> ourFirstFrame(QQuickView &view, const QString &url)
{
    PlayerController controller(MpvBackend::factory({"libmpv", "null"}));
    auto *item = new WindowVideoView(view.contentItem());
    item->setSize(view.size());
    QObject::connect(&controller, &PlayerController::changed, item, [&] { item->setSource(controller.video()); });
    std::optional<double> shown;
    bool framed = false;
    QElapsedTimer timer;
    QMetaObject::Connection swapped = QObject::connect(
        &view, &QQuickWindow::frameSwapped, &view,
        [&] {
            if (framed && !shown)
                shown = double(timer.nsecsElapsed()) / 1e6;
        },
        Qt::QueuedConnection);
    timer.start();
    spawn(controller.play(requestFor(url)));
    waitUntil(
        [&] {
            if (auto *video = qobject_cast<MpvVideoSource *>(controller.video()); video && video->framesRendered() > 0)
                framed = true;
            return shown.has_value() || controller.hasError();
        },
        30s);
    QObject::disconnect(swapped);
    if (!shown) {
        auto *video = qobject_cast<MpvVideoSource *>(controller.video());
        std::printf("no first frame: error \"%s\", ready %d, attached %d, frames %d\n",
                    qPrintable(controller.errorText()), controller.ready(), video && video->attached(),
                    video ? video->framesRendered() : -1);
    }
    velmora::waitFor(controller.close());
    delete item;
    // The renderer goes on the render thread, with its render context.
    pause(200ms);
    return shown;
}

// The CPU time of this process playing `seconds` of the clip in the whole
// player view, from play on.
std::optional<double> ourCpu(QQuickView &view, const QString &url, int seconds)
{
    PlayerController *controller = PlayerController::instance();
    const double before = cpuSeconds(RUSAGE_SELF);
    spawn(controller->play(requestFor(url)));
    if (!waitUntil([&] { return controller->ready() || controller->hasError(); }, 60s) || controller->hasError())
        return std::nullopt;
    auto *video = qobject_cast<MpvVideoSource *>(controller->video());
    if (!waitUntil([&] { return video && video->framesRendered() > 0; }, 60s))
        return std::nullopt;
    const int framesBefore = video->framesRendered();
    int composed = 0;
    QMetaObject::Connection swaps = QObject::connect(
        &view, &QQuickWindow::frameSwapped, &view, [&] { ++composed; }, Qt::QueuedConnection);
    pause(std::chrono::seconds(seconds));
    QObject::disconnect(swaps);

    std::printf("  %d video frames drawn, %d window frames composed\n", video->framesRendered() - framesBefore,
                composed);
    const double cpu = cpuSeconds(RUSAGE_SELF) - before;
    const bool played = controller->position() > std::chrono::seconds(seconds) * 8 / 10
        && video->framesRendered() - framesBefore > seconds * 10;
    velmora::waitFor(controller->close());
    Q_UNUSED(view);
    return played ? std::optional<double>(cpu) : std::nullopt;
}

} // namespace

int main(int argc, char *argv[])
{
    const QStringList args = [&] {
        QStringList out;
        for (int i = 1; i < argc; ++i)
            out << QString::fromLocal8Bit(argv[i]);
        return out;
    }();
    if (args.value(0) == u"--serve") {
        QCoreApplication app(argc, argv);
        return serve(args.value(1));
    }
    const bool quick = args.contains("--quick");

    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    if (QGuiApplication::platformName() != u"xcb") {
        std::printf("SKIP: needs an X display with OpenGL (run under xvfb-run)\n");
        return skipped;
    }
    if (QStandardPaths::findExecutable("mpv").isEmpty()) {
        std::printf("SKIP: the mpv command is not installed (scripts/setup installs it)\n");
        return skipped;
    }

    QTemporaryDir home;
    AppLog::init(home.path());
    storage = velmora::waitFor(Storage::open(home.path()));
    SystemProxy::setSource([] { return std::optional<platform::ProxyValues>(); });
    registerFonts();

    // The clips, kept beside the benchmark between runs.
    const QString media = QDir::current().filePath(quick ? "bench-player-quick" : "bench-player-media");
    QDir().mkpath(media);
    const int cpuSecondsPlayed = quick ? 3 : 30;
    const QString small = QDir(media).filePath("first-frame.mkv");
    const QString large = QDir(media).filePath("cpu.mkv");
    QString error;
    if ((!QFile::exists(small) && !testing::makePlainClip(small, 10, quick ? "640x360" : "1280x720", &error))
        || (!QFile::exists(large)
            && !testing::makePlainClip(large, cpuSecondsPlayed + 5, quick ? "1280x720" : "1920x1080", &error))) {
        std::printf("FAIL: no clips: %s\n", qPrintable(error));
        QFile::remove(small);
        QFile::remove(large);
        return 1;
    }

    QProcess server;
    server.start(QCoreApplication::applicationFilePath(), {"--serve", media});
    if (!server.waitForReadyRead(10000)) {
        std::printf("FAIL: the loopback server did not start\n");
        return 1;
    }
    const int port = QString::fromLatin1(server.readLine()).section(u' ', 1).trimmed().toInt();
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(port);

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(windowSize);
    view.setColor(Qt::black);
    view.show();
    if (!waitUntil([&] { return view.isExposed(); }, 10s)
        || view.rendererInterface()->graphicsApi() != QSGRendererInterface::OpenGL) {
        std::printf("SKIP: the scene graph is not on OpenGL here\n");
        return skipped;
    }

    // 1. The first frame, alternating between the two players.
    const int runs = quick ? 2 : 7;
    std::vector<double> ours, theirs;
    for (int i = 0; i < runs; ++i) {
        if (const auto t = ourFirstFrame(view, base + "first-frame.mkv"))
            ours.push_back(*t);
        if (const auto t = mpvFirstFrame(base + "first-frame.mkv"))
            theirs.push_back(*t);
    }
    if (ours.size() != size_t(runs) || theirs.size() != size_t(runs)) {
        std::printf("FAIL: first frames: %zu of %d here, %zu of %d with mpv\n", ours.size(), runs, theirs.size(), runs);
        return 1;
    }
    const double oursMs = median(ours);
    const double theirsMs = median(theirs);
    std::printf("first frame from loopback HTTP: velmora %.0f ms, mpv %.0f ms (medians of %d), ratio %.2f\n", oursMs,
                theirsMs, runs, oursMs / theirsMs);

    // 2. The CPU time of playing, in the whole player view.
    PlayerController::setDefaultBackendFactory(MpvBackend::factory({"libmpv", "null"}));
    view.setSource(QUrl(QStringLiteral("qrc:/Velmora/Player/PlayerOverlay.qml")));
    if (view.status() != QQuickView::Ready) {
        std::printf("FAIL: the player view did not load\n");
        return 1;
    }
    // In full runs each player plays twice, in the order A B B A, so that a
    // change of the machine's load meanwhile weighs on both alike.
    const int rounds = quick ? 1 : 2;
    double ourTotal = 0;
    double mpvTotal = 0;
    for (int round = 0; round < rounds; ++round) {
        std::optional<double> ourTime;
        std::optional<double> mpvTime;
        if (round % 2 == 0) {
            ourTime = ourCpu(view, base + "cpu.mkv", cpuSecondsPlayed);
            mpvTime = mpvCpu(base + "cpu.mkv", cpuSecondsPlayed);
        } else {
            mpvTime = mpvCpu(base + "cpu.mkv", cpuSecondsPlayed);
            ourTime = ourCpu(view, base + "cpu.mkv", cpuSecondsPlayed);
        }
        if (!ourTime || !mpvTime) {
            std::printf("FAIL: playing for %d s: %s here, %s with mpv\n", cpuSecondsPlayed, ourTime ? "done" : "failed",
                        mpvTime ? "done" : "failed");
            return 1;
        }
        ourTotal += *ourTime;
        mpvTotal += *mpvTime;
    }
    std::printf("CPU time playing %d s of %s (%d time%s each): velmora %.2f s, mpv %.2f s, ratio %.2f\n",
                cpuSecondsPlayed, quick ? "720p" : "1080p", rounds, rounds > 1 ? "s" : "", ourTotal / rounds,
                mpvTotal / rounds, ourTotal / mpvTotal);

    server.kill();
    server.waitForFinished(5000);
    return 0;
}
