/*
 * Turns keys and wheel turns into scroll positions held within the content, and finds the item
 * that page keys should scroll. The arithmetic is in free functions that take plain numbers;
 * KeyRules reads those numbers from a view and passes the result to WheelStep.
 */
#include "ui/keyrules.h"
#include "ui/wheelstep.h"

#include <QVariant>

#include <algorithm>

namespace velmora {

namespace {

// The keypad modifier is left out, so Enter and the arrows of the numeric keypad still count as
// plain keys.
constexpr Qt::KeyboardModifiers held = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;

// Whether the item and every item above it are shown.
bool shown(const QQuickItem *item)
{
    for (; item; item = item->parentItem())
        if (!item->isVisible() || item->opacity() <= 0)
            return false;
    return true;
}

// Walks depth first and overwrites `found`, so a later sibling wins over an earlier one and a
// nested match over its ancestor. A hidden item rules out its whole subtree.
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

double clampedY(double y, double viewHeight, double contentHeight, double originY)
{
    // Content shorter than the view stays at originY; without the max the upper bound would fall
    // below the lower, which std::clamp does not allow.
    return std::clamp(y, originY, originY + std::max(0.0, contentHeight - viewHeight));
}

double scrolledByKey(ScrollKey key, double contentY, double viewHeight, double contentHeight, double originY)
{
    // A page keeps pageKeep of the old content in sight, but in a low view it still moves by half
    // the height.
    const double page = std::max(viewHeight - scrollsteps::pageKeep, viewHeight / 2);
    double y = contentY;
    switch (key) {
    case ScrollKey::None: break;
    case ScrollKey::LineUp: y -= scrollsteps::arrow; break;
    case ScrollKey::LineDown: y += scrollsteps::arrow; break;
    case ScrollKey::PageUp: y -= page; break;
    case ScrollKey::PageDown: y += page; break;
    case ScrollKey::Home: y = originY; break;
    // One view height too far; the clamp below brings it back to the last full view.
    case ScrollKey::End: y = originY + contentHeight; break;
    }
    return clampedY(y, viewHeight, contentHeight, originY);
}

double scrolledByWheel(int angleDeltaY, double contentY, double viewHeight, double contentHeight, double originY)
{
    // Fractional, so that a wheel reporting parts of a notch scrolls by the same part of the
    // distance.
    const double notches = double(angleDeltaY) / scrollsteps::notchAngle;
    return clampedY(contentY - notches * scrollsteps::wheelNotch, viewHeight, contentHeight, originY);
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
    // The walk below only looks downwards, so the area's ancestors are checked here.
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
    WheelStep::scrollTo(view,
                        scrolledByKey(k, view->property("contentY").toDouble(), view->height(),
                                      view->property("contentHeight").toDouble(),
                                      view->property("originY").toDouble()));
    // True for any scroll key, even when the view is already at its edge and does not move.
    return true;
}

// Moves no further than needed. A view of 400 at 100 with an item from 480 to 560 and a margin of
// 10 starts at 570 - 400 = 170. An item too large for the view is aligned by its start.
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

} // namespace velmora
