/*
 * Reads the start options from the environment and carries them out on the running window. Once
 * the boot has left its booting phase, the location is opened, the clip played, the clicks made in
 * turn and the picture taken, after which the application closes. Waiting is done by timers that
 * look at the item tree again on each poll, so the event loop keeps running. A shared flag lets
 * either this path or the deadline run, not both.
 */
#include "app/startoptions.h"

#include "app/appboot.h"
#include "app/closehandler.h"
#include "core/base/applog.h"
#include "core/base/tasks.h"
#include "core/boot/boot.h"
#include "ui/routerscope.h"
#include <velmora/settings.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSGRendererInterface>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <functional>

namespace velmora::startup {

// Settle and pictures follow one another after the clicks, about 41.5 s together at most (1500 +
// 40000 ms). The deadline runs from applyStartOptions and matters only when the boot has not
// settled by then.
std::chrono::milliseconds ScreenshotTiming::settle{1500};
std::chrono::milliseconds ScreenshotTiming::afterClick{600};
std::chrono::milliseconds ScreenshotTiming::clickWait{15000};
std::chrono::milliseconds ScreenshotTiming::pictures{40000};
std::chrono::milliseconds ScreenshotTiming::deadline{75000};

std::optional<QSize> parseWindowSize(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{3,5})x(\\d{3,5})$"));
    const auto match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const int w = match.captured(1).toInt();
    const int h = match.captured(2).toInt();
    // Three to five digits pass the pattern, so the range still needs a check: "099x800" gives 99
    // and "12000x800" gives 12000, and both are refused.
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
    bool ok = false;
    const uint port = qEnvironmentVariable("VELMORA_START_SERVICE_PORT").toUInt(&ok);
    // Checked before the cast, which would wrap: 70000 would become 4464. An unset or unreadable
    // value leaves the port empty too.
    if (ok && port > 0 && port < 65536)
        options.servicePort = quint16(port);
    for (const QString &name : qEnvironmentVariable("VELMORA_START_CLICKS").split(u',', Qt::SkipEmptyParts))
        options.clicks.append(name.trimmed());
    options.play = qEnvironmentVariable("VELMORA_START_PLAY");
    return options;
}

PlayRequest startPlayRequest(const QString &clip, std::optional<quint16> servicePort)
{
    QString url = clip;
    if (clip.startsWith(u'/') && !clip.startsWith(QLatin1String("//")) && !QFileInfo::exists(clip))
        url = QStringLiteral("http://127.0.0.1:%1").arg(servicePort.value_or(quint16(settings::demoPort))) + clip;
    PlayRequest request;
    request.title = QUrl(url).fileName();
    if (request.title.isEmpty())
        request.title = url;
    PlayItem item;
    item.url = url;
    request.items = {item};
    request.history = false;
    return request;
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
    // Reached also when the picture could not be written, so that a screenshot run still ends.
    spawn(CloseHandler::instance().onWindowClose());
}

// Grabs once no picture shown is loading any more and every clip shown has
// drawn, or once the picture time limit has run out.
void grabOncePicturesLoaded(QPointer<QQuickWindow> window, const QString &path,
                            std::chrono::milliseconds waited = std::chrono::milliseconds(0))
{
    if (!window)
        return;
    static constexpr std::chrono::milliseconds poll{100};
    const int loading = picturesLoading(window);
    const int videos = videosWithoutPicture(window);
    // The limit counts polls, not clock time: 40000 ms are 400 polls of 100 ms. After that the
    // picture is taken as it is, and the log says what was not ready.
    if ((loading == 0 && videos == 0) || waited >= ScreenshotTiming::pictures) {
        if (loading > 0)
            AppLog::write(QStringLiteral("screenshot taken while pictures were loading"));
        if (videos > 0)
            AppLog::write(QStringLiteral("screenshot taken before a clip drew its first frames"));
        grabInto(window, path);
        return;
    }
    QTimer::singleShot(poll, window, [window, path, waited] { grabOncePicturesLoaded(window, path, waited + poll); });
}

