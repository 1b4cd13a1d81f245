/*
 * Decides when a shelf's arrows can page, how far a page goes and where the arrows sit.
 */
#include "ui/shelf.h"

#include <algorithm>
#include <cmath>

namespace velmora::shelf {

bool canBack(double offset)
{
    return offset > endSlack;
}

bool canForward(double offset, double maxOffset)
{
    return offset < maxOffset - endSlack;
}

double pageTarget(double offset, int direction, double extent, double minOffset, double maxOffset)
{
    const double step = direction < 0 ? -1.0 : direction > 0 ? 1.0 : 0.0;
    // From offset 100 with 1000 visible, forward gives 100 + 850 = 950.
    const double target = offset + step * extent * pageFraction;
    if (!std::isfinite(target) || std::isnan(minOffset) || std::isnan(maxOffset))
        return offset;
    // std::clamp needs ordered bounds, so a maxOffset below minOffset counts as minOffset.
    return std::clamp(target, minOffset, std::max(minOffset, maxOffset));
}

double arrowTop(double itemWidth)
{
    return 6 + itemWidth * 0.75 - 22;
}

} // namespace velmora::shelf
