#pragma once

#include <QString>

namespace velmora::startup {

// When a step before the application's window fails: logs it (when the log
// is open), shows the failure with its detail in a window of its own until
// the user closes it, and gives the exit code 1. With a screenshot asked for
// (VELMORA_SCREENSHOT), the picture is taken once the window has settled and
// the window closes by itself.
int showStartFailure(const QString &detail);

} // namespace velmora::startup
