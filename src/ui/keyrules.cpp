#include "ui/keyrules.h"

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

} // namespace velmora
