#pragma once

#include <QObject>
#include <QPoint>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// How the keyboard and the mouse wheel move the page area and press buttons.
namespace scrollsteps {
inline constexpr double line = 20; // one line of page text (13 px at 1.6)
inline constexpr double arrow = 2 * line; // Up and Down
inline constexpr double wheelNotch = 3 * line; // one notch (120 eighths of a degree) of a mouse wheel
inline constexpr double pageKeep = 2 * line; // Page Up and Down keep this much of what was in view
inline constexpr int notchAngle = 120;
} // namespace scrollsteps

// Enter, Return (the keypad's too) and Space without modifiers press the
// focused button.
bool isPressKey(int key, Qt::KeyboardModifiers modifiers);

enum class ScrollKey { None, LineUp, LineDown, PageUp, PageDown, Home, End };
// Up, Down, Page Up, Page Down, Home and End without modifiers.
ScrollKey scrollKeyOf(int key, Qt::KeyboardModifiers modifiers);

// The one scroll rule of every scroll view: its top is its originY (a list
// view's header lies above 0, and rows measured above the first ones made
// move it), its end originY + contentHeight - viewHeight (its top when the
// content is shorter than the view). Where the view is asked to go is kept
// between the two.
double clampedY(double y, double viewHeight, double contentHeight, double originY);

// Where a view of viewHeight showing contentHeight from contentY comes to
// rest after the key: always between its top and its end.
double scrolledByKey(ScrollKey key, double contentY, double viewHeight, double contentHeight, double originY = 0);

// Where a mouse wheel's turn of angleDeltaY (eighths of a degree, positive
// away from the user, that is up) takes the view: a fixed step per notch,
// in proportion for the finer steps of high-resolution wheels.
double scrolledByWheel(int angleDeltaY, double contentY, double viewHeight, double contentHeight, double originY = 0);

// A wheel event comes from a notched mouse wheel, not from a touchpad: no
// pixel distance, no scroll phase, and a vertical turn only. Touchpads
// (pixel distances or phases) keep the view's own smooth scrolling.
bool isNotchedWheel(QPoint angleDelta, QPoint pixelDelta, Qt::ScrollPhase phase);

// The rules for QML, and the page area's scrolling by keys.
class KeyRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static bool isPressKey(int key, int modifiers);
    // The page scroll view shown in the area: the last visible item below it
    // that is marked as one (its "pageScroll" property), so the top page's
    // when two are drawn; null when there is none.
    Q_INVOKABLE static QQuickItem *pageScrollIn(QQuickItem *area);
    // Scrolls the view (a Flickable) for a scroll key; false for other keys
    // and without a view, so the key goes on.
    Q_INVOKABLE static bool scrollByKey(QQuickItem *view, int key, int modifiers);
};

// Where a view showing [viewStart, viewStart + viewSize) along one axis comes
// to rest so that [itemStart, itemEnd) shows with `margin` around it (its
// start when it is larger than the view), moving the least it takes, and
// never past [minStart, maxStart].
double revealedStart(double viewStart, double viewSize, double itemStart, double itemEnd, double margin,
                     double minStart, double maxStart);

} // namespace velmora
