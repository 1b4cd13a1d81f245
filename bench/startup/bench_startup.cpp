// Starts the client against the demo service, and an empty Qt Quick window
// built with the same Qt, on the X display it runs on (Xvfb), and prints for
// each the time from launch to its first frame, to the shell's first frame
// (the client only) and its resident memory 3 s after launch, with the
// ratios; for a second start (the folders of a previous start kept) and a
// first start (a fresh HOME). The resident memory is also split into parts
// (the renderer's libraries, the program and Qt, other libraries, heap and
// anonymous memory, shared memory), and measured for a drawn window too: the
// empty window with a line of text in the client's font and two rounded
// boxes, which tells what part of the gap any drawn view pays. The frames
// are the programs' own marks: they print the monotonic time at which their
// window's frame was swapped (the client when VELMORA_STARTUP_MARKS=1, see
// src/app/startupmarks.h).
//
// It also watches the screen while the client starts, in the dark theme
// (fresh HOME) and in the stored light theme: until the window shows its
// theme's colour, every sampled pixel must still be the root window's (run
// Xvfb with -wr, a white root, so that a black window can be told apart).
//
//   bench_startup [--quick] [--rounds N] [--client PATH] [--empty PATH]
//                 [--drawn PATH] [--service PATH] [--port N]
// The demo service listens on port N, by default on a free one; the client
// is told the port the service took (VELMORA_START_SERVICE_PORT).
// --quick runs one round and checks only that every program showed its
// frames and that the client's window was never in another colour; no time
// is judged. Exits 1 when a check fails.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

