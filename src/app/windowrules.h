#pragma once

#include <QColor>
#include <QSize>
#include <QString>

class QQuickWindow;

namespace velmora {

inline constexpr int preferredMinimumWidth = 960;
inline constexpr int preferredMinimumHeight = 600;
inline constexpr QRgb darkChromeColor = 0xFF0F1218;
inline constexpr QRgb lightChromeColor = 0xFFE9EBF0;
inline const QString windowTitle = QStringLiteral("Velmora");

// The smaller of the window's size and 960 by 600: a window that starts
// smaller keeps its size as its minimum. A dimension that is not a number
// counts as the preferred one.
QSize minimumSizeFor(double width, double height);
// The window's colour before the first frame: the light chrome only for "light".
QColor backgroundFor(const QString &storedTheme);
// The theme as stored, "dark" when missing or not a text.
QString storedTheme();

// Prepares the hidden window: no system title bar, out of full screen,
// maximised and minimised states undone, the minimum size, the background
// colour (also the native window's own, see nativebackground.h) and the
// title. Its size and position stay.
void prepareWindow(QQuickWindow *window, const QString &theme);
// Shows the window activated and gives it the keyboard focus, without waiting.
void showWindow(QQuickWindow *window);

} // namespace velmora
