#pragma once

#include "core/links/mediaactions.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

class QQuickItem;
class QQuickWindow;

namespace velmora::startup {

// Options read from the environment by start-up only, for screenshots and
// demonstrations:
//   VELMORA_START_SIZE      the window's size, "WIDTHxHEIGHT";
//   VELMORA_START_LOCATION  a location opened once the shell is shown;
//   VELMORA_START_CLICKS    object names, separated by commas: once the boot
//                           has settled (and the location is open), each item
//                           of that name is clicked in turn as soon as it is
//                           shown (scrolled into view, then a press and a
//                           release at its centre); a name that nothing shown
//                           carries is logged ("start click: nothing shown is
//                           named …");
//                           "name=text" also types the text after the click
//                           (a key press and release per character);
//   VELMORA_START_PLAY      a clip played in the built-in player once the
//                           shell is shown: an http(s) address, a local file,
//                           or a path on the demo service ("/media/film.mkv",
//                           a path that is no file here);
//   VELMORA_SCREENSHOT      a PNG file: the window is grabbed into it once the
//                           boot has settled (the location open, the clicks
//                           made), the pictures shown have loaded and the
//                           clips shown have drawn their first frames (or the
//                           picture time limit ran out), and the application
//                           then closes;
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
// name, without history. A path that is no file here is one on the demo
// service on this machine, at servicePort (else the build's port).
PlayRequest startPlayRequest(const QString &clip, std::optional<quint16> servicePort = std::nullopt);
// A size of the form "1280x800" (each side 100 to 10000), else nothing.
std::optional<QSize> parseWindowSize(const QString &text);

struct ScreenshotTiming
{
    // After each click, before the next one (or the settle time).
    static std::chrono::milliseconds afterClick; // 600 ms
    // How long a click waits for its item to be shown.
    static std::chrono::milliseconds clickWait; // 15 s
    // From the settled boot (and the opened location) to the grab: fades,
    // images and fonts come in meanwhile.
    static std::chrono::milliseconds settle; // 1500 ms
    // How long the grab waits, after the settle time, for the pictures
    // shown to finish loading and the clips shown to draw.
    static std::chrono::milliseconds pictures; // 10 s
    // The grab happens by then whatever the boot is doing.
    static std::chrono::milliseconds deadline; // 30 s
};

// The pictures shown in the window that are still loading.
int picturesLoading(QQuickWindow *window);
// The pictures shown in the window that have loaded.
int picturesReady(QQuickWindow *window);
// The video views shown in the window whose clip has not drawn its first
// frames yet: views with a source (the player's `video`) that counts fewer
// than two frames drawn. Only the OpenGL scene graph draws video: under
// another one, none is waited for.
int videosWithoutPicture(QQuickWindow *window);
// The shown item of that object name in the window (popups included), or null.
QQuickItem *findShownItem(QQuickWindow *window, const QString &objectName);
// Scrolls each list or page around the item (nearest first) until the item
// is inside it, centred where the content allows.
void scrollIntoView(QQuickItem *item);
// A left click at the item's centre, as the window system would deliver it.
void clickItem(QQuickWindow *window, QQuickItem *item);
// Key presses and releases of the characters, to the window's focus item.
void typeText(QQuickWindow *window, const QString &text);

// Moves the built-in service to the port the options name; before the boot starts.
void applyServicePort(const StartOptions &options);
// Opens the location, makes the clicks, plays the clip and takes the
// screenshot as the options ask.
void applyStartOptions(QQuickWindow *window, const StartOptions &options);

} // namespace velmora::startup
