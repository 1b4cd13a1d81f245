#pragma once

// WCAG 2 contrast of what a view draws: the relative luminance of a colour,
// the ratio of two opaque colours, and a translucent foreground laid over
// what lies behind it (as the scene graph blends, in sRGB).

#include <QColor>

#include <algorithm>
#include <cmath>

namespace velmora::testing {

inline double luminance(const QColor &c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The colour `top` gives when it is drawn over the opaque `below`.
inline QColor over(const QColor &top, const QColor &below)
{
    const double a = top.alphaF();
    const auto mix = [a](double t, double b) { return t * a + b * (1 - a); };
    return QColor::fromRgbF(float(mix(top.redF(), below.redF())), float(mix(top.greenF(), below.greenF())),
                            float(mix(top.blueF(), below.blueF())));
}

// The ratio of `foreground` (translucent or not) drawn over the opaque `background`.
inline double contrast(const QColor &foreground, const QColor &background)
{
    const double la = luminance(over(foreground, background)), lb = luminance(background);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace velmora::testing
