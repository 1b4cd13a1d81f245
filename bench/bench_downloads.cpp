// The download engine (velmora-fetch) against what a user would pick
// instead, on Debian's nginx on loopback, in one run:
//   1. with nginx limiting every connection to a fixed rate: 4 connections
//      against `aria2c -x4 -s4` and against one `curl`;
//   2. unthrottled, one large file against `aria2c -x4 -s4` and `curl` to
//      the same disk (and `curl` followed by `sync -d`, since the engine
//      makes the file durable before it calls it finished), and the
//      engine's peak memory for a file and for one four times its size;
//   3. killed with SIGKILL at random moments and started again until done.
// The races 1 and 2 run three times (once in the quick run), the order of
// their contenders turned every round, and compare medians. Every finished
// file must have the source's SHA-256; the times are printed as ratios,
// never judged. Exit 0 when every result is right, 1 when one is
// wrong, 77 when nginx, aria2c or curl is missing.
//
//   bench_downloads [--quick] [--keep] [--engine PATH]
//
// --engine races another build of velmora-fetch (an earlier one, say)
// instead of the one built beside the bench.

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 MiB = 1 << 20;

struct Sizes
{
    qint64 throttled; // the file of the throttled race
    qint64 rate; // bytes per second and connection
    qint64 large; // the unthrottled file; the memory check also uses a quarter of it
    qint64 killed; // the file of the kill test
    qint64 killRate;
    int kills;
};

bool failedAny = false;

void check(bool ok, const QString &what)
{
    std::printf("  %s: %s\n", ok ? "ok" : "WRONG", qPrintable(what));
    if (!ok)
        failedAny = true;
}

QByteArray sha256Of(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result().toHex();
}

// A file of made-up bytes, written in pieces.
void writeFile(const QString &path, qint64 size, quint64 seed)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray block(4 * MiB, Qt::Uninitialized);
    quint64 x = seed * 0x9E3779B97F4A7C15ull + 1;
    for (qint64 at = 0; at < size; at += block.size()) {
        auto *words = reinterpret_cast<quint64 *>(block.data());
        for (qsizetype i = 0; i < block.size() / 8; ++i) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            words[i] = x;
        }
        f.write(block.constData(), std::min<qint64>(block.size(), size - at));
    }
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther
                     | QFileDevice::ReadGroup);
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

bool waitForPort(quint16 port, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        if (s.waitForConnected(200))
            return true;
        QThread::msleep(50);
    }
    return false;
}

// Runs a program to its end; the wall time in ms, or absent when it failed.
std::optional<qint64> timed(const QString &program, const QStringList &args, QByteArray *output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    p.start(program, args);
    if (!p.waitForStarted(10000) || !p.waitForFinished(-1))
        return std::nullopt;
    const qint64 ms = clock.elapsed();
    const QByteArray out = p.readAll();
    if (output)
        *output = out;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::printf("  %s failed: %s\n", qPrintable(program), out.trimmed().constData());
        return std::nullopt;
    }
    return ms;
}

