#include "app/startup.h"

#include "core/base/errors.h"
#include "core/base/hooks.h"
#include "core/net/imagecache.h"
#include "core/system/presence.h"
#include "core/store/storage.h"
#include "core/net/systemproxy.h"
#include "core/base/tasks.h"
#include "core/net/trustedroots.h"
#include "core/update/updatehooks.h"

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

#include "app/appboot.h"
#include "core/base/applog.h"
#include "core/base/tasks.h"
#include "ui/approuter.h"

#include <QImage>
#include <QRegularExpression>
#include <QTimer>

namespace velmora::startup {

std::chrono::milliseconds ScreenshotTiming::settle{1500};
std::chrono::milliseconds ScreenshotTiming::deadline{30000};

std::optional<QSize> parseWindowSize(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{3,5})x(\\d{3,5})$"));
    const auto match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const int w = match.captured(1).toInt();
    const int h = match.captured(2).toInt();
    if (w < 100 || h < 100 || w > 10000 || h > 10000)
        return std::nullopt;
    return QSize(w, h);
}

StartOptions startOptions()
{
    StartOptions options;
    options.size = parseWindowSize(qEnvironmentVariable("VELMORA_START_SIZE"));
    options.location = qEnvironmentVariable("VELMORA_START_LOCATION");
    options.screenshot = qEnvironmentVariable("VELMORA_SCREENSHOT");
    return options;
}

namespace {

void grabInto(QPointer<QQuickWindow> window, const QString &path)
{
    if (!window)
        return;
    const QImage image = window->grabWindow();
    if (image.isNull() || !image.save(path, "PNG"))
        AppLog::write(QStringLiteral("screenshot not written: ") + path);
    else
        AppLog::write(QStringLiteral("screenshot written: ") + path);
    spawn(CloseHandler::instance().onWindowClose());
}

} // namespace

void applyStartOptions(QQuickWindow *window, const StartOptions &options)
{
    if (options.location.isEmpty() && options.screenshot.isEmpty())
        return;
    QPointer<QQuickWindow> w(window);
    auto *boot = AppBoot::instance();
    auto done = std::make_shared<bool>(false);
    auto settled = [w, options, done] {
        if (*done)
            return;
        *done = true;
        if (!options.location.isEmpty() && AppBoot::instance()->phase() == AppBoot::Phase::Ready) {
            if (auto *router = RouterScope::instance()->router())
                router->push(options.location);
        }
        if (!options.screenshot.isEmpty())
            QTimer::singleShot(ScreenshotTiming::settle, w, [w, path = options.screenshot] { grabInto(w, path); });
    };
    auto check = [settled] {
        const auto phase = AppBoot::instance()->phase();
        if (phase == AppBoot::Phase::Booting)
            return;
        // The main view starts the router while it is being made.
        QTimer::singleShot(0, settled);
    };
    QObject::connect(boot, &AppBoot::changed, window, check);
    QObject::connect(RouterScope::instance(), &RouterScope::routerChanged, window, check);
    check();
    if (!options.screenshot.isEmpty()) {
        QTimer::singleShot(ScreenshotTiming::deadline, window, [w, options, done] {
            if (*done)
                return;
            *done = true;
            AppLog::write(QStringLiteral("screenshot taken before the boot settled"));
            grabInto(w, options.screenshot);
        });
    }
}

} // namespace velmora::startup
