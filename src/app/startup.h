#pragma once

#include "app/closehandler.h"
#include "core/boot/appsettings.h"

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
// Starts the download manager with its list folder and default download
// folder; done once the list is read (off the UI thread). Start-up does not
// wait for it: the downloads page shows the list when it is there, and adds,
// setting changes and saves wait for it themselves.
QCoro::Task<> initDownloadManager(QString support, QString downloadFolder);
// MediaActions::onAddDownloads: adds each item in order to the download manager.
void fillAddDownloadsHook();
// downloadSettingsBuilder, onShowUpdate and onInstallUpdate, in this order.
void fillSettingsHooks();
// The download manager's onExpired: the downloads page's expired-link refresh.
void fillExpiredDownloadHook();
// The media library and the player controller.
void initMediaLibrary();
void createPlayerController();
// Makes the player ready in the background once the window's first frame
// holding the shell is on the screen.
void preparePlayer(QQuickWindow *window);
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