// Clicks the named items one after the other, each once it is shown and has
// kept its place for a poll (laid out), then calls done (also when an item
// never shows, which is logged).
void clickInTurn(QPointer<QQuickWindow> window, QStringList names, std::function<void()> done,
                 std::chrono::milliseconds waited = std::chrono::milliseconds(0), QRectF last = {})
{
    if (!window)
        return;
    if (names.isEmpty()) {
        done();
        return;
    }
    static constexpr std::chrono::milliseconds poll{100};
    // "name=text": the item is clicked, then the text is typed into it.
    const qsizetype equals = names.first().indexOf(u'=');
    const QString name = equals < 0 ? names.first() : names.first().left(equals);
    QRectF place;
    if (QQuickItem *item = findShownItem(window, name)) {
        place = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        // The place seen one poll earlier starts out empty, so an item is clicked on its second
        // equal sighting at the earliest. One that is still sliding in, or has no size yet, waits
        // on.
        if (!place.isEmpty() && place == last) {
            scrollIntoView(item);
            clickItem(window, item);
            // The click has been handled by now, so any focus it moved is in place before the keys
            // are sent.
            if (equals >= 0)
                typeText(window, names.first().mid(equals + 1));
            names.removeFirst();
            // The next name starts with no time waited and no last place, so each name has its own
            // 15 s.
            QTimer::singleShot(ScreenshotTiming::afterClick, window,
                               [window, names, done] { clickInTurn(window, names, done); });
            return;
        }
    }
    // Giving up on one name drops those after it as well, but done still runs, so the screenshot
    // is taken.
    if (waited >= ScreenshotTiming::clickWait) {
        AppLog::write(QStringLiteral("start click: nothing shown is named ") + name);
        done();
        return;
    }
    QTimer::singleShot(
        poll, window, [window, names, done, waited, place] { clickInTurn(window, names, done, waited + poll, place); });
}

} // namespace

namespace {

// The items shown in the window (visible, and every item above them) that
// `matches` takes.
int shownItems(QQuickWindow *window, const std::function<bool(QQuickItem *)> &matches)
{
    if (!window)
        return 0;
    int found = 0;
    // An item under a hidden parent is not visible either, so the walk can leave out a whole
    // subtree at its hidden root.
    std::function<void(QQuickItem *)> look = [&](QQuickItem *item) {
        if (!item || !item->isVisible())
            return;
        if (matches(item))
            ++found;
        for (QQuickItem *child : item->childItems())
            look(child);
    };
    look(window->contentItem());
    return found;
}

// The pictures shown in the window whose status is `state`.
int picturesIn(QQuickWindow *window, const char *state)
{
    return shownItems(window, [state](QQuickItem *item) {
        // Image, AnimatedImage and the poster pictures all tell their state
        // as a "status" enumeration (Null, Ready, Loading, Error).
        const QMetaObject *m = item->metaObject();
        // An item without a status has the index -1, which gives an invalid property that the next
        // test turns away.
        const QMetaProperty status = m->property(m->indexOfProperty("status"));
        if (!status.isValid() || !status.isEnumType() || m->indexOfProperty("source") < 0)
            return false;
        const char *key = status.enumerator().valueToKey(status.read(item).toInt());
        return key && qstrcmp(key, state) == 0;
    });
}

} // namespace

// A picture that failed to load has the status Error and is not counted, so it does not hold up
// the grab.
int picturesLoading(QQuickWindow *window)
{
    return picturesIn(window, "Loading");
}

int picturesReady(QQuickWindow *window)
{
    return picturesIn(window, "Ready");
}

int videosWithoutPicture(QQuickWindow *window)
{
    if (!window || !window->rendererInterface()
        || window->rendererInterface()->graphicsApi() != QSGRendererInterface::OpenGL)
        return 0;
    return shownItems(window, [](QQuickItem *item) {
        // A video view's source is the player's picture side, which counts
        // the frames drawn with new video; an Image's source is an address.
        const QMetaObject *m = item->metaObject();
        const QMetaProperty source = m->property(m->indexOfProperty("source"));
        if (!source.isValid() || !source.metaType().flags().testFlag(QMetaType::PointerToQObject))
            return false;
        QObject *video = source.read(item).value<QObject *>();
        // A view without a player, or whose player has no such property, leaves this invalid and
        // is not waited for.
        const QVariant frames = video ? video->property("framesRendered") : QVariant();
        return frames.isValid() && frames.toInt() < 2;
    });
}

void scrollIntoView(QQuickItem *item)
{
    // The item is mapped afresh for each list, so an outer one works with the place the inner one
    // has just scrolled it to.
    for (QQuickItem *p = item ? item->parentItem() : nullptr; p; p = p->parentItem()) {
        if (!p->inherits("QQuickFlickable"))
            continue;
        const qreal height = p->height();
        const qreal contentY = p->property("contentY").toReal();
        const qreal originY = p->property("originY").toReal();
        const qreal contentHeight = p->property("contentHeight").toReal();
        // The item's box in the list's own coordinates (the visible part
        // runs from 0 to its height).
        const QRectF box = item->mapRectToItem(p, QRectF(0, 0, item->width(), item->height()));
        if (box.top() >= 0 && box.bottom() <= height)
            continue;
        // In a view 600 high at contentY 0, an item 40 high at 900 gives 0 + 900 - 280 = 620,
        // which puts its top at 280 and leaves 280 below it.
        const qreal wanted = contentY + box.top() - (height - box.height()) / 2;
        // Content shorter than the view would put the last position before the origin; std::max
        // keeps the bounds of the clamp in order.
        const qreal last = std::max(originY, originY + contentHeight - height);
        p->setProperty("contentY", std::clamp(wanted, originY, last));
    }
}

