/*
 * Watches the mouse presses of the target's window and emits tappedOutside() for those that hit
 * neither item, while active. The target alone decides which window is watched; the extra item
 * only widens the region.
 */
#include "shell/tapregion.h"
#include "ui/eventfilter.h"

#include <QMouseEvent>

namespace velmora {

TapRegion::TapRegion(QObject *parent) : QObject(parent) { }

void TapRegion::setTarget(QQuickItem *item)
{
    if (item == target_)
        return;
    if (target_)
        disconnect(target_, &QQuickItem::windowChanged, this, &TapRegion::watchWindow);
    target_ = item;
    if (target_)
        connect(target_, &QQuickItem::windowChanged, this, &TapRegion::watchWindow);
    // windowChanged reports later moves only, so the present window is taken here. With no target
    // the window passed on is null.
    watchWindow();
    emit targetChanged();
}

void TapRegion::setExtra(QQuickItem *item)
{
    if (item == extra_)
        return;
    extra_ = item;
    emit extraChanged();
}

void TapRegion::setActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    emit activeChanged();
}

void TapRegion::watchWindow()
{
    moveEventFilter<QQuickWindow>(this, window_, target_ ? target_->window() : nullptr);
}

namespace {
bool inside(const QQuickItem *item, const QPointF &scenePoint)
{
    if (!item || !item->isVisible() || !item->window())
        return false;
    // Maps into the item's own coordinates, so its position, scale and rotation are taken into
    // account.
    return item->contains(item->mapFromScene(scenePoint));
}
} // namespace

bool TapRegion::contains(const QPointF &scenePoint) const
{
    return inside(target_, scenePoint) || inside(extra_, scenePoint);
}

bool TapRegion::eventFilter(QObject *watched, QEvent *event)
{
    if (active_ && watched == window_ && event->type() == QEvent::MouseButtonPress) {
        const auto *press = static_cast<QMouseEvent *>(event);
        if (!contains(press->scenePosition()))
            emit tappedOutside();
    }
    // The base class returns false, which lets the press travel on.
    return QObject::eventFilter(watched, event);
}

} // namespace velmora
