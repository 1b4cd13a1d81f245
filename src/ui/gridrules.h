#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// The poster grid's measures for the width it is given.
namespace postgrid {

inline constexpr double minTile = 150;
inline constexpr double columnGap = 16;
inline constexpr double rowGap = 22;
// Under the 2:3 poster: the gap, the title line and the year line.
inline constexpr double captionHeight = 8 + 22 + 18;
// Placeholder cells after the items while a page loads, and of an empty
// list before its first page.
inline constexpr int morePlaceholders = 6;
inline constexpr int firstPlaceholders = 18;
// Less than this much content below the visible part asks for the next page.
inline constexpr double loadAhead = 700;

struct Metrics
{
    int columns = 1;
    double tileWidth = 0;
    double cellHeight = 0;
};
Metrics metrics(double width);

// Whether less than loadAhead of the content lies below the visible part.
bool nearEnd(double contentHeight, double contentY, double viewportHeight);

} // namespace postgrid

// The grid's rules for QML.
class GridRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double columnGap READ columnGap CONSTANT)
    Q_PROPERTY(double rowGap READ rowGap CONSTANT)

public:
    using QObject::QObject;

    static double columnGap() { return postgrid::columnGap; }
    static double rowGap() { return postgrid::rowGap; }
    Q_INVOKABLE static bool nearEnd(double contentHeight, double contentY, double viewportHeight)
    {
        return postgrid::nearEnd(contentHeight, contentY, viewportHeight);
    }
};

} // namespace velmora
