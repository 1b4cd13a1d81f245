#pragma once

#include <chrono>
#include <functional>

class QQuickWindow;

namespace velmora::startup {

struct FirstFrameTiming
{
    // How long start-up waits for the first frame of a window that may never
    // be drawn (one that stays hidden or covered) before it goes on.
    static std::chrono::milliseconds limit; // 1 s
};

// Runs `next` once on the UI thread: as soon as the window's first frame is
// on the screen, at the latest after FirstFrameTiming::limit. The window is
// shown before; what the first frame does not need (the root view above all)
// goes into `next`, so that the window is drawn in its background colour as
// soon as an empty window would be.
void afterFirstFrame(QQuickWindow *window, std::function<void()> next);

// Runs `next` once on the UI thread, once the first frame holding the shell
// (the boot ready, its main view made) is on the screen: for work that must
// not delay that frame but should be done soon after it. Never when the boot
// does not get ready.
void afterShellFrame(QQuickWindow *window, std::function<void()> next);

} // namespace velmora::startup
