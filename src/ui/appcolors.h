#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// The thirteen colour roles that every view paints with, one constant set per
// theme. Views read the set in force from Theme.colors.
class AppColors
{
    Q_GADGET
    QML_VALUE_TYPE(appColors)
    Q_PROPERTY(QColor background MEMBER background CONSTANT)
    Q_PROPERTY(QColor chrome MEMBER chrome CONSTANT)
    Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
    Q_PROPERTY(QColor raised MEMBER raised CONSTANT)
    Q_PROPERTY(QColor border MEMBER border CONSTANT)
    Q_PROPERTY(QColor borderStrong MEMBER borderStrong CONSTANT)
    Q_PROPERTY(QColor hover MEMBER hover CONSTANT)
    Q_PROPERTY(QColor pressed MEMBER pressed CONSTANT)
    Q_PROPERTY(QColor text MEMBER text CONSTANT)
    Q_PROPERTY(QColor textMuted MEMBER textMuted CONSTANT)
    Q_PROPERTY(QColor textDim MEMBER textDim CONSTANT)
    Q_PROPERTY(QColor danger MEMBER danger CONSTANT)
    Q_PROPERTY(QColor shadow MEMBER shadow CONSTANT)
    Q_PROPERTY(QColor orangeText MEMBER orangeText CONSTANT)
    Q_PROPERTY(QColor goldText MEMBER goldText CONSTANT)
    Q_PROPERTY(QColor greenText MEMBER greenText CONSTANT)
    Q_PROPERTY(QColor dangerText MEMBER dangerText CONSTANT)
    Q_PROPERTY(QColor brandText MEMBER brandText CONSTANT)
    Q_PROPERTY(QColor blueText MEMBER blueText CONSTANT)

public:
    QColor background; // page background, boot screen, default text box fill
    QColor chrome; // window frame behind the title bar and the rail
    QColor surface; // cards, panels, dialogs, select buttons, poster frames
    QColor raised; // tooltips, toasts, pop-up menus, skeletons
    QColor border; // hairlines and idle borders
    QColor borderStrong; // dialog, tooltip and toast borders, ghost button, spinner track
    QColor hover; // hover fill
    QColor pressed; // pressed fill
    QColor text; // primary text and icons
    QColor textMuted; // secondary text
    QColor textDim; // hints, subtitles, text box icons
    QColor danger; // error colour
    QColor shadow; // drop shadows (offset 0,12, blur 32)

    // Not roles: the fixed accents as this set draws them as text, icons and
    // focus rings on its own surfaces (background, chrome, surface, raised),
    // each at 4.5:1 or more there, and on the status chips' tints of them. The dark set keeps the accents themselves
    // where they reach that; the light set has darker variants, since the
    // accents were chosen for dark surfaces (gold on light grey is 1.4:1).
    QColor orangeText; // links, mentions, labels, the focus ring
    QColor goldText; // VIP marks, ratings
    QColor greenText; // positive statuses and ticks
    QColor dangerText; // refusals and failures in the danger accent
    QColor brandText; // brand-red marks and icons
    QColor blueText; // the blue group marks

    static const AppColors &dark();
    static const AppColors &light();

    // The set at fraction t of a theme change from a to b. Roles are never
    // blended: a below the midpoint, b from 0.5 on (a again without b).
    static const AppColors &lerp(const AppColors &a, const AppColors *b, double t);

    friend bool operator==(const AppColors &, const AppColors &) = default;
};

// Accents that are the same in both themes.
namespace accent {
inline constexpr QRgb brandRed = 0xFFFB3A3A; // primary actions, count badges
inline constexpr QRgb brandRedHover = 0xFFFF5252; // a brand-red mark under the pointer
// The brand red as a fill under white text or icons (primary buttons, count
// badges, checked boxes, selected tabs): the same hue, deep enough for white
// to read at 4.5:1 (5.03:1, and 4.54:1 under the pointer), which the plain
// brand red (3.64:1) and its hover (3.19:1) do not reach.
inline constexpr QRgb brandFill = 0xFFD13030;
inline constexpr QRgb brandFillHover = 0xFFDE3333;
inline constexpr QRgb orange = 0xFFFF9800; // selection, focus, links, spinner arc
inline constexpr QRgb onOrange = 0xFF1A1000; // text on an orange fill
inline constexpr QRgb dangerRed = 0xFFF04438; // refused statuses, outlined danger button
inline constexpr QRgb dangerFill = 0xFFD92D20; // filled danger button
inline constexpr QRgb green = 0xFF30D158; // positive statuses
inline constexpr double selectionOpacity = 0.35; // orange text selection
} // namespace accent

} // namespace velmora

Q_DECLARE_METATYPE(velmora::AppColors)
