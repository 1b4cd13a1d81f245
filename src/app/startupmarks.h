#pragma once

class QQuickWindow;

namespace velmora::startup {

// Start-up marks for the start-up benchmark. Only when the environment
// variable VELMORA_STARTUP_MARKS is "1", lines of the form
//   velmora-mark NAME MS
// go to standard output, MS being the monotonic clock in milliseconds (the
// clock the benchmark reads when it starts the process). Otherwise nothing
// is printed and nothing is watched.
bool marksEnabled();
void mark(const char *name);

// Marks "first-frame" when the window's first frame has been swapped to the
// screen, and "shell-frame" when the first frame holding the main view (the
// boot ready) has.
void watchFrames(QQuickWindow *window);

} // namespace velmora::startup
