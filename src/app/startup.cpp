#include "app/startup.h"

#include "core/errors.h"
#include "core/hooks.h"
#include "core/imagecache.h"
#include "core/presence.h"
#include "core/storage.h"
#include "core/systemproxy.h"
#include "core/tasks.h"
#include "core/trustedroots.h"
#include "core/updatehooks.h"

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
    // Its own failure is logged by the roots themselves.
    velmora::waitFor(velmora::trustBundledRoots());
}

void initImageCache(const QString &folder)
{
    velmora::waitFor(ImageDiskCache::init(folder));
}

QString defaultDownloadFolder(const QString &downloads, const QString &support)
{
    return QDir(downloads.isEmpty() ? support : downloads).filePath(QStringLiteral("Velmora"));
}

void initDownloadManager(const QString &, const QString &)
{
    // Seam: the download manager starts here.
}

void fillAddDownloadsHook()
{
    // Seam: MediaActions::onAddDownloads is filled here, once MediaActions
    // and the download manager exist.
}

void fillSettingsHooks()
{
    // downloadSettingsBuilder stays absent until the download settings panel
    // exists, onShowUpdate until the update dialog exists (it will open the
    // dialog with updateDialogRequest of the session's settings); their
    // callers handle an absent hook.
    onInstallUpdate = [](QString path) { return installUpdate(std::move(path)); };
}

void initMediaLibrary()
{
    // Seam: libmpv is initialised here.
}

void createPlayerController()
{
    // Seam: the player controller is created here.
}

void fillPlayHooks()
{
    // Seam: MediaActions::onPlay and MediaActions::onPlayTrailer are filled here.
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
    co_return;
}

QCoro::Task<> shutdownDownloads()
{
    co_return;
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
        {QStringLiteral("hide window"), [w] {
             if (w)
                 w->hide();
             return done();
         }},
        {QStringLiteral("close player"), [] { return closePlayer(); }},
        {QStringLiteral("shut downloads down"), [] { return shutdownDownloads(); }},
        {QStringLiteral("report closed"), [] { return reportClosed(); }},
        {QStringLiteral("write store"), []() -> QCoro::Task<> {
             if (storage) {
                 auto flushing = storage->flush();
                 co_await std::move(flushing);
             }
         }},
        {QStringLiteral("destroy window"), [w] {
             if (w)
                 w->deleteLater();
             QCoreApplication::exit(0);
             return done();
         }},
    };
}

} // namespace velmora::startup
