#include "ui/keyrules.h"

#include <QQuickWindow>
#include <QVariant>
#include <QWheelEvent>

#include <algorithm>

namespace velmora {

namespace {

constexpr Qt::KeyboardModifiers held = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;

double clampY(double y, double viewHeight, double contentHeight)
{
    return std::clamp(y, 0.0, std::max(0.0, contentHeight - viewHeight));
}

// Whether the item and every item above it are shown.
bool shown(const QQuickItem *item)
{
    for (; item; item = item->parentItem())
        if (!item->isVisible() || item->opacity() <= 0)
            return false;
    return true;
}

void lastPageScroll(QQuickItem *item, QQuickItem *&found)
{
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    if (item->property("pageScroll").toBool())
        found = item;
    for (QQuickItem *child : item->childItems())
        lastPageScroll(child, found);
}

} // namespace

bool isPressKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & held)
        return false;
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

ScrollKey scrollKeyOf(int key, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & held)
        return ScrollKey::None;
    switch (key) {
    case Qt::Key_Up: return ScrollKey::LineUp;
    case Qt::Key_Down: return ScrollKey::LineDown;
    case Qt::Key_PageUp: return ScrollKey::PageUp;
    case Qt::Key_PageDown: return ScrollKey::PageDown;
    case Qt::Key_Home: return ScrollKey::Home;
    case Qt::Key_End: return ScrollKey::End;
    default: return ScrollKey::None;
    }
}

double scrolledByKey(ScrollKey key, double contentY, double viewHeight, double contentHeight)
{
    const double page = std::max(viewHeight - scrollsteps::pageKeep, viewHeight / 2);
    double y = contentY;
    switch (key) {
    case ScrollKey::None: break;
    case ScrollKey::LineUp: y -= scrollsteps::arrow; break;
    case ScrollKey::LineDown: y += scrollsteps::arrow; break;
    case ScrollKey::PageUp: y -= page; break;
    case ScrollKey::PageDown: y += page; break;
    case ScrollKey::Home: y = 0; break;
    case ScrollKey::End: y = contentHeight; break;
    }
    return clampY(y, viewHeight, contentHeight);
}

double scrolledByWheel(int angleDeltaY, double contentY, double viewHeight, double contentHeight)
{
    const double notches = double(angleDeltaY) / scrollsteps::notchAngle;
    return clampY(contentY - notches * scrollsteps::wheelNotch, viewHeight, contentHeight);
}

bool isNotchedWheel(QPoint angleDelta, QPoint pixelDelta, Qt::ScrollPhase phase)
{
    return pixelDelta.isNull() && phase == Qt::NoScrollPhase && angleDelta.y() != 0 && angleDelta.x() == 0;
}

bool KeyRules::isPressKey(int key, int modifiers)
{
    return velmora::isPressKey(key, Qt::KeyboardModifiers(modifiers));
}

QQuickItem *KeyRules::pageScrollIn(QQuickItem *area)
{
    if (!area || !shown(area))
        return nullptr;
    QQuickItem *found = nullptr;
    lastPageScroll(area, found);
    return found;
}

bool KeyRules::scrollByKey(QQuickItem *view, int key, int modifiers)
{
    const ScrollKey k = scrollKeyOf(key, Qt::KeyboardModifiers(modifiers));
    if (!view || k == ScrollKey::None)
        return false;
    const double y = scrolledByKey(k, view->property("contentY").toDouble(), view->height(),
                                   view->property("contentHeight").toDouble());
    QMetaObject::invokeMethod(view, "cancelFlick");
    view->setProperty("contentY", y);
    return true;
}

void WheelStep::setTarget(QQuickItem *target)
{
    if (target_ == target)
        return;
    if (target_)
        target_->removeEventFilter(this);
    target_ = target;
    if (target_)
        target_->installEventFilter(this);
    emit targetChanged();
}

bool WheelStep::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel || watched != target_)
        return false;
    auto *wheel = static_cast<QWheelEvent *>(event);
    if (!isNotchedWheel(wheel->angleDelta(), wheel->pixelDelta(), wheel->phase()))
        return false;
    const double y = scrolledByWheel(wheel->angleDelta().y(), target_->property("contentY").toDouble(),
                                     target_->height(), target_->property("contentHeight").toDouble());
    QMetaObject::invokeMethod(target_, "cancelFlick");
    target_->setProperty("contentY", y);
    wheel->accept();
    return true;
}

double revealedStart(double viewStart, double viewSize, double itemStart, double itemEnd, double margin,
                     double minStart, double maxStart)
{
    double start = viewStart;
    if (itemEnd - itemStart + 2 * margin > viewSize || itemStart - margin < viewStart)
        start = itemStart - margin;
    else if (itemEnd + margin > viewStart + viewSize)
        start = itemEnd + margin - viewSize;
    return std::clamp(start, minStart, std::max(minStart, maxStart));
}

void FocusReveal::setTarget(QQuickItem *target)
{
    if (target_ == target)
        return;
    if (target_)
        disconnect(target_, nullptr, this, nullptr);
    target_ = target;
    if (target_)
        connect(target_, &QQuickItem::windowChanged, this, &FocusReveal::watchWindow);
    watchWindow(target_ ? target_->window() : nullptr);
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
    for (QQuickItem *up = focused ? focused->parentItem() : nullptr; up; up = up->parentItem())
        if (up == target_) {
            reveal(focused, target_);
            return;
        }
}

void FocusReveal::reveal(QQuickItem *item, QQuickItem *until)
{
    constexpr double margin = 24;
    for (QQuickItem *up = item ? item->parentItem() : nullptr; up; up = up->parentItem()) {
        if (up->inherits("QQuickFlickable")) {
            auto *content = up->property("contentItem").value<QQuickItem *>();
            if (content) {
                const QRectF box = item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height()));
                const auto axis = [&](const char *pos, const char *origin, const char *size, const char *before,
                                      const char *after, double viewSize, double from, double to) {
                    const double extent = up->property(size).toDouble();
                    if (extent <= 0)
                        return;
                    const double min = up->property(origin).toDouble() - up->property(before).toDouble();
                    const double max =
                        up->property(origin).toDouble() + extent + up->property(after).toDouble() - viewSize;
                    if (max <= min)
                        return;
                    const double now = up->property(pos).toDouble();
                    const double next =
                        revealedStart(now, viewSize, from, to, std::min(margin, viewSize / 8), min, max);
                    if (std::abs(next - now) > 0.5) {
                        QMetaObject::invokeMethod(up, "cancelFlick");
                        up->setProperty(pos, next);
                    }
                };
                axis("contentY", "originY", "contentHeight", "topMargin", "bottomMargin", up->height(), box.top(),
                     box.bottom());
                axis("contentX", "originX", "contentWidth", "leftMargin", "rightMargin", up->width(), box.left(),
                     box.right());
            }
        }
        if (up == until)
            return;
    }
}

} // namespace velmora
