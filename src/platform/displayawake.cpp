/*
 * Sends each keep-awake request to the replacement back-end if one is set, else to the system
 * call.
 */
#include "platform/displayawake.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include "win32api.h"
#endif

namespace velmora::platform {

namespace {

std::function<void(bool)> &replacement()
{
    // Made on first use, so it exists whichever function comes first; empty means no replacement.
    static std::function<void(bool)> backend;
    return backend;
}

void systemKeepDisplayAwake(bool on)
{
#ifdef Q_OS_WIN
    win32::keepDisplayAwake(on);
#else
    Q_UNUSED(on);
#endif
}

} // namespace

void keepDisplayAwake(bool on)
{
    if (replacement())
        replacement()(on);
    else
        systemKeepDisplayAwake(on);
}

void setDisplayAwakeBackend(std::function<void(bool on)> backend)
{
    replacement() = std::move(backend);
}

} // namespace velmora::platform
