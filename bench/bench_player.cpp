// The built-in player against Debian's mpv command, in the same run, under an
// X server with OpenGL (Xvfb here):
//  1. the first play of a fresh client process: the time from
//     PlayerController.play to the first frame on the window of the 1080p
//     clip from nginx on loopback, against mpv playing the same clip from
//     the same server from its process start to its first shown frame (mpv's
//     own log line). The client runs in a process of its own each time (its
//     window drawn, then the player view over it): as the shell does, with
//     the player made ready in the background once the window has drawn
//     ("ready": the play comes once that is done; "early": at once, waiting
//     for it), and without (the play loads libmpv: "cold"), each against mpv
//     in interleaved rounds, with a breakdown of where the time goes;
//  2. the process CPU time of playing a 1080p clip for 30 s in a 1280x720
//     window (the whole player view over the video), against mpv with the
//     same decoding options in a window of the same size.
// Both fetch from a server in a process of its own (nginx, or a built-in one
// when nginx is missing). Every process started inherits the bench's cores:
// `--cores LIST` (as taskset takes it) pins it first. Prints the ratios.
//
//   bench_player [--quick] [--cores LIST]
//                            quick: small clips and 3 s of playing; checks
//                            only that both players show and play the clips.
// Exits 77 (skipped) without an OpenGL X display or the mpv command.

#include "clips.h"
#include "core/base/applog.h"
#include "core/base/tasks.h"
#include "core/net/systemproxy.h"
#include "core/store/storage.h"
#include "player/mediaplayer.h"
#include "player/mpvbackend.h"
#include "player/mpvlibrary.h"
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
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <map>
#include <optional>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>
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

// nginx serving the folder on a free loopback port, with a configuration of
// its own in `work`; the base address, or nothing when nginx is missing or
// does not start.
std::optional<QString> startNginx(QProcess &server, const QString &folder, const QString &work)
{
    QString nginx = QStandardPaths::findExecutable(QStringLiteral("nginx"));
    if (nginx.isEmpty())
        nginx = QStandardPaths::findExecutable(QStringLiteral("nginx"), {QStringLiteral("/usr/sbin")});
    if (nginx.isEmpty())
        return std::nullopt;
    quint16 port = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        port = probe.serverPort();
    }
    QDir().mkpath(work + "/tmp");
    QFile conf(work + "/nginx.conf");
    if (!conf.open(QIODevice::WriteOnly))
        return std::nullopt;
    // One process, which keeps the bench's user (root included).
    conf.write(QStringLiteral("%4daemon off;\nmaster_process off;\npid %1/nginx.pid;\nerror_log %1/error.log warn;\n"
                              "events { worker_connections 64; }\n"
                              "http {\n  access_log off;\n  sendfile on;\n  default_type application/octet-stream;\n"
                              "  client_body_temp_path %1/tmp/body;\n  proxy_temp_path %1/tmp/proxy;\n"
                              "  fastcgi_temp_path %1/tmp/fastcgi;\n  uwsgi_temp_path %1/tmp/uwsgi;\n"
                              "  scgi_temp_path %1/tmp/scgi;\n"
                              "  server {\n    listen 127.0.0.1:%2;\n    root %3;\n  }\n}\n")
                   .arg(work)
                   .arg(port)
                   .arg(folder)
                   .arg(::geteuid() == 0 ? QStringLiteral("user root root;\n") : QString())
                   .toUtf8());
    conf.close();
    server.setProcessChannelMode(QProcess::ForwardedChannels);
    server.start(nginx, {"-p", work, "-e", work + "/error.log", "-c", conf.fileName()});
    if (!server.waitForStarted(5000))
        return std::nullopt;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 5000) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        if (probe.waitForConnected(200))
            return QStringLiteral("http://127.0.0.1:%1/").arg(port);
        QThread::msleep(50);
    }
    server.kill();
    server.waitForFinished(5000);
    return std::nullopt;
}

