#include "app/appboot.h"
#include "app/closehandler.h"
#include "app/firstframe.h"
#include "app/singleinstance.h"
#include "app/startfailure.h"
#include "app/startoptions.h"
#include "app/startup.h"
#include "app/startupmarks.h"
#include "app/windowrules.h"
#include "core/base/appinfo.h"
#include "core/base/applog.h"
#include "core/base/errors.h"
#include "core/base/tasks.h"
#include "core/net/imagecache.h"
#include "core/store/storage.h"
#include "core/system/native.h"
#include "platform/nativechannel.h"
#include "shell/framehittest.h"
#include "state/prefs.h"
#include "ui/fonts.h"
#include "ui/theme.h"

#include <velmora/settings.h>

#include <QCoroTask>
#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickStyle>
#include <QQuickView>
#include <QQuickWindow>
#include <QStandardPaths>

#include <clocale>

Q_IMPORT_QML_PLUGIN(Velmora_CorePlugin)
Q_IMPORT_QML_PLUGIN(Velmora_AppPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_StatePlugin)
Q_IMPORT_QML_PLUGIN(Velmora_UiPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_PagesPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_DownloadsPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_PlayerPlugin)

using namespace velmora;

namespace {
// The size the window is made with, before the minimum-size rule applies.
constexpr QSize initialWindowSize{1280, 760};
// The window whose taskbar button shows progress and owns the folder picker.
QPointer<QWindow> mainWindow;
} // namespace

int main(int argc, char *argv[])
{
    startup::mark("main");
    // 1. The toolkit.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    // libmpv refuses to start under a locale whose numbers are not C's.
    std::setlocale(LC_NUMERIC, "C");
    QGuiApplication::setApplicationName(QStringLiteral("Velmora"));
    QGuiApplication::setApplicationVersion(QString::fromLatin1(settings::appVersion));
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    // One client per user: a later start hands its request to the first and ends.
    const std::unique_ptr<startup::SingleInstance> instance = startup::SingleInstance::claim(
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), startup::laterStartRequest());
    if (!instance)
        return 0;
    // The runner's side of the native channel.
    Native::setChannel(platform::makeNativeChannel(
        [] { return mainWindow ? reinterpret_cast<void *>(mainWindow->winId()) : nullptr; }));

    // 2. Every HTTP client made from here on uses the proxy choice.
    startup::installHttpClientFactory();
    // 3.
    appVersion = QGuiApplication::applicationVersion();
    // 4.-12. A failure of any of these ends start-up before the window;
    // the user is shown what went wrong.
    try {
        // 4., 5.
        const QString support = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        AppLog::init(support);
        // 6. On the thread pool; every request waits until the roots are in force.
        startup::trustBundledRoots();
        // 7.
        storage = velmora::waitFor(Storage::open(support, &app));
        // 8.
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        startup::initImageCache(QDir(cache).filePath(QStringLiteral("images")));
        // 9.
        const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        spawn(startup::initDownloadManager(support, startup::defaultDownloadFolder(downloads, support)));
        // 10. onAddDownloads, then downloadSettingsBuilder, onShowUpdate, onInstallUpdate.
        startup::fillAddDownloadsHook();
        startup::fillSettingsHooks();
        startup::fillExpiredDownloadHook();
        // 11., 12.
        startup::initMediaLibrary();
        startup::createPlayerController();
        startup::fillPlayHooks();
    } catch (...) {
        return startup::showStartFailure(describe(std::current_exception()));
    }

    const startup::StartOptions options = startup::startOptions();

    // 13. The window, made hidden; its engine serves the root view later.
    auto *window = new QQuickView();
    mainWindow = window;
    window->engine()->addImportPath(QStringLiteral("qrc:/"));
    window->setResizeMode(QQuickView::SizeRootObjectToView);
    window->resize(options.size.value_or(initialWindowSize));
    // 14.-16.
    prepareWindow(window, storedTheme());
    installFrameHitTest(window);
    startup::watchFrames(window);
    startup::preparePlayer(window);
    // 17. Visible in its background colour before the root view's first frame.
    showWindow(window);
    // 18., 19. From now on a close request only starts the shutdown.
    CloseHandler::instance().setSteps(startup::shutdownSteps(window));
    CloseHandler::instance().watch(window);
    startup::serveLaterStarts(instance.get(), window, options);

    // The boot against the service starts at once: its requests go out while
    // the window draws its first frame and the root view is made.
    startup::applyServicePort(options);
    AppBoot::instance()->start();

    // 20. The root view, once the window's first frame (in its background
    // colour) is on the screen.
    startup::afterFirstFrame(window, [window, options] {
        // The fonts and the stored theme, in force before the root view's first frame.
        registerFonts();
        Theme::instance()->apply(Prefs::instance()->theme() == AppTheme::Dark);
        window->setSource(QUrl(QStringLiteral("qrc:/Velmora/App/VelmoraApp.qml")));
        if (window->status() == QQuickView::Error) {
            AppLog::write(QStringLiteral("root view not loaded"));
            // Not deleted at once: this runs in an event of the window.
            window->deleteLater();
            QCoreApplication::exit(1);
            return;
        }
        startup::mark("root-loaded");
        startup::applyStartOptions(window, options);
    });
    const int code = app.exec();
    // The window's deferred deletion (the close handler's last step) runs
    // while the application still exists: its views must not be torn down
    // after the toolkit (a text laid out then has no font database).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return code;
}
