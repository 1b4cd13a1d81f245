/*
 * Scrolls Flickables so that the item with the keyboard focus becomes visible. setTarget follows
 * the target's window, watchWindow listens to that window's focus changes, and focusMoved passes
 * an item inside the target to reveal, which climbs the parents and calls revealIn on each
 * Flickable. The shared revealing flag is raised around the position changes, so code that reacts
 * to them can ask isRevealing whether the move came from here.
 */
#include "ui/focusreveal.h"
#include "ui/eventfilter.h"
#include "ui/keyrules.h"
#include "ui/wheelstep.h"

#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Set while a Flickable scrolls to show an item.
bool revealing = false;

// Scrolls the Flickable the least it takes to show `box` (in its content's
// coordinates) with a margin around it; whether it moved.
bool revealInFlickable(QQuickItem *flickable, const QRectF &box)
{
    constexpr double margin = 24;
    bool moved = false;
    // Handles one axis through property names, so the same steps serve contentY and contentX. With
    // origin 0, content 2000, no margins and a view of 600, positions run from 0 to 1400.
    const auto axis = [&](const char *pos, const char *origin, const char *size, const char *before, const char *after,
                          double viewSize, double from, double to) {
        const double extent = flickable->property(size).toDouble();
        if (extent <= 0)
            return;
        const double min = flickable->property(origin).toDouble() - flickable->property(before).toDouble();
        const double max =
            flickable->property(origin).toDouble() + extent + flickable->property(after).toDouble() - viewSize;
        if (max <= min)
            return;
        const double now = flickable->property(pos).toDouble();
        // The margin shrinks in small views: a view of 600 keeps 24, one of 80 uses 10.
        const double next = revealedStart(now, viewSize, from, to, std::min(margin, viewSize / 8), min, max);
        if (std::abs(next - now) > 0.5) {
            QMetaObject::invokeMethod(flickable, "cancelFlick");
            // The old value is put back rather than false, so a nested reveal does not clear the
            // flag of the outer one.
            const bool was = revealing;
            revealing = true;
            flickable->setProperty(pos, next);
            revealing = was;
            moved = true;
        }
    };
    axis("contentY", "originY", "contentHeight", "topMargin", "bottomMargin", flickable->height(), box.top(),
         box.bottom());
    axis("contentX", "originX", "contentWidth", "leftMargin", "rightMargin", flickable->width(), box.left(),
         box.right());
    if (moved)
        WheelStep::noteScrolled(flickable);
    return moved;
}

} // namespace

void FocusReveal::setTarget(QQuickItem *target)
{
    if (target_ == target)
        return;
    if (target_)
        disconnect(target_, nullptr, this, nullptr);
    target_ = target;
    // This also calls watchWindow at once; a null target gives a null window, which drops the
    // connection to the old one.
    followWindowOf(target_.data(), this, [this](QQuickWindow *window) { watchWindow(window); });
    emit targetChanged();
}

void FocusReveal::watchWindow(QQuickWindow *window)
{
    if (window_ == window)
        return;
    if (window_)
        disconnect(window_, nullptr, this, nullptr);
    window_ = window;
    if (window_)
        connect(window_, &QQuickWindow::activeFocusItemChanged, this, &FocusReveal::focusMoved);
}

void FocusReveal::focusMoved()
{
    if (!window_ || !target_)
        return;
    QQuickItem *focused = window_->activeFocusItem();
    if (focused && target_->isAncestorOf(focused))
        reveal(focused, target_);
}

void FocusReveal::reveal(QQuickItem *item, QQuickItem *until)
{
    // Starts at the parent, so a focused Flickable is not scrolled to show itself. Inner
    // Flickables move first, and the next outer one maps the item from its new place. The check
    // against until comes after the scroll, so until is scrolled too.
    for (QQuickItem *up = item ? item->parentItem() : nullptr; up; up = up->parentItem()) {
        if (up->inherits("QQuickFlickable"))
            revealIn(up, item);
        if (up == until)
            return;
    }
}

bool FocusReveal::revealIn(QQuickItem *flickable, QQuickItem *item)
{
    QQuickItem *content = flickable->property("contentItem").value<QQuickItem *>();
    if (!content || !item)
        return false;
    // A control of a list view's header: the header placed where the view
    // can show it first (see WheelStep::placeHeader).
    const auto *header = flickable->property("headerItem").value<QQuickItem *>();
    if (header && header->isAncestorOf(item)) {
        const bool was = revealing;
        revealing = true;
        WheelStep::placeHeader(flickable);
        revealing = was;
    }
    // Mapped only now, since placing the header can move the item within the content.
    return revealInFlickable(flickable, item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height())));
}

bool FocusReveal::isRevealing()
{
    return revealing;
}

} // namespace velmora
