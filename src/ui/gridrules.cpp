/*
 * Derives the poster grid's columns and tile size from its width, and tells when scrolling has
 * come close enough to the end.
 */
#include "ui/gridrules.h"

#include "ui/furniture.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace postgrid {

Metrics metrics(double width)
{
    Metrics m;
    m.columns = autoFillColumns(width, minTile, columnGap);
    const double w = std::isfinite(width) ? std::max(0.0, width) : 0.0;
    // A width of 980 gives 6 columns of 150, 273 high.
    m.tileWidth = std::max(0.0, (w - columnGap * (m.columns - 1)) / m.columns);
    m.cellHeight = m.tileWidth * 1.5 + captionHeight;
    return m;
}

bool nearEnd(double contentHeight, double contentY, double viewportHeight)
{
    // NaN compares false: no load on unknown measures.
    return contentHeight - (contentY + viewportHeight) < loadAhead;
}

} // namespace postgrid

} // namespace velmora
