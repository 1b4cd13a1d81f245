/*
 * Holds the player view's behaviour between the QML scene and the controller. Input arrives
 * through the invokable methods, which change local state or spawn a controller task; the
 * controller's changed signal comes back through onController. Changes to what the view shows go
 * through update, which places the subtitles again before it emits changed. Three timers drive the
 * rest: one hides the bars, one counts down to the next item and one holds back a tap until a
 * double tap is ruled out. Full-screen state is static and outlives a view, so the destructor
 * resets it.
 */
#include "player/playerview.h"

#include "core/base/tasks.h"
#include "platform/displayawake.h"

#include <QGuiApplication>
#include <QQmlEngineExtensionPlugin>
#include <QStyleHints>

#include <algorithm>
#include <cmath>

// The video item's module, which the player's views import.
Q_IMPORT_QML_PLUGIN(Velmora_MediaPlugin)

namespace velmora {

std::chrono::milliseconds PlayerViewTiming::hideAfter{3000};
std::chrono::milliseconds PlayerViewTiming::countdownTick{1000};
int PlayerViewTiming::countdownFrom = 8;
std::chrono::milliseconds PlayerViewTiming::doubleTapWait{0};

bool Fullscreen::active = false;
bool Fullscreen::wasMaximized = false;

void Fullscreen::set(QWindow *window, bool on)
{
    if (on == active)
        return;
    // Recorded before the window is checked, so the state also changes when there is no window.
    active = on;
    if (!window)
        return;
    if (on) {
        // Must be read before showNormal and showFullScreen, which both change the visibility.
        wasMaximized = window->visibility() == QWindow::Maximized;
        if (wasMaximized)
            window->showNormal();
        window->showFullScreen();
    } else {
        // Full screen is left first; only then can the window be maximised again.
        window->showNormal();
        if (wasMaximized)
            window->showMaximized();
        wasMaximized = false;
    }
}

PlayerViewState::PlayerViewState(QObject *parent) : QObject(parent)
{
    hideTimer_.setSingleShot(true);
    connect(&hideTimer_, &QTimer::timeout, this, [this] {
        controlsVisible_ = false;
        update();
    });
    connect(&countdownTimer_, &QTimer::timeout, this, &PlayerViewState::tick);
    tapTimer_.setSingleShot(true);
    // The menu is looked at when the wait ends, not when the tap came, so a menu closed meanwhile
    // by a key makes the tap toggle pause.
    connect(&tapTimer_, &QTimer::timeout, this, [this] {
        if (menu_ != Menu::None)
            closeMenu();
        else
            togglePause();
    });
    // The bars start visible, so this only starts the hide timer and emits nothing.
    wake();
}

PlayerViewState::~PlayerViewState()
{
    // The controller may outlive the view, so the subtitles go back to their usual height instead
    // of staying above a bar that is gone.
    if (controller_)
        spawn(controller_->setSubtitlePosition(PlayerController::usualSubtitlePosition));
    keepAwake(false);
    Fullscreen::set(window_, false);
}

void PlayerViewState::setController(PlayerController *controller)
{
    if (controller_ == controller)
        return;
    // Drops every connection from the old controller to this object, so its later changes no
    // longer reach onController.
    if (controller_)
        disconnect(controller_, nullptr, this, nullptr);
    controller_ = controller;
    if (controller_) {
        connect(controller_, &PlayerController::changed, this, &PlayerViewState::onController);
        // Cleared so that a controller which has already completed counts as newly ended, and
        // onController starts its countdown.
        ended_ = false;
        onController();
    }
    emit controllerChanged();
    update();
}

void PlayerViewState::setWindow(QWindow *window)
{
    if (window_ == window)
        return;
    window_ = window;
    emit windowChanged();
}

bool PlayerViewState::barsShown() const
{
    if (controlsVisible_ || menu_ != Menu::None || !controller_)
        return true;
    return controller_->paused() || !controller_->ready() || controller_->hasError();
}

bool PlayerViewState::hasNext() const
{
    // With 4 items, index 2 has a next one (2 < 3) and index 3 has not.
    return controller_ && controller_->active() && controller_->index() < controller_->itemCount() - 1;
}

bool PlayerViewState::showsAudioButton() const
{
    return controller_ && controller_->audioTracks()->count() > 1;
}

bool PlayerViewState::showsSpinner() const
{
    return controller_ && !controller_->hasError() && (controller_->buffering() || !controller_->ready());
}

void PlayerViewState::setSubtitleClearance(double pixels)
{
    if (subtitleClearance_ == pixels)
        return;
    subtitleClearance_ = pixels;
    emit geometryChanged();
    placeSubtitles();
}

void PlayerViewState::setViewHeight(double pixels)
{
    if (viewHeight_ == pixels)
        return;
    viewHeight_ = pixels;
    emit geometryChanged();
    placeSubtitles();
}

int PlayerViewState::subtitlePosition() const
{
    const int usual = PlayerController::usualSubtitlePosition;
    if (!barsShown() || subtitleClearance_ <= 0 || viewHeight_ <= 0)
        return usual;
    // The lines' bottom sits the margin above the view's bottom edge (libmpv
    // scales it with the view's height, from 720 px); "sub-pos" below 100
    // moves it up by that share of the way from there to the top edge.
    const double margin = PlayerController::subtitleMargin * viewHeight_ / 720;
    // A bar no higher than the margin covers no text. The second test also keeps the divisor below
    // positive.
    if (subtitleClearance_ <= margin || viewHeight_ <= margin)
        return usual;
    // If the margin came to 30 px in a view 1080 px high and the bar reached 135 px, the share
    // would be 105 / 1050 = 0.1, and the position a tenth below the usual. Rounding down moves the
    // text up, away from the bar.
    const double share = (subtitleClearance_ - margin) / (viewHeight_ - margin);
    return std::clamp(int(std::floor(usual * (1 - share))), 0, usual);
}

void PlayerViewState::placeSubtitles()
{
    if (controller_)
        spawn(controller_->setSubtitlePosition(subtitlePosition()));
}

void PlayerViewState::update()
{
    // barsShown depends on the menu, the hide timer and the controller, so a change in any of them
    // may move the subtitles.
    placeSubtitles();
    emit changed();
}

void PlayerViewState::wake()
{
    hideTimer_.stop();
    // Frequent calls while the bars are visible only restart the timer, without a changed signal
    // for each pointer move.
    if (!controlsVisible_) {
        controlsVisible_ = true;
        update();
    }
    hideTimer_.start(PlayerViewTiming::hideAfter);
}

void PlayerViewState::pointerAt(double x, double y)
{
    const QPointF at(x, y);
    // The first report has nothing to compare with and always wakes the bars.
    if (pointer_ && *pointer_ == at)
        return;
    pointer_ = at;
    wake();
}

void PlayerViewState::toggleMenu(Menu menu)
{
    // Choosing another menu while one is open switches straight to it.
    menu_ = menu_ == menu ? Menu::None : menu;
    update();
}

void PlayerViewState::closeMenu()
{
    if (menu_ == Menu::None)
        return;
    menu_ = Menu::None;
    update();
}

bool PlayerViewState::handleKey(int key, int modifiers, bool autoRepeat)
{
    // Combinations with these modifiers are left to the rest of the application and do not wake
    // the bars.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const bool shift = modifiers & Qt::ShiftModifier;
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_K:
        if (autoRepeat)
            return true; // swallowed: holding the key toggles once
        togglePause();
        break;
    case Qt::Key_Right: seekBy(shift ? 60 : 10); break;
    case Qt::Key_Left: seekBy(shift ? -60 : -10); break;
    case Qt::Key_Up:
        if (controller_)
            setVolume(controller_->volume() + 5);
        break;
    case Qt::Key_Down:
        if (controller_)
            setVolume(controller_->volume() - 5);
        break;
    case Qt::Key_M: toggleMute(); break;
    case Qt::Key_F: toggleFullscreen(); break;
    case Qt::Key_N:
        // Without a next item the key still counts as handled and wakes the bars.
        if (hasNext())
            next();
        break;
    case Qt::Key_Escape:
        // Each press undoes one layer: first the menu, then full screen, and last the player
        // itself.
        if (menu_ != Menu::None)
            closeMenu();
        else if (fullscreen_)
            toggleFullscreen();
        else
            close();
        break;
    default: return false;
    }
    wake();
    return true;
}

