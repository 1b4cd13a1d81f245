#include "app/nativebackground.h"

#include <QGuiApplication>
#include <QWindow>

#if defined(VELMORA_HAVE_XCB) && QT_CONFIG(xcb) && !defined(_WIN32)
#include <cstdlib>
#include <xcb/xcb.h>
#endif

namespace velmora {

void paintNativeBackground(QWindow *window, const QColor &colour)
{
#if defined(VELMORA_HAVE_XCB) && QT_CONFIG(xcb) && !defined(_WIN32)
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const auto id = xcb_window_t(window->winId());
    // The pixel is the colour itself in the true-colour visuals of 24 and 32
    // bits that windows of OpenGL get; other depths keep no background.
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
    const int depth = geometry ? geometry->depth : 0;
    std::free(geometry);
    if (depth != 24 && depth != 32)
        return;
    uint32_t pixel = colour.rgb() & 0xFFFFFF;
    if (depth == 32)
        pixel |= 0xFF000000;
    xcb_change_window_attributes(connection, id, XCB_CW_BACK_PIXEL, &pixel);
    xcb_flush(connection);
#else
    Q_UNUSED(window);
    Q_UNUSED(colour);
#endif
}

} // namespace velmora
