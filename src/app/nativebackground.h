#pragma once

#include <QColor>

class QWindow;

namespace velmora {

// Gives the native window a background of its own in the colour, so that the
// window system paints it from the moment the window is mapped, before the
// first frame is drawn (and in areas a resize uncovers), instead of leaving
// whatever was on the screen, black under most compositors. On X11 only
// (the background pixel of the window); elsewhere nothing is done. Creates
// the native window when it does not exist yet.
void paintNativeBackground(QWindow *window, const QColor &colour);

} // namespace velmora
