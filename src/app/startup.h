#pragma once

#include "app/closehandler.h"
#include "core/boot/appsettings.h"
#include "core/links/mediaactions.h"

#include <QCoroTask>
#include <QSize>
#include <QString>

#include <chrono>
#include <optional>

#include <vector>

class QQuickItem;
class QQuickWindow;

namespace velmora::startup {

// The steps of start-up whose services come with later work are kept here as
// named seams, called by main in their place in the sequence.

// The process-wide HTTP client factory that applies the system proxy choice.
void installHttpClientFactory();
// Starts adding the bundled root certificates to the default trust on the
// thread pool; requests wait until they are in force.
void trustBundledRoots();
// Opens the on-disk image cache in the folder.
void initImageCache(const QString &folder);
// "Velmora" inside the downloads folder, or inside the support folder when
// the system names no downloads folder.
QString defaultDownloadFolder(const QString &downloads, const QString &support);
// Starts the download manager with its list folder and default download folder.
void initDownloadManager(const QString &support, const QString &downloadFolder);
// MediaActions::onAddDownloads: adds each item in order to the download manager.
void fillAddDownloadsHook();
// downloadSettingsBuilder, onShowUpdate and onInstallUpdate, in this order.
void fillSettingsHooks();
// The media library and the player controller.
void initMediaLibrary();
void createPlayerController();
// MediaActions::onPlay and MediaActions::onPlayTrailer, bound to the controller.
void fillPlayHooks();

// What the settings page's update hook opens the update dialog with: the
// update feed and, as the site's download page, the optional update's url,
// else the settings' "optionalUpdateUrl". The dialog is not required.
struct UpdateDialogRequest
{
    std::optional<QString> feed;
    std::optional<QString> sitePage;
    bool required = false;
};
UpdateDialogRequest updateDialogRequest(const AppSettings &settings);

// Closing the player (saving its position) and shutting the downloads down.
QCoro::Task<> closePlayer();
QCoro::Task<> shutdownDownloads();

// Starts the installer (not through a shell) and shuts the application down.
// Fails without shutting down when the installer cannot be started.
QCoro::Task<> installUpdate(QString installerPath);

// The shutdown order for the window: hide it, close the player, shut the
// downloads down, report presence "closed", write the store, destroy the
// window and end the event loop.
std::vector<CloseHandler::Step> shutdownSteps(QQuickWindow *window);

} // namespace velmora::startup

namespace velmora::startup {

// Options read from the environment by start-up only, for screenshots and
// demonstrations:
//   VELMORA_START_SIZE      the window's size, "WIDTHxHEIGHT";
//   VELMORA_START_LOCATION  a location opened once the shell is shown;
//   VELMORA_START_CLICKS    object names, separated by commas: once the boot
//                           has settled (and the location is open), each item
//                           of that name is clicked in turn as soon as it is
//                           shown (a press and a release at its centre);
//   VELMORA_START_PLAY      a clip (an http(s) address or a local file) played
//                           in the built-in player once the shell is shown;
//   VELMORA_SCREENSHOT      a PNG file: the window is grabbed into it once the
//                           boot has settled (the location open, the clicks
//                           made), and the application then closes;
//   VELMORA_START_SERVICE_PORT  the port of the demo service on this machine,
//                           when it is not the build's (the built-in addresses
//                           move to it only when they are on this machine).
struct StartOptions
{
    std::optional<QSize> size;
    QString location;
    QStringList clicks;
    QString screenshot;
    std::optional<quint16> servicePort;
    QString play;
};
StartOptions startOptions();
// The request VELMORA_START_PLAY plays: the clip alone, titled with its file
// name, without history.
PlayRequest startPlayRequest(const QString &url);
// A size of the form "1280x800" (each side 100 to 10000), else nothing.
std::optional<QSize> parseWindowSize(const QString &text);

struct ScreenshotTiming
{
    // After each click, before the next one (or the settle time).
    static std::chrono::milliseconds afterClick;   // 600 ms
    // How long a click waits for its item to be shown.
    static std::chrono::milliseconds clickWait;    // 15 s
    // From the settled boot (and the opened location) to the grab: fades,
    // images and fonts come in meanwhile.
    static std::chrono::milliseconds settle;   // 1500 ms
    // The grab happens by then whatever the boot is doing.
    static std::chrono::milliseconds deadline; // 30 s
};

// The shown item of that object name in the window (popups included), or null.
QQuickItem *findShownItem(QQuickWindow *window, const QString &objectName);
// A left click at the item's centre, as the window system would deliver it.
void clickItem(QQuickWindow *window, QQuickItem *item);

// Moves the built-in service to the port the options name; before the boot starts.
void applyServicePort(const StartOptions &options);
// Opens the location, makes the clicks, plays the clip and takes the
// screenshot as the options ask.
void applyStartOptions(QQuickWindow *window, const StartOptions &options);

} // namespace velmora::startup
