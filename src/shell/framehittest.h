#pragma once

class QWindow;

namespace velmora {

// The frameless window keeps the system's resize borders and snapping on
// Windows: a native event filter gives the window a resizable frame without
// a caption and answers the hit test at the edges. Elsewhere it does nothing.
void installFrameHitTest(QWindow *window);

} // namespace velmora
