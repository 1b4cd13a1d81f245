// The demo content service: the fake service with a small sample catalogue,
// on loopback, so the client runs here without an outside service.

#include "downloadfiles.h"
#include "routes.h"

#include <velmora/settings.h>

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

using namespace velmora;

// Runs from option parsing through route setup to the event loop. The exit code is 2 for an option
// value that was refused, 1 when the port cannot be opened, and otherwise whatever the event loop
// returns.
int main(int argc, char *argv[])
{
    // Posters are drawn with QPainter, which needs a GUI application, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is loaded while this object is constructed, so the variable has to be
    // set before it. A value already in the environment wins.
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Velmora demo content service"));
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Loopback port to listen on."),
                                  QStringLiteral("port"), QString::number(settings::demoPort));
    parser.addOption(portOption);
    QCommandLineOption verboseOption(QStringLiteral("verbose"), QStringLiteral("Print every request."));
    parser.addOption(verboseOption);
    QCommandLineOption updateOption(QStringLiteral("update"),
                                    QStringLiteral("Offer an update: \"optional\" (the title bar's pill) or "
                                                   "\"required\" (the boot is blocked). Off by default."),
                                    QStringLiteral("mode"));
    parser.addOption(updateOption);
    QCommandLineOption answerOption(QStringLiteral("update-answer"),
                                    QStringLiteral("What the update feed and download answer: \"offer\" (default), "
                                                   "\"none\" (204), \"error\" (500), \"slow\" (after 12 s), "
                                                   "\"bad-signature\" or \"no-length\"."),
                                    QStringLiteral("answer"), QStringLiteral("offer"));
    parser.addOption(answerOption);
    QCommandLineOption mediaOption(QStringLiteral("media"), QStringLiteral("Folder of the clips the titles play."),
                                   QStringLiteral("folder"), QStringLiteral(VELMORA_DEMO_MEDIA));
    parser.addOption(mediaOption);
    QCommandLineOption blocksOption(QStringLiteral("home-blocks"),
                                    QStringLiteral("How many blocks the home page shows (shelves mostly): a long "
                                                   "home page. The demo's nine by default."),
                                    QStringLiteral("count"), QStringLiteral("0"));
    parser.addOption(blocksOption);
    // Ends the process itself for --help and for an unknown option, so every option has to be
    // added before this call.
    parser.process(app);

    demo::UpdateDemo update;
    // The mode has no default, so it is only handed over when the option was given; an unset
    // option leaves the update demo as constructed.
    if (parser.isSet(updateOption) && !update.setMode(parser.value(updateOption))) {
        std::fprintf(stderr, "velmora-demo-service: --update is \"optional\" or \"required\"\n");
        return 2;
    }
    // Unlike the mode, this is set on every run, because the option's default "offer" goes through
    // the same check as a typed value.
    if (!update.setAnswer(parser.value(answerOption))) {
        std::fprintf(stderr, "velmora-demo-service: unknown --update-answer %s\n",
                     qPrintable(parser.value(answerOption)));
        return 2;
    }

    // Declared after the update demo, so it is destroyed before it; locals go in reverse order.
    testing::FakeService service;
    service.setSigningKey(QByteArray(settings::signingKey));
    // Poster requests are plain image requests, not calls of the interface.
    service.setCheckClientHeaders(false);
    if (!service.listen(quint16(parser.value(portOption).toUInt()))) {
        std::fprintf(stderr, "velmora-demo-service: cannot listen on 127.0.0.1:%s\n",
                     qPrintable(parser.value(portOption)));
        return 1;
    }
    // Connected before the event loop starts, so the first request is printed too.
    if (parser.isSet(verboseOption)) {
        QObject::connect(&service, &testing::FakeService::requestReceived, [](const QString &path) {
            std::fprintf(stderr, "velmora-demo-service: %s\n", qPrintable(path));
        });
    }
    // Read only after listening succeeded; the routes build their absolute addresses from it.
    const QString base = service.url();
    const QString media = parser.value(mediaOption);
    // Looks for the first clip only and merely warns: the service still starts and answers without
    // the clips.
    if (!QFileInfo::exists(QDir(media).filePath(demo::mediaFiles.first())))
        std::fprintf(stderr, "velmora-demo-service: no clips in %s (the build makes them with ffmpeg)\n",
                     qPrintable(media));
    // The block count is 0 unless the option is given, which stands for the default home page.
    demo::installRoutes(service, base, update, media, parser.value(blocksOption).toInt());
    testing::FileServer files;
    demo::installDownloadFiles(service, files, media);
    std::fprintf(stderr, "velmora-demo-service: listening on %s\n", qPrintable(base));

    // Report what the checks found, and keep the records from growing.
    QTimer housekeeping;
    // Runs on the event loop between requests, every 2000 ms. Problems are printed before the
    // records are cleared, so a pending one is not dropped unseen.
    QObject::connect(&housekeeping, &QTimer::timeout, [&service] {
        for (const QString &problem : service.problems())
            std::fprintf(stderr, "velmora-demo-service: %s\n", qPrintable(problem));
        service.clearRecords();
    });
    housekeeping.start(2000);
    return app.exec();
}
