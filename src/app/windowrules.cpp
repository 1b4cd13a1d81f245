/*
 * Turns a theme name and a window's current size into the look and limits of a frameless window,
 * then shows it. Preparation belongs before showing, while the window is hidden; showing only
 * lifts minimisation and asks for focus. The theme comes from the process-wide store, and reads as
 * "dark" while that store does not exist.
 */
#include "app/windowrules.h"

#include "app/nativebackground.h"
#include "core/store/storage.h"

#include <QQuickWindow>

#include <cmath>

namespace velmora {

QSize minimumSizeFor(double width, double height)
{
    // The finite test comes first because converting NaN or an infinity to int is undefined. A
    // width of 800.7 gives 800, the fraction being dropped, and 1280 gives 960.
    const auto clamp = [](double value, int preferred) {
        if (!std::isfinite(value))
            return preferred;
        return value < preferred ? int(value) : preferred;
    };
    return {clamp(width, preferredMinimumWidth), clamp(height, preferredMinimumHeight)};
}

QColor backgroundFor(const QString &theme)
{
    return QColor::fromRgba(theme == QStringLiteral("light") ? lightChromeColor : darkChromeColor);
}

QString storedTheme()
{
    return storage ? storage->getString(QStringLiteral("theme"), QStringLiteral("dark")) : QStringLiteral("dark");
}

void prepareWindow(QQuickWindow *window, const QString &theme)
{
    window->setFlags(window->flags() | Qt::Window | Qt::FramelessWindowHint);
    Qt::WindowStates states = window->windowStates();
    states &= ~(Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized);
    window->setWindowStates(states);
    window->setMinimumSize(minimumSizeFor(window->width(), window->height()));
    window->setColor(backgroundFor(theme));
    // Also the native window's own, painted by the window system until the
    // first frame is drawn.
    paintNativeBackground(window, backgroundFor(theme));
    window->setTitle(windowTitle);
}

void showWindow(QQuickWindow *window)
{
    if (window->windowStates() & Qt::WindowMinimized)
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->show();
    window->requestActivate();
}

} // namespace velmora
