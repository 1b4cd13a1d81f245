// The downloads page and its stored list at the sizes a user reaches, each
// size in a process of its own (Xvfb, or the offscreen platform), its frames
// made on the UI thread:
//
// - the worst block of the UI thread from the moment "downloads.json" is
//   read and the page is opened until the page has settled with every item
//   loaded, and while the list takes 20 progress ticks and a save (measured
//   as the other page benches do, bench/pagebench.h);
// - how long after opening the first frame came, and the first frame with
//   the list's first row in it;
// - the resident memory once the page has settled.
//
//   bench_downloadspage [--quick] [--sizes 10,1000,10000,100000]
//
// Prints one line per size and the growth against the list of 10 items;
// exits 2 when something could not be measured. No time is judged: the
// figures are for reading (a Release build gives the ones worth comparing).
// --quick measures 10 and 1,000 items, to check that everything runs.

#include "downloads/downloadlistmodel.h"
#include "downloads/downloadmanager.h"

#include "core/base/applog.h"
#include "core/base/tasks.h"
#include "ui/fonts.h"
#include "ui/theme.h"

#include "pagebench.h"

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
#include <QTimer>

#include <algorithm>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(Velmora_CorePlugin)
Q_IMPORT_QML_PLUGIN(Velmora_StatePlugin)
Q_IMPORT_QML_PLUGIN(Velmora_UiPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_DownloadsPlugin)

using namespace velmora;
using velmora::bench::argValue;
using velmora::bench::residentKiB;

namespace {

using velmora::bench::BlockProbe;
using velmora::bench::monotonicMs;
using velmora::bench::pause;

// A stored list of n items, newest first, in the statuses a long history has:
// mostly finished, some paused or failed, none running (no network here).
QByteArray listOf(int n, const QString &folder)
{
    QByteArray out = "{\"items\":[";
    for (int i = 0; i < n; ++i) {
        const char *status = i % 10 == 0 ? "paused" : i % 17 == 0 ? "failed" : "completed";
        const QByteArray id = "item-" + QByteArray::number(i);
        const QByteArray path = QDir(folder).filePath(QStringLiteral("Film %1 [1080p].mkv").arg(i)).toUtf8();
        if (i > 0)
            out += ',';
        out += "{\"id\":\"" + id + "\",\"url\":\"http://127.0.0.1:9/files/" + id
            + ".mkv\",\"subtitleUrl\":null,\"subtitlePath\":null,\"fileName\":\"Film " + QByteArray::number(i)
            + " [1080p].mkv\",\"filePath\":\"" + path + "\",\"title\":\"فیلم شماره " + QByteArray::number(i)
            + "\",\"label\":null,\"thumbnail\":null,\"postId\":" + QByteArray::number(100 + i)
            + ",\"meta\":{\"locator\":{\"group\":\"original\",\"quality\":\"1080p\"},\"positionKey\":\"" + id
            + "\"},\"total\":734003200,\"downloaded\":" + (status[0] == 'c' ? "734003200" : "367001600")
            + ",\"status\":\"" + status + "\",\"error\":" + (status[0] == 'f' ? "\"خطای سرور (500)\"" : "null")
            + ",\"resumable\":true,\"segments\":[{\"start\":0,\"end\":734003199,\"done\":"
            + (status[0] == 'c' ? "734003200" : "367001600") + "}],\"createdAt\":" + QByteArray::number(1700000000 - i)
            + "}";
    }
    out +=
        "],\"settings\":{\"folder\":\"" + folder.toUtf8() + "\",\"maxActive\":2,\"connections\":4,\"notify\":false}}";
    return out;
}

int child(const QStringList &args)
{
    const int n = argValue(args, "--items", "10").toInt();
    QTemporaryDir dir;
    const QString support = dir.filePath(QStringLiteral("support"));
    const QString folder = dir.filePath(QStringLiteral("files"));
    QDir().mkpath(support);
    AppLog::init(support);
    {
        QFile store(QDir(support).filePath(QStringLiteral("downloads.json")));
        if (!store.open(QIODevice::WriteOnly) || store.write(listOf(n, folder)) < 0)
            return 2;
    }
    registerFonts();
    Theme::instance()->apply(true);

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1280, 800);
    view.show();
    pause(300);
    velmora::bench::warmFonts(view);

