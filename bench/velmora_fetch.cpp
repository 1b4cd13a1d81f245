// velmora-fetch: the download engine without a window, on one URL and a
// folder. Started again with the same support folder after being stopped
// (even killed), it continues from the bytes already on disk.
//
//   velmora-fetch [--connections N] [--support DIR] [--id ID] [--save-every MS] [--tick MS]
//                 [--die-after-part-created] [--die-after-rename] URL FOLDER
//
// --die-after-part-created ends the process at once, as a kill would, right
// after a new part file is made (the kill tests' narrowest window);
// --die-after-rename right after the finished file took its name, before
// the list says "completed".
//
// Prints "done <path> <bytes> <ms> <peak-rss-kib>" and exits 0, or prints
// "failed <message>" and exits 1.

#include "downloads/downloadjob.h"
#include "downloads/downloadmanager.h"

#include "core/base/applog.h"
#include "core/base/tasks.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QUrl>

#include <csignal>
#include <cstdio>
#include <cstdlib>

using namespace velmora;

namespace {

// The most resident memory the process has used, in KiB (0 where unknown).
qint64 peakRssKib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-fetch"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Downloads one URL into a folder with the client's engine."));
    parser.addHelpOption();
    QCommandLineOption connections(QStringLiteral("connections"), QStringLiteral("Connections per file (1..16)."),
                                   QStringLiteral("n"), QStringLiteral("4"));
    QCommandLineOption support(QStringLiteral("support"), QStringLiteral("Where the download list is kept."),
                               QStringLiteral("dir"));
    QCommandLineOption id(QStringLiteral("id"), QStringLiteral("The download's id."), QStringLiteral("id"),
                          QStringLiteral("fetch"));
    QCommandLineOption saveEvery(QStringLiteral("save-every"),
                                 QStringLiteral("Milliseconds between saves of the progress (5000)."),
                                 QStringLiteral("ms"));
    QCommandLineOption tick(QStringLiteral("tick"), QStringLiteral("Milliseconds between progress ticks (500)."),
                            QStringLiteral("ms"));
    QCommandLineOption dieAfterPart(QStringLiteral("die-after-part-created"),
                                    QStringLiteral("End at once, as killed, once a new part file is made."));
    QCommandLineOption dieAfterRename(QStringLiteral("die-after-rename"),
                                      QStringLiteral("End at once, as killed, once the finished file has its name."));
    parser.addOptions({connections, support, id, saveEvery, tick, dieAfterPart, dieAfterRename});
    parser.addPositionalArgument(QStringLiteral("url"), QStringLiteral("http or https address"));
    parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("where the file goes"));
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    if (args.size() != 2)
        parser.showHelp(2);
    if (parser.isSet(saveEvery))
        DownloadTiming::saveEvery = std::chrono::milliseconds(parser.value(saveEvery).toInt());
    if (parser.isSet(tick))
        DownloadTiming::tick = std::chrono::milliseconds(parser.value(tick).toInt());

    const auto die = [] {
        std::fflush(stdout);
#ifdef SIGKILL
        std::raise(SIGKILL);
#endif
        std::_Exit(137);
    };
    if (parser.isSet(dieAfterPart))
        DownloadJob::afterPartCreated = die;
    if (parser.isSet(dieAfterRename))
        DownloadJob::afterRename = die;

    const QString folder = QDir(args[1]).absolutePath();
    const QString supportFolder = parser.isSet(support) ? QDir(parser.value(support)).absolutePath()
                                                        : QDir(folder).filePath(QStringLiteral(".velmora-fetch"));
    AppLog::init(supportFolder);

    DownloadManager manager(nullptr);
    QElapsedTimer clock;
    clock.start();
    try {
        velmora::waitFor(manager.init(supportFolder, folder));
        velmora::waitFor(manager.setSettings(DownloadSettings{folder, 1, parser.value(connections).toInt(), false}));
        const QString key = parser.value(id);
        const auto existing = manager.item(key);
        if (!existing || existing->status == DownloadStatus::Paused || existing->status == DownloadStatus::Failed) {
            AddDownload request;
            request.id = key;
            request.url = args[0];
            const QString last = QUrl(args[0]).fileName();
            request.fileName = last.contains(u'.') ? last.section(u'.', 0, -2) : last;
            request.title = request.fileName;
            velmora::waitFor(manager.add(request));
        }
        const auto item = manager.item(key);
        auto ended = [&] {
            return item->status == DownloadStatus::Completed || item->status == DownloadStatus::Failed;
        };
        if (!ended()) {
            QObject::connect(&manager, &DownloadManager::changed, &app, [&] {
                if (ended())
                    app.quit();
            });
            app.exec();
        }
        velmora::waitFor(manager.shutdown());
        if (item->status == DownloadStatus::Failed) {
            std::printf("failed %s\n", qPrintable(item->error.value_or(QStringLiteral("?"))));
            return 1;
        }
        std::printf("done %s %lld %lld %lld\n", qPrintable(item->filePath), item->total, clock.elapsed(), peakRssKib());
        return 0;
    } catch (const std::exception &e) {
        std::printf("failed %s\n", e.what());
        return 1;
    }
}
