#pragma once
// What the walk over the client's views looks at in a view: whether it has
// settled, and whether its right-to-left layout is the mirror image of its
// left-to-right one.

#include <QColor>
#include <QHash>
#include <QPoint>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

class QQuickItem;
class QQuickWindow;

namespace velmora::testing {

// The boxes of the visible texts, images and buttons of a view, in the view
// root's coordinates, by item. Items that are hidden, transparent, empty,
// clipped away, outside the root or inside a part marked as laid out left to
// right (the property "keepsLeftToRight" set to true on it) are left out.
using Boxes = QHash<QQuickItem *, QRectF>;
Boxes checkedBoxes(QQuickItem *root);

// Why the view is not settled yet: a picture still loading, a spinner or a
// skeleton shown, a loader still loading (empty once settled).
// With `fades`, a picture still fading in counts as busy too.
QStringList busyParts(QQuickItem *root, bool fades = true);

// Waits until nothing in the view is busy (pictures loading at opacity 0
// included), no polish is pending, its boxes stayed where they were across
// two looks and, with `animations`, no animation of the window runs towards
// an end (this last for 3 s at most, unreported), all within `limit`. The
// parts still busy (or "moving") when the limit ran out; empty once settled.
QStringList waitSettled(QQuickWindow *window, QQuickItem *root,
                        std::chrono::milliseconds limit = std::chrono::seconds(20), bool animations = true);

// Lays the view out once more with layout mirroring switched off at its
// root and compares every box: in the right-to-left layout it must be the
// mirror image of its left-to-right box within the root (x' = width - x - w,
// the same y and size, within a pixel). The boxes that are not, described;
// mirroring is switched back on before it returns.
QStringList mirrorFailures(QQuickWindow *window, QQuickItem *root);

// A short description of an item for a report: its object name or type and
// the start of its text.
QString describeItem(QQuickItem *item);

// Sets LayoutMirroring.enabled (and childrenInherit) on an item.
void setMirroring(QQuickItem *item, bool enabled);

// The WCAG 2 relative luminance of an opaque colour, and the contrast ratio
// of two (from 1:1 to 21:1).
double relativeLuminance(const QColor &color);
double contrastRatio(const QColor &a, const QColor &b);

// The lowest contrast a text or icon item has with what is drawn behind it,
// with the colours and the window pixel where it was found.
struct Contrast
{
    double ratio = 0;
    QColor text;
    QColor background;
    QPoint at;
};
// The window is drawn with the item and once more with it hidden: the
// pixels its ink changes are its glyphs, and behind each the background is
// read from the second picture. The item's colour (with its opacity, over
// that background) is compared with each; the lowest ratio found, or
// nothing when the item draws nothing inside the window.
std::optional<Contrast> renderedContrast(QQuickWindow *window, QQuickItem *item);

} // namespace velmora::testing