double seconds(qint64 ms)
{
    return double(ms) / 1000.0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    const bool keep = app.arguments().contains(QStringLiteral("--keep"));
    // nginx lets each connection have one second's worth at once, so the
    // files are several seconds' worth.
    const Sizes sizes = quick ? Sizes{16 * MiB, 4 * MiB, 64 * MiB, 96 * MiB, 1 * MiB, 10}
                              : Sizes{64 * MiB, 2 * MiB, 1024 * MiB, 128 * MiB, 1 * MiB, 25};

    QString nginx = QStandardPaths::findExecutable(QStringLiteral("nginx"));
    if (nginx.isEmpty())
        nginx = QStandardPaths::findExecutable(QStringLiteral("nginx"), {QStringLiteral("/usr/sbin")});
    const QString aria2c = QStandardPaths::findExecutable(QStringLiteral("aria2c"));
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    const qsizetype engineAt = app.arguments().indexOf(QStringLiteral("--engine"));
    const QString fetch = engineAt > 0 && engineAt + 1 < app.arguments().size() ? app.arguments()[engineAt + 1]
                                                                                : QStringLiteral(VELMORA_FETCH_PATH);
    if (nginx.isEmpty() || aria2c.isEmpty() || curl.isEmpty()) {
        std::printf("bench_downloads: skipped, needs nginx, aria2c and curl (scripts/setup installs them)\n");
        return 77;
    }

    QTemporaryDir work(QDir::temp().filePath(QStringLiteral("velmora-bench-XXXXXX")));
    work.setAutoRemove(!keep);
    const QDir root(work.path());
    for (const char *sub : {"www", "out", "nginx/tmp"})
        root.mkpath(QString::fromLatin1(sub));
    // nginx runs as an unprivileged user when the bench runs as root.
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        ::chmod(QFile::encodeName(work.path()).constData(), 0755);
        ::chmod(QFile::encodeName(root.filePath("www")).constData(), 0755);
        ::chmod(QFile::encodeName(root.filePath("nginx")).constData(), 0777);
        ::chmod(QFile::encodeName(root.filePath("nginx/tmp")).constData(), 0777);
    }

    std::printf("bench_downloads%s: generating files\n", quick ? " (quick)" : "");
    writeFile(root.filePath("www/throttled.mkv"), sizes.throttled, 1);
    writeFile(root.filePath("www/large.mkv"), sizes.large, 2);
    writeFile(root.filePath("www/quarter.mkv"), sizes.large / 4, 3);
    writeFile(root.filePath("www/killed.mkv"), sizes.killed, 4);

    const quint16 port = freePort();
    const QString n = root.filePath("nginx");
    const QString temp = root.filePath("nginx/tmp");
    QFile conf(root.filePath("nginx/nginx.conf"));
    conf.open(QIODevice::WriteOnly);
    conf.write(QStringLiteral(
                   "daemon off;\nworker_processes 2;\npid %1/nginx.pid;\nerror_log %1/error.log warn;\n"
                   "events { worker_connections 256; }\n"
                   "http {\n  access_log off;\n  log_format sent '$body_bytes_sent';\n  sendfile on;\n"
                   "  default_type application/octet-stream;\n"
                   "  client_body_temp_path %2/body;\n  proxy_temp_path %2/proxy;\n  fastcgi_temp_path %2/fastcgi;\n"
                   "  uwsgi_temp_path %2/uwsgi;\n  scgi_temp_path %2/scgi;\n"
                   "  server {\n    listen 127.0.0.1:%3;\n    root %4;\n"
                   "    location /slow/ { alias %4/; limit_rate %5; }\n"
                   "    location /kill/ { alias %4/; limit_rate %6; access_log %1/kill.log sent; }\n  }\n}\n")
                   .arg(n, temp)
                   .arg(port)
                   .arg(root.filePath("www"))
                   .arg(sizes.rate)
                   .arg(sizes.killRate)
                   .toUtf8());
    conf.close();

    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList nginxArgs{QStringLiteral("-p"), n,
                          QStringLiteral("-e"), n + QStringLiteral("/error.log"),
                          QStringLiteral("-c"), conf.fileName()};
    if (asRoot)
        server.start(QStringLiteral("setpriv"),
                     QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                 QStringLiteral("--clear-groups"), nginx}
                         + nginxArgs);
    else
        server.start(nginx, nginxArgs);
    if (!server.waitForStarted(5000) || !waitForPort(port, 5000)) {
        std::printf("bench_downloads: nginx did not start\n");
        QFile log(n + QStringLiteral("/error.log"));
        if (log.open(QIODevice::ReadOnly))
            std::printf("%s\n", log.readAll().constData());
        return 1;
    }
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    const QString out = root.filePath("out");
    // Before every contender, untimed: the last one's file gone and what
    // the system still had to write of it on the disk, so that nobody pays
    // for the writing that curl leaves behind.
    auto fresh = [&] {
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        ::sync();
    };
    auto fetchArgs = [&](const QString &url, int connections) {
        return QStringList{QStringLiteral("--connections"),
                           QString::number(connections),
                           QStringLiteral("--support"),
                           root.filePath("support"),
                           url,
                           out};
    };
    auto runFetch = [&](const QString &url, int connections, QByteArray *output = nullptr) {
        QDir(root.filePath("support")).removeRecursively();
        return timed(fetch, fetchArgs(url, connections), output);
    };

    // aria2c with 4 connections (of at least 1 MiB each), without preallocation.
    auto runAria = [&](const QString &url, const QString &name) {
        return timed(aria2c,
                     {QStringLiteral("-x4"), QStringLiteral("-s4"), QStringLiteral("-k1M"),
                      QStringLiteral("--file-allocation=none"), QStringLiteral("-q"),
                      QStringLiteral("--allow-overwrite=true"), QStringLiteral("--auto-file-renaming=false"),
                      QStringLiteral("-d"), out, QStringLiteral("-o"), name, url});
    };

    // Each race runs `rounds` times, its contenders in an order turned every
    // round, so that a change of the shared machine's load weighs on all of
    // them alike; the medians are compared.
    const int rounds = quick ? 1 : 3;
    auto median = [](std::vector<qint64> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? qint64(0) : v[v.size() / 2];
    };
    auto load = [] {
        double l = 0;
        return getloadavg(&l, 1) == 1 ? l : -1.0;
    };

    // 1. Each connection limited to the same rate.
    std::printf("1. %lld MiB, every connection limited to %lld MiB/s, %d round(s), load %.1f\n", sizes.throttled / MiB,
                sizes.rate / MiB, rounds, load());
    const QByteArray throttledSum = sha256Of(root.filePath("www/throttled.mkv"));
    const QString slow = base + QStringLiteral("/slow/throttled.mkv");
    std::vector<qint64> ours, aria, single;
    for (int round = 0; round < rounds; ++round) {
        for (int k = 0; k < 3; ++k) {
            fresh();
            switch ((k + round) % 3) {
            case 0: {
                const auto t = runFetch(slow, 4);
                check(t && sha256Of(QDir(out).filePath("throttled.mkv")) == throttledSum,
                      "velmora-fetch, 4 connections");
                if (t)
                    ours.push_back(*t);
                break;
            }
            case 1: {
                const auto t = runAria(slow, QStringLiteral("throttled.mkv"));
                check(t && sha256Of(QDir(out).filePath("throttled.mkv")) == throttledSum, "aria2c -x4 -s4");
                if (t)
                    aria.push_back(*t);
                break;
            }
            default: {
                const auto t = timed(
                    curl, {QStringLiteral("-s"), QStringLiteral("-o"), QDir(out).filePath("throttled.mkv"), slow});
                check(t && sha256Of(QDir(out).filePath("throttled.mkv")) == throttledSum, "curl");
                if (t)
                    single.push_back(*t);
                break;
            }
            }
        }
    }
    if (!ours.empty() && !aria.empty() && !single.empty()) {
        const qint64 o = median(ours), a = median(aria), c = median(single);
        std::printf("  velmora %.2f s, aria2c %.2f s, curl %.2f s (medians)\n", seconds(o), seconds(a), seconds(c));
        std::printf("  ratio aria2c/velmora %.2f (>= 1: at least as fast), curl/velmora %.2f (about 4 expected)\n",
                    double(a) / double(o), double(c) / double(o));
    }

    // 2. Unthrottled, to the same disk, and memory against the file's size.
    std::printf("2. %lld MiB unthrottled, %d round(s), load %.1f\n", sizes.large / MiB, rounds, load());
    const QByteArray largeSum = sha256Of(root.filePath("www/large.mkv"));
    std::vector<qint64> oursLarge, curlLarge, curlSynced, ariaLarge;
    qint64 largeRss = 0;
    for (int round = 0; round < rounds; ++round) {
        for (int k = 0; k < 4; ++k) {
            fresh();
            switch ((k + round) % 4) {
            case 0: {
                QByteArray report;
                const auto t = runFetch(base + QStringLiteral("/large.mkv"), 4, &report);
                check(t && sha256Of(QDir(out).filePath("large.mkv")) == largeSum, "velmora-fetch");
                if (t)
                    oursLarge.push_back(*t);
                largeRss = std::max(largeRss, report.trimmed().split(' ').last().toLongLong());
                break;
            }
            case 1: {
                const auto t = timed(curl,
                                     {QStringLiteral("-s"), QStringLiteral("-o"), QDir(out).filePath("large.mkv"),
                                      base + QStringLiteral("/large.mkv")});
                check(t && sha256Of(QDir(out).filePath("large.mkv")) == largeSum, "curl");
                if (t)
                    curlLarge.push_back(*t);
                break;
            }
            case 2: {
                const auto t = runAria(base + QStringLiteral("/large.mkv"), QStringLiteral("large.mkv"));
                check(t && sha256Of(QDir(out).filePath("large.mkv")) == largeSum, "aria2c -x4 -s4");
                if (t)
                    ariaLarge.push_back(*t);
                break;
            }
            default: {
                // The same with the file made durable, as the engine does
                // before it calls a download finished.
                const auto t =
                    timed(QStringLiteral("sh"),
                          {QStringLiteral("-c"), QStringLiteral("\"$0\" -s -o \"$1\" \"$2\" && sync -d \"$1\""), curl,
                           QDir(out).filePath("large.mkv"), base + QStringLiteral("/large.mkv")});
                check(t && sha256Of(QDir(out).filePath("large.mkv")) == largeSum, "curl, then sync -d");
                if (t)
                    curlSynced.push_back(*t);
                break;
            }
            }
        }
    }
    fresh();
    QByteArray report;
    const auto oursQuarter = runFetch(base + QStringLiteral("/quarter.mkv"), 4, &report);
    check(oursQuarter && sha256Of(QDir(out).filePath("quarter.mkv")) == sha256Of(root.filePath("www/quarter.mkv")),
          "velmora-fetch, a quarter of the size");
    const qint64 quarterRss = report.trimmed().split(' ').last().toLongLong();
    if (!oursLarge.empty() && !curlLarge.empty() && !curlSynced.empty() && !ariaLarge.empty()) {
        const qint64 o = median(oursLarge), c = median(curlLarge), cs = median(curlSynced), a = median(ariaLarge);
        const auto rate = [&](qint64 ms) { return double(sizes.large) / MiB / seconds(ms); };
        std::printf(
            "  velmora %.0f MiB/s (the file synced to disk), curl %.0f MiB/s, aria2c %.0f MiB/s, curl with sync "
            "%.0f MiB/s (medians)\n",
            rate(o), rate(c), rate(a), rate(cs));
        std::printf("  ratio velmora/curl %.2f (>= 1: at least as fast), velmora/aria2c %.2f, velmora/(curl with "
                    "sync) %.2f\n",
                    double(c) / double(o), double(a) / double(o), double(cs) / double(o));
        std::printf("  peak memory %lld MiB for %lld MiB (the most of the rounds), %lld MiB for %lld MiB: ratio %.2f "
                    "(about 1: it does not grow with the file)\n",
                    largeRss / 1024, sizes.large / MiB, quarterRss / 1024, sizes.large / 4 / MiB,
                    quarterRss > 0 ? double(largeRss) / double(quarterRss) : 0.0);
    }
    fresh();

    // 3. Killed at random moments, started again until done.
    std::printf("3. %lld MiB killed with SIGKILL at random moments and started again\n", sizes.killed / MiB);
    const QByteArray killedSum = sha256Of(root.filePath("www/killed.mkv"));
    const QString killedUrl = base + QStringLiteral("/kill/killed.mkv");
    QDir(root.filePath("support")).removeRecursively();
    // How much of the file the saved list says is on disk.
    auto savedPercent = [&]() -> int {
        QFile list(QDir(root.filePath("support")).filePath("downloads.json"));
        if (!list.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray text = list.readAll();
        qint64 done = 0;
        for (qsizetype at = text.indexOf("\"done\":"); at >= 0; at = text.indexOf("\"done\":", at + 1)) {
            qsizetype end = at + 7;
            while (end < text.size() && text[end] >= '0' && text[end] <= '9')
                ++end;
            done += text.mid(at + 7, end - at - 7).toLongLong();
        }
        return int(done * 100 / sizes.killed);
    };
    QStringList saved;
    int kills = 0;
    int runs = 0;
    bool finished = false;
    QByteArray last;
    while (!finished && runs < sizes.kills * 10) {
        ++runs;
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        // Progress is saved often, so that kills land while it is written.
        p.start(fetch,
                fetchArgs(killedUrl, 4) << QStringLiteral("--tick") << QStringLiteral("50")
                                        << QStringLiteral("--save-every") << QStringLiteral("100"));
        p.waitForStarted(10000);
        if (kills < sizes.kills) {
            const int wait = 60 + int(QRandomGenerator::global()->bounded(400));
            if (!p.waitForFinished(wait)) {
                ::kill(pid_t(p.processId()), SIGKILL);
                p.waitForFinished(-1);
                ++kills;
                saved << QString::number(savedPercent());
                continue;
            }
        } else {
            p.waitForFinished(-1);
        }
        last = p.readAll();
        finished = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (!finished)
            std::printf("  run %d: %s\n", runs, last.trimmed().constData());
    }
    check(finished && kills >= sizes.kills && sha256Of(QDir(out).filePath("killed.mkv")) == killedSum,
          QStringLiteral("%1 kills, %2 runs, the finished file's SHA-256 equals the source's").arg(kills).arg(runs));
    std::printf("  saved progress at each kill (each run continues from it): %s %%\n", qPrintable(saved.join(u' ')));
    server.terminate();
    if (!server.waitForFinished(5000))
        server.kill();
    std::printf("bench_downloads: %s\n", failedAny ? "a result was WRONG" : "every result right");
    return failedAny ? 1 : 0;
}
