/*
 * Turns pointer positions on the seek bar into seeks, and playback times into fractions of its
 * width. Raw input enters through press, move, release and cancel, which decide between a tap and
 * a drag and call the gesture methods. During a drag dragRatio_ overrides the playback position,
 * and the controller is asked to seek only at the end. Getters compute from the current state, so
 * a change only has to emit changed.
 */
#include "player/seekbar.h"

#include "core/base/tasks.h"
#include "player/playerlabels.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <algorithm>
#include <cmath>

namespace velmora {

SeekBarState::SeekBarState(QObject *parent) : QObject(parent) { }

void SeekBarState::setController(PlayerController *controller)
{
    if (controller_ == controller)
        return;
    if (controller_)
        disconnect(controller_, nullptr, this, nullptr);
    controller_ = controller;
    if (controller_) {
        // General changes pass through even while the bar is not live; position and buffer updates
        // are filtered by onPlayback.
        connect(controller_, &PlayerController::changed, this, &SeekBarState::changed);
        connect(controller_, &PlayerController::positionChanged, this, &SeekBarState::onPlayback);
        connect(controller_, &PlayerController::bufferChanged, this, &SeekBarState::onPlayback);
    }
    emit controllerChanged();
    emit changed();
}

void SeekBarState::setWidth(double width)
{
    if (width_ == width)
        return;
    width_ = width;
    emit changed();
}

void SeekBarState::setLive(bool live)
{
    if (live_ == live)
        return;
    live_ = live;
    emit changed();
}

void SeekBarState::onPlayback()
{
    if (live_)
        emit changed();
}

double SeekBarState::ratioAt(double x, double width)
{
    // Written as a negation so that a NaN width gives 0 too.
    if (!(width > 0))
        return 0;
    return std::clamp(x / width, 0.0, 1.0);
}

double SeekBarState::durationUs() const
{
    return controller_ ? double(controller_->duration().count()) : 0;
}

double SeekBarState::positionRatio() const
{
    const double d = durationUs();
    if (d < 1 || !controller_)
        return 0;
    // In milliseconds, as the bar counts.
    const double ms = double(controller_->position().count() / 1000);
    // Both times are cut to whole milliseconds: 30,500,400 µs of 61,000,000 µs is 30500 / 61000 =
    // 0.5.
    return std::clamp(ms / double(qint64(d) / 1000), 0.0, 1.0);
}

double SeekBarState::playedRatio() const
{
    return dragRatio_.value_or(positionRatio());
}

double SeekBarState::bufferRatio() const
{
    const double d = durationUs();
    if (d < 1 || !controller_)
        return 0;
    const double ms = double(controller_->buffer().count() / 1000);
    return std::clamp(ms / double(qint64(d) / 1000), 0.0, 1.0);
}

bool SeekBarState::labelShown() const
{
    return hoverX_.has_value() && durationUs() > 0;
}

double SeekBarState::labelX() const
{
    // On a bar narrower than the label the upper bound below would be negative, which std::clamp
    // does not allow.
    if (!hoverX_ || width_ < labelWidth)
        return 0;
    // On a bar 200 wide, a pointer at 10 gives 0 and one at 190 gives 140, not 160.
    return std::clamp(*hoverX_ - labelWidth / 2, 0.0, width_ - labelWidth);
}

QString SeekBarState::labelText() const
{
    if (!labelShown())
        return QString();
    // At x = 100 on a bar 400 wide, a duration of 100 s gives 25 s, shown as "0:25".
    const double us = std::round(durationUs() * ratioAt(*hoverX_, width_));
    return formatTime(std::chrono::microseconds(qint64(us)));
}

void SeekBarState::seekToRatio(double ratio)
{
    // The caller must have checked that there is a controller and a positive duration.
    const qint64 target = qint64(std::llround(durationUs() * ratio));
    spawn(controller_->seekTo(std::chrono::microseconds(target)));
}

void SeekBarState::enter()
{
    hovering_ = true;
    emit changed();
}

void SeekBarState::hover(double x)
{
    hoverX_ = x;
    emit changed();
}

void SeekBarState::leave()
{
    hovering_ = false;
    hoverX_.reset();
    emit changed();
}

void SeekBarState::tapAt(double x)
{
    if (controller_ && durationUs() > 0)
        seekToRatio(ratioAt(x, width_));
    emit activity();
}

void SeekBarState::dragStart(double x)
{
    dragRatio_ = ratioAt(x, width_);
    emit changed();
}

void SeekBarState::dragUpdate(double x)
{
    dragRatio_ = ratioAt(x, width_);
    // The time label follows the drag but stops at the bar's ends when the pointer goes past them.
    hoverX_ = std::clamp(x, 0.0, std::max(0.0, width_));
    emit changed();
    emit activity();
}

void SeekBarState::dragEnd()
{
    // Copied before the reset, since the seek needs it after the bar has gone back to the playback
    // position.
    const std::optional<double> ratio = dragRatio_;
    dragRatio_.reset();
    emit changed();
    if (ratio && controller_ && durationUs() > 0)
        seekToRatio(*ratio);
}

void SeekBarState::press(double x)
{
    pressX_ = x;
}

void SeekBarState::move(double x)
{
    if (!pressX_)
        return;
    // The distance counts only until the drag begins; moving back near the press point does not
    // turn it into a tap again.
    if (!dragging()) {
        const int slop = QGuiApplication::styleHints()->startDragDistance();
        if (std::abs(x - *pressX_) < slop)
            return;
        dragStart(x);
    }
    dragUpdate(x);
}

void SeekBarState::release(double x)
{
    if (!pressX_)
        return;
    pressX_.reset();
    // A drag ends at its last moved point; x matters only for a tap.
    if (dragging())
        dragEnd();
    else
        tapAt(x);
}

void SeekBarState::cancel()
{
    // The drag is dropped without a seek, and later moves are ignored until the next press.
    pressX_.reset();
    if (dragRatio_) {
        dragRatio_.reset();
        emit changed();
    }
}

} // namespace velmora
