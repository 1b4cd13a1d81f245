#pragma once

#include <QString>

#include <vector>

namespace velmora::platform {

// The call stack of the calling thread, for the log.

// Return addresses, innermost first, without this call's own frame and the
// `skip` frames above it. Empty where the system cannot tell.
std::vector<void *> captureStack(int skip = 0);

// One line per frame, "#0 " and what the system knows of the address
// (module, function and offset, or the module and offset only).
QString describeStack(const std::vector<void *> &frames);

} // namespace velmora::platform
