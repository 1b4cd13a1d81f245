#include "app/startup.h"

#include "app/appboot.h"
#include "app/firstframe.h"

#include "core/base/errors.h"
#include "core/base/hooks.h"
#include "core/base/tasks.h"
#include "core/links/mediaactions.h"
#include "core/net/imagecache.h"
#include "core/net/systemproxy.h"
#include "core/net/trustedroots.h"
#include "core/store/storage.h"
#include "core/system/presence.h"
#include "core/update/updatehooks.h"
#include "downloads/downloadmanager.h"
#include "downloads/downloadsettingsstate.h"
#include "downloads/downloadspagestate.h"
#include "player/mpvbackend.h"
#include "player/playercontroller.h"
#include "ui/updateprompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QQuickWindow>

namespace velmora::startup {

void installHttpClientFactory()
{
    SystemProxyOverrides::install();
}

void trustBundledRoots()
{
    // On the thread pool: every request waits for it before it is sent. Its
    // own failure is logged by the roots themselves.
    startTrustingBundledRoots();
}

void initImageCache(const QString &folder)
{
    velmora::waitFor(ImageDiskCache::init(folder));
}

QString defaultDownloadFolder(const QString &downloads, const QString &support)
{
    return QDir(downloads.isEmpty() ? support : downloads).filePath(QStringLiteral("Velmora"));
}

QCoro::Task<> initDownloadManager(QString support, QString downloadFolder)
{
    auto starting = DownloadManager::instance()->init(std::move(support), std::move(downloadFolder));
    co_await std::move(starting);
}

void fillAddDownloadsHook()
{
    MediaActions::onAddDownloads = [](QList<AddDownload> requests) -> QCoro::Task<> {
        // In order, each add finished before the next; a failure reaches the caller.
        for (const AddDownload &request : requests) {
            auto adding = DownloadManager::instance()->add(request);
            co_await std::move(adding);
        }
    };
}

void fillExpiredDownloadHook()
{
    // A download whose link expired fetches its title again with the
    // session's routes.
    DownloadManager::instance()->onExpired = [](std::shared_ptr<DownloadItem> item) -> QCoro::Task<> {
        Session *session = AppBoot::instance()->session();
        const RouteMap routes = session ? session->settings().appRouts : RouteMap();
        auto refreshing = refreshExpiredDownload(routes, std::move(item));
        co_await std::move(refreshing);
    };
}

void fillSettingsHooks()
{
    downloadSettingsBuilder = [](QObject *context) { return makeDownloadSettingsPanel(context); };
    onShowUpdate = [](QObject *context) {
        Session *session = AppBoot::instance()->session();
        if (!session)
            return;
        const UpdateDialogRequest request = updateDialogRequest(session->settings());
        showUpdateDialog(context, request.feed, request.sitePage, request.required);
    };
    onInstallUpdate = [](QString path) { return installUpdate(std::move(path)); };
}

void initMediaLibrary()
{
    // libmpv draws into the player view through its render API. It is
    // loaded and started by the warm-up (preparePlayer) or, before that, by
    // the first play.
    PlayerBackendWarmUp warmUp;
    PlayerBackendFactory factory = MpvBackend::factory(MpvOutputs{}, &warmUp);
    PlayerController::setDefaultBackendFactory(std::move(factory), std::move(warmUp));
}

void preparePlayer(QQuickWindow *window)
{
    // After the shell's first frame, never before it: loading libmpv and its
    // libraries would delay it. A play asked for before this is done waits
    // for it.
    afterShellFrame(window, [] { spawn(PlayerController::instance()->prepare()); });
}

void createPlayerController()
{
    // The pages that watch the player (the reels feed) see it through MediaActions.
    PlayerController *controller = PlayerController::instance();
    QObject::connect(controller, &PlayerController::changed, controller,
                     [controller] { MediaActions::notePlayerState(controller->active()); });
}

void fillPlayHooks()
{
    MediaActions::onPlay = [](PlayRequest request) { return PlayerController::instance()->play(std::move(request)); };
    MediaActions::onPlayTrailer = [](QString url, QString title) {
        return PlayerController::instance()->play(trailerRequest(url, title));
    };
}

UpdateDialogRequest updateDialogRequest(const AppSettings &settings)
{
    UpdateDialogRequest request;
    request.feed = updateEndpoint(settings.appRouts);
    if (const auto offer = optionalUpdate(settings))
        request.sitePage = offer->url;
    else
        request.sitePage = settings.optionalUpdateUrl;
    return request;
}

QCoro::Task<> closePlayer()
{
    auto closing = PlayerController::instance()->close();
    co_await std::move(closing);
}

QCoro::Task<> shutdownDownloads()
{
    auto stopping = DownloadManager::instance()->shutdown();
    co_await std::move(stopping);
}

QCoro::Task<> installUpdate(QString installerPath)
{
    startInstaller(installerPath);
    auto closing = CloseHandler::instance().onWindowClose();
    co_await std::move(closing);
}

namespace {
QCoro::Task<> done()
{
    co_return;
}
} // namespace

std::vector<CloseHandler::Step> shutdownSteps(QQuickWindow *window)
{
    QPointer<QQuickWindow> w(window);
    return {
        {QStringLiteral("hide window"),
         [w] {
             if (w)
                 w->hide();
             return done();
         }},
        {QStringLiteral("close player"), [] { return closePlayer(); }},
        {QStringLiteral("shut downloads down"), [] { return shutdownDownloads(); }},
        {QStringLiteral("report closed"), [] { return reportClosed(); }},
        {QStringLiteral("write store"),
         []() -> QCoro::Task<> {
             if (storage) {
                 auto flushing = storage->flush();
                 co_await std::move(flushing);
             }
         }},
        {QStringLiteral("destroy window"),
         [w] {
             if (w)
                 w->deleteLater();
             QCoreApplication::exit(0);
             return done();
         }},
    };
}

} // namespace velmora::startup