// The first play of this process (started for it alone), in the player view
// over a window that has drawn its first frame, as the shell is then:
//   ready  the player is made ready in the background first (as start-up
//          does once the shell has drawn), the play comes once it is;
//   early  the same, the play asked for at once (it waits for it);
//   cold   no warm-up: the play loads libmpv and starts it;
//   parts  libmpv loaded and a player started on the UI thread first, each
//          timed, then a play as "cold".
// Prints one line "first-play NAME=MS ...": the times from the play request
// (the warm-up's and the parts' from the window's first frame), or "failed".
int firstPlay(const QString &url, const QString &mode)
{
    QTemporaryDir home;
    AppLog::init(home.path());
    storage = velmora::waitFor(Storage::open(home.path()));
    SystemProxy::setSource([] { return std::optional<platform::ProxyValues>(); });
    registerFonts();
    PlayerBackendWarmUp warmUp;
    PlayerBackendFactory factory = MpvBackend::factory({"libmpv", "null"}, &warmUp);
    PlayerController::setDefaultBackendFactory(
        std::move(factory), mode == u"cold" || mode == u"parts" ? PlayerBackendWarmUp() : std::move(warmUp));
    PlayerController *controller = PlayerController::instance();

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(windowSize);
    view.setColor(Qt::black);
    view.setSource(QUrl(QStringLiteral("qrc:/Velmora/Player/PlayerOverlay.qml")));
    if (view.status() != QQuickView::Ready) {
        std::printf("first-play failed: the player view did not load\n");
        return 1;
    }
    std::atomic<int> swaps{0};
    QObject::connect(
        &view, &QQuickWindow::frameSwapped, &view, [&] { ++swaps; }, Qt::DirectConnection);
    view.show();
    if (!waitUntil([&] { return swaps > 0; }, 20s)) {
        std::printf("first-play failed: the window was not drawn\n");
        return 1;
    }

    QElapsedTimer clock;
    clock.start();
    auto now = [&] { return double(clock.nsecsElapsed()) / 1e6; };
    std::map<QString, double> at;
    auto note = [&](const QString &name, double base = 0) {
        if (!at.count(name))
            at[name] = now() - base;
    };
    QObject::connect(controller, &PlayerController::playerSetUp, controller, [&] { note("prepared"); });
    if (mode == u"parts") {
        openMpvLibrary();
        note("library");
        const double started = now();
        MpvBackend::create(PlayerController::playerConfig(), {"null", "null"}).reset();
        note("start", started);
    }
    if (mode == u"ready" || mode == u"early")
        spawn(controller->prepare());
    // Ready once the player is set up and the video view has its render
    // context (at the frame after), as it is once a user has picked a film.
    auto attached = [&] {
        auto *video = qobject_cast<MpvVideoSource *>(controller->video());
        return video && video->attached();
    };
    if (mode == u"ready"
        && !waitUntil(
            [&] {
                if (at.count("prepared") > 0 && attached())
                    note("ready");
                return at.count("ready") > 0;
            },
            30s)) {
        std::printf("first-play failed: the player was not made ready (set up %d, video %d, attached %d)\n",
                    int(at.count("prepared")), controller->video() != nullptr, attached());
        QFile log(AppLog::filePath());
        if (log.open(QIODevice::ReadOnly))
            std::printf("%s\n", log.readAll().right(2000).constData());
        return 1;
    }

    const double played = now();
    at["play"] = played;
    int swapsBefore = 0;
    spawn(controller->play(requestFor(url)));
    const bool shown = waitUntil(
        [&] {
            auto *video = qobject_cast<MpvVideoSource *>(controller->video());
            if (video && video->attached())
                note("attached", played);
            if (controller->ready())
                note("loaded", played);
            if (video && video->framesRendered() > 0 && !at.count("framed")) {
                note("framed", played);
                swapsBefore = swaps;
            }
            if (at.count("framed") && swaps > swapsBefore)
                note("shown", played);
            return at.count("shown") > 0 || controller->hasError();
        },
        60s);
    if (!shown || !at.count("shown")) {
        std::printf("first-play failed: %s\n", qPrintable(controller->errorText()));
        return 1;
    }
    std::printf("first-play");
    for (const auto &[name, ms] : at)
        std::printf(" %s=%.1f", qPrintable(name), ms);
    std::printf("\n");
    std::fflush(stdout);
    velmora::waitFor(controller->close());
    return 0;
}

// Runs one first play in a fresh process; its times by name.
std::optional<std::map<QString, double>> ourFirstPlay(const QString &url, const QString &mode)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--first-play", url, mode});
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished(5000);
        return std::nullopt;
    }
    const QByteArray out = child.readAllStandardOutput();
    for (const QByteArray &line : out.split('\n')) {
        if (!line.startsWith("first-play "))
            continue;
        if (line.startsWith("first-play failed")) {
            std::printf("  %s (%s)\n", line.constData(), qPrintable(mode));
            return std::nullopt;
        }
        std::map<QString, double> times;
        for (const QByteArray &field : line.mid(11).split(' ')) {
            const qsizetype eq = field.indexOf('=');
            if (eq > 0)
                times[QString::fromLatin1(field.left(eq))] = field.mid(eq + 1).toDouble();
        }
        return times;
    }
    std::printf("  first play (%s) printed nothing: %s\n", qPrintable(mode), child.readAllStandardError().constData());
    return std::nullopt;
}

QString cpuList()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return QStringLiteral("?");
    QStringList cores;
    for (int i = 0; i < CPU_SETSIZE; ++i)
        if (CPU_ISSET(i, &set))
            cores << QString::number(i);
    return cores.join(u',');
}

double loadAverage()
{
    double load = 0;
    return getloadavg(&load, 1) == 1 ? load : -1;
}