    // From here on as at start-up: the list is read while the page opens.
    // Besides the worst block: when the first frame came, and when the
    // first one with the list's first row in it.
    BlockProbe probe;
    probe.start();
    const double opened = monotonicMs();
    double firstFrame = -1;
    double firstRows = -1;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
        const double now = monotonicMs();
        if (firstFrame < 0)
            firstFrame = now - opened;
        if (firstRows >= 0 || !view.rootObject())
            return;
        auto *list = view.rootObject()->findChild<QQuickItem *>(QStringLiteral("downloadsScroll"));
        QQuickItem *row = nullptr;
        if (list)
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, 0));
        if (row && row->isVisible())
            firstRows = now - opened;
    });
    DownloadManager *manager = DownloadManager::instance();
    spawn(manager->init(support, folder));
    // As the root view holds the page: mirrored, right to left.
    QFile root(dir.filePath(QStringLiteral("Root.qml")));
    if (!root.open(QIODevice::WriteOnly))
        return 2;
    root.write("import QtQuick\nimport Velmora.Downloads\n"
               "Item {\n    LayoutMirroring.enabled: true\n    LayoutMirroring.childrenInherit: true\n"
               "    DownloadsPage { anchors.fill: parent }\n}\n");
    root.close();
    view.setSource(QUrl::fromLocalFile(root.fileName()));
    if (view.status() != QQuickView::Ready || !view.rootObject())
        return 2;
    const bool full = velmora::bench::waitUntil(
        [&] {
            if (manager->isLoaded() && manager->model()->rowCount() == n && firstRows >= 0)
                return true;
            view.update();
            return false;
        },
        600000);
    if (!full)
        return 2;
    pause(500);
    const double openBlock = probe.stop();

    // Progress ticks and a save of the list, as while two downloads run.
    probe.start();
    const auto items = manager->items();
    for (int tick = 0; tick < 20; ++tick) {
        for (int k = 0; k < std::min<int>(2, int(items.size())); ++k)
            items[k]->downloaded += 1 << 20;
        manager->onProgress();
        pause(20);
    }
    velmora::waitFor(manager->save());
    pause(200);
    const double tickBlock = probe.stop();
    view.engine()->collectGarbage();
    pause(200);
    std::printf("items %d open %.1f ticks %.1f rss %lld frame %.1f rows %.1f\n", n, openBlock, tickBlock, residentKiB(),
                firstFrame, firstRows);
    velmora::waitFor(manager->shutdown());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const QStringList args = velmora::bench::argumentsOf(argc, argv);
    if (const auto status = velmora::bench::runIfChild(argc, argv, args, child))
        return *status;

    QCoreApplication app(argc, argv);
    const bool quick = args.contains("--quick");
    QStringList sizes = argValue(args, "--sizes", quick ? "10,1000" : "10,1000,10000").split(',');
    if (!sizes.contains("10"))
        sizes.prepend("10");

    struct Row
    {
        int items;
        double open;
        double ticks;
        double rssMiB;
        double firstFrame;
        double firstRows;
    };
    QList<Row> rows;
    for (const QString &size : sizes) {
        const auto run = velmora::bench::runChild({"--child", "--items", size}, 900000);
        if (!run || run->size() < 12)
            return 2;
        rows.append(Row{run->value(1).toInt(), run->value(3).toDouble(), run->value(5).toDouble(),
                        run->value(7).toDouble() / 1024, run->value(9).toDouble(), run->value(11).toDouble()});
    }
    const Row base = rows.first();
    std::printf("%8s %22s %24s %14s %16s %16s %16s\n", "items", "worst block, open (ms)", "worst block, ticks (ms)",
                "memory (MiB)", "growth vs 10", "first frame (ms)", "first row (ms)");
    for (const Row &r : rows) {
        std::printf("%8d %22.1f %24.1f %14.1f %+10.1f MiB x%.2f %16.1f %16.1f%s\n", r.items, r.open, r.ticks, r.rssMiB,
                    r.rssMiB - base.rssMiB, base.rssMiB > 0 ? r.rssMiB / base.rssMiB : 0.0, r.firstFrame, r.firstRows,
                    r.open < 100 ? "" : "  (goal: under 100 ms)");
    }
    for (const Row &r : rows) {
        if (r.items == 1000) {
            for (const Row &big : rows) {
                if (big.items == 10000)
                    std::printf("growth from 1,000 to 10,000 items: %+.1f MiB\n", big.rssMiB - r.rssMiB);
            }
        }
    }
    return 0;
}
