#pragma once

#include <functional>

namespace velmora::platform {

// Keeps the display awake (no screen saver, no sleep) while on. Call it from
// the UI thread only: on Windows the request belongs to the calling thread.
// Elsewhere it does nothing.
void keepDisplayAwake(bool on);

// Puts another back-end in place (tests record the calls); null restores the
// build's own.
void setDisplayAwakeBackend(std::function<void(bool on)> backend);

} // namespace velmora::platform
