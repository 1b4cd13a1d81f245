#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// The rules of a shelf's paging arrows. Offsets are measured from the
// shelf's first item (whatever the layout direction), from 0 to maxOffset.
namespace shelf {

// A scroll within this many pixels of an end counts as being at that end.
inline constexpr double endSlack = 4;
// One page is this part of the visible width.
inline constexpr double pageFraction = 0.85;
inline constexpr int pageMs = 400;

// The list can scroll back towards its first item.
bool canBack(double offset);
// The list can scroll on towards its last item.
bool canForward(double offset, double maxOffset);
// Where one page in `direction` (-1 back, +1 forward) takes the list from
// `offset` with `extent` visible: held to [minOffset, maxOffset]; the offset
// itself when the inputs give no finite target.
double pageTarget(double offset, int direction, double extent, double minOffset, double maxOffset);
// The arrows' top within the row of items: level with the lower part of a poster.
double arrowTop(double itemWidth);

} // namespace shelf

// The rules above for QML.
class ShelfRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int pageMs READ pageMs CONSTANT)

public:
    using QObject::QObject;

    static int pageMs() { return shelf::pageMs; }
    Q_INVOKABLE static bool canBack(double offset) { return shelf::canBack(offset); }
    Q_INVOKABLE static bool canForward(double offset, double maxOffset) { return shelf::canForward(offset, maxOffset); }
    Q_INVOKABLE static double pageTarget(double offset, int direction, double extent, double minOffset,
                                         double maxOffset)
    {
        return shelf::pageTarget(offset, direction, extent, minOffset, maxOffset);
    }
    Q_INVOKABLE static double arrowTop(double itemWidth) { return shelf::arrowTop(itemWidth); }
};

} // namespace velmora