void PlayerViewState::tap()
{
    const auto wait = PlayerViewTiming::doubleTapWait.count() > 0
        ? PlayerViewTiming::doubleTapWait
        : std::chrono::milliseconds(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    tapTimer_.start(wait);
}

void PlayerViewState::doubleTap()
{
    // Stops the action of the first tap, which would otherwise toggle pause or close the menu as
    // well.
    tapTimer_.stop();
    toggleFullscreen();
}

void PlayerViewState::onController()
{
    if (!controller_)
        return;
    // The changed signal can come many times while an item stays completed. Comparing with ended_
    // starts the countdown only on the step into that state, so a countdown the user cancelled
    // does not return; leaving the state, as when playback resumes, cancels a running one.
    const bool e = controller_->completed() && controller_->ready();
    if (e && !ended_ && hasNext())
        startCountdown();
    else if (!e && ended_)
        cancelCountdown();
    ended_ = e;
    keepAwake(controller_->active() && !controller_->paused());
    update();
}

void PlayerViewState::startCountdown()
{
    countdownTimer_.stop();
    countdown_ = PlayerViewTiming::countdownFrom;
    update();
    countdownTimer_.start(PlayerViewTiming::countdownTick);
}

void PlayerViewState::tick()
{
    // Counting from 8, the view shows 8 at once and 1 after the seventh tick; the eighth moves on.
    const int left = countdown_.value_or(1) - 1;
    if (left < 1) {
        // The next item replaces the box at once.
        countdownTimer_.stop();
        next();
        return;
    }
    countdown_ = left;
    update();
}

void PlayerViewState::cancelCountdown()
{
    countdownTimer_.stop();
    if (!countdown_)
        return;
    countdown_.reset();
    update();
}

void PlayerViewState::next()
{
    // Stopped before the move, so a manual skip leaves no countdown running that would skip a
    // further item.
    cancelCountdown();
    if (hasNext())
        spawn(controller_->goTo(controller_->index() + 1));
}

void PlayerViewState::toggleFullscreen()
{
    fullscreen_ = !fullscreen_;
    update();
    Fullscreen::set(window_, fullscreen_);
}

void PlayerViewState::close()
{
    // The window leaves full screen without waiting for the controller's close task.
    Fullscreen::set(window_, false);
    if (controller_)
        spawn(controller_->close());
}

void PlayerViewState::keepAwake(bool on)
{
    // Only real changes reach the platform, though onController calls this on every controller
    // change.
    if (awake_ == on)
        return;
    awake_ = on;
    platform::keepDisplayAwake(on);
}

void PlayerViewState::togglePause()
{
    if (controller_)
        spawn(controller_->togglePause());
}

void PlayerViewState::seekBy(int seconds)
{
    if (controller_)
        spawn(controller_->seekBy(seconds));
}

void PlayerViewState::setVolume(double volume)
{
    if (controller_)
        spawn(controller_->setVolume(volume));
}

void PlayerViewState::toggleMute()
{
    if (controller_)
        spawn(controller_->setMuted(!controller_->muted()));
}

void PlayerViewState::setRate(double rate)
{
    if (controller_)
        spawn(controller_->setRate(rate));
}

std::optional<PlayerTrack> PlayerViewState::findTrack(const QList<PlayerTrack> &tracks, const QString &id) const
{
    // The lists include "auto" and "no", so those ids are found like real tracks. An unknown id
    // gives nullopt, and the callers then do nothing.
    for (const PlayerTrack &t : tracks) {
        if (t.id == id)
            return t;
    }
    return std::nullopt;
}

void PlayerViewState::setAudioTrack(const QString &id)
{
    if (!controller_)
        return;
    if (const auto track = findTrack(controller_->tracks().audio, id))
        spawn(controller_->setAudioTrack(*track));
}

void PlayerViewState::setSubtitleTrack(const QString &id)
{
    if (!controller_)
        return;
    if (const auto track = findTrack(controller_->tracks().subtitle, id))
        spawn(controller_->setSubtitleTrack(*track));
}

void PlayerViewState::setSubScale(double scale)
{
    if (controller_)
        spawn(controller_->setSubStyle(controller_->subStyle().copyWith(scale)));
}

void PlayerViewState::setSubColor(const QString &color)
{
    // The empty first argument leaves the scale as it is; the box keeps its value by default.
    if (controller_)
        spawn(controller_->setSubStyle(controller_->subStyle().copyWith({}, color)));
}

void PlayerViewState::toggleSubBox()
{
    if (controller_)
        spawn(controller_->setSubStyle(controller_->subStyle().copyWith({}, {}, !controller_->subStyle().box())));
}

void PlayerViewState::changeSubDelay(double seconds)
{
    if (controller_)
        spawn(controller_->changeSubDelay(seconds));
}

void PlayerViewState::resetSubDelay()
{
    if (controller_)
        spawn(controller_->resetSubDelay());
}

} // namespace velmora