// Pins this process (and so whatever it starts) to the cores of a list as
// taskset takes it ("0-3,8"); false when the list is not one.
bool pinTo(const QString &list)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const QString &part : list.split(u',', Qt::SkipEmptyParts)) {
        bool ok1 = true, ok2 = true;
        const int from = part.section(u'-', 0, 0).toInt(&ok1);
        const int to = part.contains(u'-') ? part.section(u'-', 1, 1).toInt(&ok2) : from;
        if (!ok1 || !ok2 || from < 0 || to < from || to >= CPU_SETSIZE)
            return false;
        for (int i = from; i <= to; ++i)
            CPU_SET(i, &set);
    }
    return CPU_COUNT(&set) > 0 && sched_setaffinity(0, sizeof set, &set) == 0;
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
    if (const qsizetype at = args.indexOf("--cores"); at >= 0 && !pinTo(args.value(at + 1))) {
        std::printf("FAIL: --cores takes a list of cores as taskset does (0-3,8)\n");
        return 2;
    }

    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    if (args.value(0) == u"--first-play")
        return firstPlay(args.value(1), args.value(2));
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
    const QString large = QDir(media).filePath("cpu.mkv");
    QString error;
    if (!QFile::exists(large)
        && !testing::makePlainClip(large, cpuSecondsPlayed + 5, quick ? "1280x720" : "1920x1080", &error)) {
        std::printf("FAIL: no clips: %s\n", qPrintable(error));
        QFile::remove(large);
        return 1;
    }

    QProcess server;
    QTemporaryDir serverDir;
    QString base;
    if (const auto nginx = startNginx(server, media, serverDir.path())) {
        base = *nginx;
    } else {
        server.setProcessChannelMode(QProcess::SeparateChannels);
        server.start(QCoreApplication::applicationFilePath(), {"--serve", media});
        if (!server.waitForReadyRead(10000)) {
            std::printf("FAIL: the loopback server did not start\n");
            return 1;
        }
        const int port = QString::fromLatin1(server.readLine()).section(u' ', 1).trimmed().toInt();
        base = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    }
    std::printf("bench_player%s: cores %s, load %.1f, server %s\n", quick ? " (quick)" : "", qPrintable(cpuList()),
                loadAverage(), server.program().endsWith(u"nginx") ? "nginx" : "built-in");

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

    // 1. The first play of a fresh process against mpv's from its start,
    // interleaved (the order turns every round), on the large clip.
    const QString clip = base + "cpu.mkv";
    const int runs = quick ? 2 : 7;
    const QStringList modes{"ready", "mpv", "early", "cold", "parts"};
    std::map<QString, std::vector<double>> shown;
    std::map<QString, std::map<QString, std::vector<double>>> parts;
    for (int round = 0; round < runs; ++round) {
        for (int k = 0; k < modes.size(); ++k) {
            const QString mode = modes[(k + round) % modes.size()];
            if (mode == u"mpv") {
                if (const auto t = mpvFirstFrame(clip))
                    shown[mode].push_back(*t);
                continue;
            }
            if (const auto times = ourFirstPlay(clip, mode)) {
                shown[mode].push_back(times->at("shown"));
                for (const auto &[name, ms] : *times)
                    parts[mode][name].push_back(ms);
            }
        }
    }
    for (const QString &mode : modes) {
        if (shown[mode].size() != size_t(runs)) {
            std::printf("FAIL: first plays (%s): %zu of %d\n", qPrintable(mode), shown[mode].size(), runs);
            return 1;
        }
    }
    const double mpvMs = median(shown["mpv"]);
    std::printf("first play of the %s clip from loopback HTTP, medians of %d interleaved rounds (load now %.1f):\n",
                quick ? "720p" : "1080p", runs, loadAverage());
    std::printf("  mpv, process start to first frame shown: %.0f ms\n", mpvMs);
    const std::pair<const char *, const char *> described[] = {
        {"ready", "player ready in the background, play to first frame"},
        {"early", "play asked for at the window's first frame (waits for the warm-up)"},
        {"cold", "no warm-up (the play loads libmpv)"},
    };
    for (const auto &[mode, text] : described)
        std::printf("  velmora, %s: %.0f ms, ratio %.2f%s\n", text, median(shown[mode]), median(shown[mode]) / mpvMs,
                    QLatin1String(mode) == QLatin1String("ready") ? " (goal <= 1.0)" : "");
    auto m = [&](const char *mode, const char *name) {
        const auto &v = parts[mode][name];
        return v.empty() ? -1.0 : median(v);
    };
    std::printf("  where the time goes (medians, ms): libmpv loaded %.0f, a player started (create, options, "
                "initialise) %.0f, the warm-up to the player set up %.0f and its render context %.0f;\n",
                m("parts", "library"), m("parts", "start"), m("ready", "prepared"), m("ready", "ready"));
    std::printf("    from the play, ready: render context %.0f, file loaded %.0f, first frame drawn %.0f, on the "
                "screen %.0f;\n",
                m("ready", "attached"), m("ready", "loaded"), m("ready", "framed"), m("ready", "shown"));
    std::printf("    cold: player set up %.0f, render context %.0f, file loaded %.0f, first frame drawn %.0f, on the "
                "screen %.0f\n",
                m("cold", "prepared"), m("cold", "attached"), m("cold", "loaded"), m("cold", "framed"),
                m("cold", "shown"));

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
