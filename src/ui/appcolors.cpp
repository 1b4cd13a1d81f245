/*
 * Builds the two constant colour sets, dark and light, and picks one of them during a theme
 * change. Each set is a static made on the first call and handed out by reference, so lerp returns
 * one of its arguments and copies no colour.
 */
#include "ui/appcolors.h"

namespace velmora {

namespace {

// Keeps the alpha byte, which QColor's own QRgb constructor drops: 0x14FFFFFF stays white at alpha
// 20 of 255 instead of turning opaque.
QColor argb(QRgb value)
{
    return QColor::fromRgba(value);
}

} // namespace

const AppColors &AppColors::dark()
{
    // The values fill the members by position, so their order must match the declaration order in
    // the class.
    static const AppColors set{
        argb(0xFF0A0C10),
        argb(0xFF0F1218),
        argb(0xFF161D27),
        argb(0xFF1E2734),
        argb(0x14FFFFFF),
        argb(0x29FFFFFF),
        argb(0x0FFFFFFF),
        argb(0x1AFFFFFF),
        argb(0xFFFFFFFF),
        argb(0xFFA6AEBB),
        argb(0xFF6D7684),
        argb(0xFFFF453A),
        argb(0x80000000),
        // orangeText, goldText, greenText, dangerText, brandText, blueText
        argb(0xFFFF9800),
        argb(0xFFF5C518),
        argb(0xFF30D158),
        argb(0xFFFF6B5E),
        argb(0xFFFF5252),
        argb(0xFF6AA5FF),
    };
    return set;
}

const AppColors &AppColors::light()
{
    static const AppColors set{
        argb(0xFFF3F4F7),
        argb(0xFFE9EBF0),
        argb(0xFFFFFFFF),
        argb(0xFFE9ECF1),
        argb(0x17000000),
        argb(0x2E000000),
        argb(0x0D000000),
        argb(0x17000000),
        argb(0xFF12161D),
        argb(0xFF586170),
        argb(0xFF8B93A0),
        argb(0xFFD92D20),
        argb(0x29000000),
        // orangeText, goldText, greenText, dangerText, brandText, blueText
        argb(0xFFA15000),
        argb(0xFF856300),
        argb(0xFF167531),
        argb(0xFFBB271B),
        argb(0xFFC2191F),
        argb(0xFF1D5FD1),
    };
    return set;
}

const AppColors &AppColors::lerp(const AppColors &a, const AppColors *b, double t)
{
    if (!b || t < 0.5)
        return a;
    return *b;
}

} // namespace velmora