QQuickItem *findShownItem(QQuickWindow *window, const QString &objectName)
{
    if (!window)
        return nullptr;
    std::function<QQuickItem *(QQuickItem *)> find = [&](QQuickItem *item) -> QQuickItem * {
        if (!item || !item->isVisible())
            return nullptr;
        // Depth first, so the first match in child order wins. A disabled item is passed over,
        // which makes a click wait until it is enabled.
        if (item->objectName() == objectName && item->isEnabled())
            return item;
        for (QQuickItem *child : item->childItems())
            if (QQuickItem *found = find(child))
                return found;
        return nullptr;
    };
    return find(window->contentItem());
}

void typeText(QQuickWindow *window, const QString &text)
{
    for (const QChar c : text) {
        // Qt's key codes of printable ASCII are the upper-case characters.
        const int key = c.unicode() < 128 ? int(c.toUpper().unicode()) : 0;
        // Code and text go separately: "a" is sent with code 65 and the text "a", while a
        // character beyond ASCII has code 0 and only its text tells what it is.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(window, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(window, &release);
    }
}

void clickItem(QQuickWindow *window, QQuickItem *item)
{
    const QPointF scene = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    const QPointF global = window->mapToGlobal(scene);
    // The move comes first so that hover handling sees the pointer over the item before the press.
    QMouseEvent move(QEvent::MouseMove, scene, scene, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    QMouseEvent press(QEvent::MouseButtonPress, scene, scene, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &press);
    // The second button argument is what is still held after the event: left for the press, none
    // for the release.
    QMouseEvent release(QEvent::MouseButtonRelease, scene, scene, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &release);
}

void applyServicePort(const StartOptions &options)
{
    if (options.servicePort && !moveBuiltInServiceToPort(*options.servicePort))
        AppLog::write(QStringLiteral("start option ignored: the built-in service is not on this machine"));
}

void applyStartOptions(QQuickWindow *window, const StartOptions &options)
{
    // Size and service port are not looked at here, as neither needs anything done once the boot
    // has settled.
    if (options.location.isEmpty() && options.screenshot.isEmpty() && options.clicks.isEmpty()
        && options.play.isEmpty())
        return;
    QPointer<QQuickWindow> w(window);
    auto *boot = AppBoot::instance();
    auto done = std::make_shared<bool>(false);
    auto settled = [w, options, done] {
        // Several signals may each have queued this call, and the deadline may have grabbed
        // already; only the first to set the flag goes on.
        if (*done)
            return;
        *done = true;
        // Only a ready boot gets the location and the clip. One that ended in another phase still
        // gets its clicks and its screenshot.
        if (!options.location.isEmpty() && AppBoot::instance()->phase() == AppBoot::Phase::Ready) {
            if (auto *router = RouterScope::instance()->router())
                router->push(options.location);
        }
        auto grab = [w, path = options.screenshot] {
            if (!path.isEmpty())
                QTimer::singleShot(ScreenshotTiming::settle, w, [w, path] { grabOncePicturesLoaded(w, path); });
        };
        if (!options.play.isEmpty() && AppBoot::instance()->phase() == AppBoot::Phase::Ready)
            MediaActions::play(startPlayRequest(options.play, options.servicePort));
        // With no clicks, grab is called at once; without a screenshot path it does nothing and
        // the application stays open.
        clickInTurn(w, options.clicks, grab);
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
    // The boot may have left its booting phase before the connections were made, so the state is
    // checked once without waiting for a signal.
    check();
    if (!options.screenshot.isEmpty()) {
        QTimer::singleShot(ScreenshotTiming::deadline, window, [w, options, done] {
            // Once the boot has settled, the normal path does the grab, even if its clicks and
            // pictures take it past the deadline.
            if (*done)
                return;
            *done = true;
            AppLog::write(QStringLiteral("screenshot taken before the boot settled"));
            grabInto(w, options.screenshot);
        });
    }
}

} // namespace velmora::startup