namespace {

double nowMs()
{
    const auto t = std::chrono::steady_clock::now().time_since_epoch();
    return double(std::chrono::duration_cast<std::chrono::microseconds>(t).count()) / 1e3;
}

// The port of the demo service the client is started against.
quint16 servicePort = 0;

// A folder standing in for HOME, with the XDG folders inside it.
struct Home
{
    QTemporaryDir dir;
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString root = dir.path();
        env.insert("HOME", root);
        env.insert("XDG_DATA_HOME", root + "/data");
        env.insert("XDG_CACHE_HOME", root + "/cache");
        env.insert("XDG_CONFIG_HOME", root + "/config");
        env.insert("XDG_RUNTIME_DIR", root + "/runtime");
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("VELMORA_STARTUP_MARKS", "1");
        env.insert("VELMORA_START_SERVICE_PORT", QString::number(servicePort));
        for (const char *name : {"VELMORA_SCREENSHOT", "VELMORA_START_LOCATION", "VELMORA_START_SIZE",
                                 "QT_SCALE_FACTOR", "QSG_RENDER_LOOP", "QT_QUICK_BACKEND"})
            env.remove(name);
        return env;
    }
    Home()
    {
        for (const char *sub : {"data", "cache", "config", "runtime"})
            QDir(dir.path()).mkpath(sub);
        QFile::setPermissions(dir.path() + "/runtime",
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    void storeTheme(const QString &theme) const
    {
        QDir(dir.path()).mkpath("data/Velmora");
        QFile f(dir.path() + "/data/Velmora/storage.json");
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("{\"theme\":\"%1\"}\n").arg(theme).toUtf8());
    }
};

struct Run
{
    std::map<QString, double> marks; // from launch, ms
    double rssMiB = 0;
    std::map<QString, double> partsMiB; // resident memory by part, see memoryParts
    QString problem;
};

// The parts a resident set is told apart by, in the order they are printed.
const QStringList &memoryPartNames()
{
    static const QStringList names = {"Mesa and LLVM",      "program and Qt", "other libraries",
                                      "heap and anonymous", "shared memory",  "other"};
    return names;
}

// The part a mapping of /proc/PID/smaps belongs to, by its name: the
// software renderer's libraries (llvmpipe and the LLVM it compiles shaders
// with), the program and Qt's libraries, the other libraries, the malloc
// heap with every anonymous mapping (thread arenas, big allocations, the
// renderer's textures and compiled shaders), shared memory (X images, the
// JS heap) and the rest (stacks, vdso).
QString memoryPartOf(const QByteArray &name, const QByteArray &program)
{
    if (name.isEmpty() || name == "[heap]")
        return "heap and anonymous";
    if (name.startsWith("/memfd:") || name.startsWith("/SYSV") || name.startsWith("/dev/"))
        return "shared memory";
    if (name.startsWith('['))
        return "other";
    const QByteArray file = name.mid(name.lastIndexOf('/') + 1);
    if (file.startsWith("libLLVM") || file.contains("_dri.so") || file.startsWith("libgallium")
        || file.startsWith("libglapi") || file.startsWith("libGLX_mesa") || file.startsWith("libz3")
        || file.startsWith("libdrm") || file.startsWith("libEGL_mesa"))
        return "Mesa and LLVM";
    if (name == program || file.startsWith("libQt6") || file.startsWith("libqxcb") || file.startsWith("libqt")
        || file.startsWith("libqopenssl") || file.startsWith("libqtls"))
        return "program and Qt";
    return "other libraries";
}

// Resident memory by part, MiB.
std::map<QString, double> memoryParts(qint64 pid, const QString &program)
{
    std::map<QString, double> parts;
    QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (!smaps.open(QIODevice::ReadOnly))
        return parts;
    const QByteArray programPath = QFileInfo(program).canonicalFilePath().toLocal8Bit();
    QString part;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        const QByteArray first = line.left(line.indexOf(' '));
        if (first.contains('-') && !first.endsWith(':')) {
            // "start-end perms offset dev inode   name": the name starts
            // after the sixth field.
            const QList<QByteArray> fields = line.simplified().split(' ');
            part = memoryPartOf(fields.size() > 5 ? fields.mid(5).join(' ') : QByteArray(), programPath);
        } else if (line.startsWith("Rss:")) {
            parts[part] += line.mid(4).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
    }
    return parts;
}

// What the screen showed while a window came up.
struct ColourWatch
{
    std::vector<QRgb> expected;
    std::optional<double> rightAt; // first sample in an expected colour
    std::optional<QRgb> wrong; // a colour that was neither the root's nor expected
    double wrongAt = 0;
    int samples = 0;
};

const std::vector<QPoint> &samplePoints()
{
    // Inside a 1280x760 window on the 1280x800 screen whether it is placed
    // at the corner or in the middle, away from the boot screen's content.
    static const std::vector<QPoint> points = {{60, 400}, {1220, 400}, {640, 60}};
    return points;
}

std::vector<QRgb> sampleScreen(QScreen *screen)
{
    std::vector<QRgb> out;
    for (const QPoint &p : samplePoints()) {
        const QImage image = screen->grabWindow(0, p.x(), p.y(), 1, 1).toImage();
        out.push_back(image.isNull() ? 0 : image.pixel(0, 0) | 0xFF000000);
    }
    return out;
}

// Starts the program with the folders of `home`, waits for its marks and
// 3 s, reads its resident memory and ends it.
Run runOnce(const QString &program, const Home &home, const QStringList &wanted, QScreen *watchScreen,
            ColourWatch *colours)
{
    Run run;
    QProcess process;
    process.setProcessEnvironment(home.environment());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    std::vector<QRgb> root;
    if (colours)
        root = sampleScreen(watchScreen);

    QByteArray pending;
    double launched = 0;
    auto readMarks = [&] {
        pending += process.readAllStandardOutput();
        qsizetype nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(nl).trimmed();
            pending.remove(0, nl + 1);
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 3 && parts[0] == "velmora-mark")
                run.marks.emplace(QString::fromLatin1(parts[1]), parts[2].toDouble() - launched);
        }
    };
    launched = nowMs();
    process.start(program, {});
    if (!process.waitForStarted(10'000)) {
        run.problem = program + " did not start";
        return run;
    }
    QElapsedTimer clock;
    clock.start();
    bool rssRead = false;
    auto haveAll = [&] {
        return std::all_of(wanted.begin(), wanted.end(), [&](const QString &m) { return run.marks.count(m) > 0; });
    };
    // The marks may take long on a loaded machine; memory is read at 3 s.
    while (clock.elapsed() < 60'000) {
        if (process.state() != QProcess::Running) {
            readMarks();
            run.problem =
                program + " ended early: " + QString::fromLocal8Bit(process.readAllStandardError()).right(2000);
            return run;
        }
        if (colours && !colours->rightAt && clock.elapsed() < 20'000) {
            const std::vector<QRgb> now = sampleScreen(watchScreen);
            ++colours->samples;
            bool allRight = true;
            for (size_t i = 0; i < now.size(); ++i) {
                const bool right =
                    std::find(colours->expected.begin(), colours->expected.end(), now[i]) != colours->expected.end();
                allRight = allRight && right;
                if (!right && now[i] != root[i] && !colours->wrong) {
                    colours->wrong = now[i];
                    colours->wrongAt = nowMs() - launched;
                }
            }
            if (allRight)
                colours->rightAt = nowMs() - launched;
            process.waitForReadyRead(2);
        } else {
            process.waitForReadyRead(20);
        }
        readMarks();
        if (!rssRead && clock.elapsed() >= 3000) {
            QFile status(QStringLiteral("/proc/%1/status").arg(process.processId()));
            if (status.open(QIODevice::ReadOnly)) {
                for (const QByteArray &line : status.readAll().split('\n')) {
                    if (line.startsWith("VmRSS:"))
                        run.rssMiB = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
                }
            }
            run.partsMiB = memoryParts(process.processId(), program);
            rssRead = true;
        }
        if (rssRead && haveAll() && (!colours || colours->rightAt || clock.elapsed() >= 20'000))
            break;
    }
    if (!haveAll()) {
        QStringList missing;
        for (const QString &m : wanted)
            if (!run.marks.count(m))
                missing << m;
        run.problem = program + " gave no mark " + missing.join(", ") + " within 60 s";
    }
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    return run;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

QString hex(QRgb c)
{
    return QStringLiteral("#%1").arg(c & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

// Waits for the demo service to say it listens and returns the port it
// took (0 when it did not): another program on the port would answer a
// connection while the service itself gave up on it.
quint16 waitForListening(QProcess &service, QByteArray &said)
{
    static const QByteArray listening = "listening on http://127.0.0.1:";
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 30'000) {
        said += service.readAll();
        const qsizetype at = said.indexOf(listening);
        const qsizetype end = at < 0 ? -1 : said.indexOf('\n', at);
        if (end >= 0) {
            bool ok = false;
            const uint port = said.mid(at + listening.size(), end - at - listening.size()).trimmed().toUInt(&ok);
            return ok && port > 0 && port < 65536 ? quint16(port) : 0;
        }
        if (service.state() != QProcess::Running)
            return 0;
        service.waitForReadyRead(200);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto option = [&](const QString &name, const QString &fallback) {
        const qsizetype i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
    };
    const bool quick = args.contains("--quick");
    const int rounds = std::max(1, option("--rounds", quick ? "1" : "7").toInt());
    const QString client = option("--client", QStringLiteral(VELMORA_BENCH_CLIENT));
    const QString empty = option("--empty", QStringLiteral(VELMORA_BENCH_EMPTY));
    const QString drawn = option("--drawn", QStringLiteral(VELMORA_BENCH_DRAWN));
    const QString servicePath = option("--service", QStringLiteral(VELMORA_BENCH_SERVICE));
    const quint16 port = quint16(option("--port", "0").toUInt());

    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::fprintf(stderr, "bench_startup runs on an X display (xvfb-run -a -s \"-screen 0 1280x800x24 -wr\")\n");
        return 2;
    }
    QScreen *screen = QGuiApplication::primaryScreen();

    QProcess service;
    service.setProcessChannelMode(QProcess::MergedChannels);
    service.start(servicePath, {"--port", QString::number(port)});
    QByteArray said;
    if (service.waitForStarted(10'000))
        servicePort = waitForListening(service, said);
    if (!servicePort || (port && servicePort != port)) {
        said += service.readAll();
        std::fprintf(stderr, "the demo service did not start on port %u: %s\n", unsigned(port), said.constData());
        return 2;
    }

    QStringList problems;
    // metric -> samples, per (start kind, program)
    std::map<QString, std::vector<double>> samples;
    auto record = [&](const QString &key, const Run &run, const QStringList &marks) {
        if (!run.problem.isEmpty()) {
            problems << run.problem;
            return;
        }
        for (const QString &m : marks)
            samples[key + " " + m].push_back(run.marks.at(m));
        samples[key + " rss"].push_back(run.rssMiB);
        for (const QString &part : memoryPartNames()) {
            const auto found = run.partsMiB.find(part);
            samples[key + " part " + part].push_back(found == run.partsMiB.end() ? 0.0 : found->second);
        }
    };
    const QStringList emptyMarks = {"first-frame"};
    const QStringList clientMarks = {"first-frame", "shell-frame"};
    const QStringList clientDetail = {"main", "root-loaded", "boot-ready"};
    for (int round = 0; round < rounds; ++round) {
        {
            Home home;
            record("first empty", runOnce(empty, home, emptyMarks, screen, nullptr), emptyMarks);
            record("second empty", runOnce(empty, home, emptyMarks, screen, nullptr), emptyMarks);
        }
        {
            Home home;
            record("first drawn", runOnce(drawn, home, emptyMarks, screen, nullptr), emptyMarks);
            record("second drawn", runOnce(drawn, home, emptyMarks, screen, nullptr), emptyMarks);
        }
        {
            Home home;
            const Run first = runOnce(client, home, clientMarks, screen, nullptr);
            record("first client", first, clientMarks + clientDetail);
            const Run second = runOnce(client, home, clientMarks, screen, nullptr);
            record("second client", second, clientMarks + clientDetail);
        }
    }

    // The window's colour until its first frame: dark on a fresh HOME, and
    // the stored light theme; the empty window (dark) for comparison, not
    // checked.
    struct ColourCase
    {
        const char *name;
        QString program;
        QString theme;
        std::vector<QRgb> expected; // the window's colour, the first view's background
        bool checked;
    };
    const std::vector<ColourCase> colourCases = {
        {"client, dark (no stored theme)", client, QString(), {0xFF0F1218, 0xFF0A0C10}, true},
        {"client, light (stored)", client, QStringLiteral("light"), {0xFFE9EBF0, 0xFFF3F4F7}, true},
        {"empty window", empty, QString(), {0xFF0F1218}, false},
    };
    bool rootIsWhite = true;
    for (const ColourCase &c : colourCases) {
        Home home;
        if (!c.theme.isEmpty())
            home.storeTheme(c.theme);
        ColourWatch watch;
        watch.expected = c.expected;
        for (QRgb p : sampleScreen(screen))
            rootIsWhite = rootIsWhite && p == 0xFFFFFFFF;
        const Run run = runOnce(c.program, home, {"first-frame"}, screen, &watch);
        if (!run.problem.isEmpty())
            problems << run.problem;
        if (c.checked && !watch.rightAt)
            problems << QStringLiteral("the %1 window never showed its colours").arg(c.name);
        if (c.checked && watch.wrong)
            problems << QStringLiteral("the %1 window showed %2 at %3 ms before its colour")
                            .arg(c.name, hex(*watch.wrong))
                            .arg(watch.wrongAt, 0, 'f', 0);
        if (watch.rightAt && run.marks.count("first-frame"))
            std::printf("%s: the window in its colour %.0f ms after launch, its first frame at %.0f ms\n", c.name,
                        *watch.rightAt, run.marks.at("first-frame"));
    }
    if (!rootIsWhite)
        std::printf("note: the root window is not white (Xvfb without -wr), so a black window cannot be told apart\n");

    service.terminate();
    service.waitForFinished(5000);

    auto med = [&](const QString &key) { return median(samples[key]); };
    std::printf("start-up, median of %d round(s); times in ms from launch, resident memory 3 s after launch\n", rounds);
    for (const char *kind : {"second", "first"}) {
        const QString k = QString::fromLatin1(kind);
        std::printf("%s start%s\n", kind, k == "first" ? " (fresh HOME)" : "");
        const double ef = med(k + " empty first-frame"), cf = med(k + " client first-frame");
        const double cs = med(k + " client shell-frame");
        const double er = med(k + " empty rss"), cr = med(k + " client rss");
        std::printf("  empty window: first frame %.0f ms, %.1f MiB\n", ef, er);
        std::printf("  client:       first frame %.0f ms, shell %.0f ms, %.1f MiB"
                    " (main %.0f ms, root view loaded %.0f ms, boot ready %.0f ms)\n",
                    cf, cs, cr, med(k + " client main"), med(k + " client root-loaded"), med(k + " client boot-ready"));
        const double firstGoal = k == "first" ? 2.0 : 1.5;
        std::printf("  ratio first frame %.2f (goal %.1f), shell %.2f (goal 2.0), memory %.2f (goal 1.3)\n", cf / ef,
                    firstGoal, cs / ef, cr / er);
        const double df = med(k + " drawn first-frame"), dr = med(k + " drawn rss");
        std::printf("  drawn window (a line of text, two rounded boxes): first frame %.0f ms, %.1f MiB, memory %.2f"
                    " of the empty window's\n",
                    df, dr, dr / er);
        std::printf("  against the drawn window: shell %.2f (goal 2.0), memory %.2f (goal 1.3)\n", cs / df, cr / dr);
        std::printf("  resident memory by part, MiB: empty window, drawn window, client (client less empty)\n");
        for (const QString &part : memoryPartNames()) {
            const double e = med(k + " empty part " + part), d = med(k + " drawn part " + part),
                         c = med(k + " client part " + part);
            std::printf("    %-20s %7.1f %7.1f %7.1f (%+.1f)\n", qPrintable(part), e, d, c, c - e);
        }
    }

    if (!problems.isEmpty()) {
        for (const QString &p : problems)
            std::printf("FAIL: %s\n", qPrintable(p));
        return 1;
    }
    return 0;
}
