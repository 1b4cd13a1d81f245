// The gallery: the shared views on pages of their own, drawn from the demo
// content service, for screenshots.
//
//   velmora-gallery --service URL [--scene NAME] [--theme dark|light]
//                   [--size WxH] [--limit N] [--screenshot OUT.png]
//
// With --screenshot the window is grabbed once the scene has settled (its
// pictures are in) and the program ends.

#include "gallerylists.h"

#include "app/startoptions.h"
#include "core/base/tasks.h"
#include "core/boot/seams.h"
#include "core/net/imagecache.h"
#include "routes.h"
#include "ui/fonts.h"
#include "ui/theme.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>

Q_IMPORT_QML_PLUGIN(Velmora_CorePlugin)
Q_IMPORT_QML_PLUGIN(Velmora_UiPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_StatePlugin)
Q_IMPORT_QML_PLUGIN(Velmora_GalleryPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_Pages_TitlePlugin)

using namespace velmora;

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption serviceOption("service", "The demo service's address.", "url");
    QCommandLineOption sceneOption("scene", "shelf, grid, loading, empty, error, blank, comments or rating.", "name",
                                   "shelf");
    QCommandLineOption themeOption("theme", "dark or light.", "theme", "dark");
    QCommandLineOption sizeOption("size", "The window's size.", "WxH", "1280x800");
    QCommandLineOption limitOption("limit", "At most this many titles in the grid (0: all).", "n", "0");
    QCommandLineOption screenshotOption("screenshot", "Grab the window into this PNG file and end.", "file");
    parser.addOptions({serviceOption, sceneOption, themeOption, sizeOption, limitOption, screenshotOption});
    parser.process(app);

    gallery::GalleryLists::setService(parser.value(serviceOption));
    // The title's views ask the demo service's routes, as a guest.
    SessionLink link;
    const QString service = parser.value(serviceOption);
    link.route = [service](const QString &key) -> std::optional<QString> { return demo::routeUrl(service, key); };
    sessionLink = &link;
    QTemporaryDir cache;
    spawn(ImageDiskCache::init(QDir(cache.path()).filePath(QStringLiteral("images"))));

    registerFonts();
    Theme::instance()->apply(parser.value(themeOption) != QLatin1String("light"));

    const QStringList size = parser.value(sizeOption).split(QLatin1Char('x'));
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(size.value(0).toInt() > 0 ? size.value(0).toInt() : 1280,
                size.value(1).toInt() > 0 ? size.value(1).toInt() : 800);
    view.setInitialProperties({{QStringLiteral("scene"), parser.value(sceneOption)},
                               {QStringLiteral("limit"), parser.value(limitOption).toInt()}});
    view.setSource(QUrl(QStringLiteral("qrc:/Velmora/Gallery/Gallery.qml")));
    if (view.status() != QQuickView::Ready) {
        for (const QQmlError &e : view.errors())
            std::fprintf(stderr, "velmora-gallery: %s\n", qPrintable(e.toString()));
        return 1;
    }
    view.show();

    const QString screenshot = parser.value(screenshotOption);
    if (!screenshot.isEmpty()) {
        // The grab waits for the pictures: for none to be loading for ten
        // polls in a row (a second, which the pictures' fade-in is far
        // shorter than) and, in the scenes of posters, for the first ones to
        // have loaded, however long a busy machine takes for them (40 s at
        // most).
        const QString scene = parser.value(sceneOption);
        const bool posters = scene == QLatin1String("shelf") || scene == QLatin1String("grid");
        auto *poll = new QTimer(&view);
        poll->setInterval(100);
        auto quiet = std::make_shared<int>(0);
        auto polls = std::make_shared<int>(0);
        QObject::connect(poll, &QTimer::timeout, &view, [&view, screenshot, poll, quiet, polls, posters] {
            const bool settled = velmora::startup::picturesLoading(&view) == 0
                && (!posters || velmora::startup::picturesReady(&view) > 0);
            *quiet = settled ? *quiet + 1 : 0;
            if (*quiet < 10 && ++*polls < 400)
                return;
            poll->stop();
            if (!view.grabWindow().save(screenshot))
                std::fprintf(stderr, "velmora-gallery: cannot write %s\n", qPrintable(screenshot));
            QCoreApplication::quit();
        });
        poll->start();
    }
    return app.exec();
}
