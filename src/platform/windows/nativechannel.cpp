// The Windows back-end of the native channel: the Win32 layer's channel,
// which shows progress on the main window's taskbar button and owns the
// folder picker by it.
#include "platform/nativechannel.h"

#include "platform/win32/nativechannel.h"

namespace velmora::platform {

std::unique_ptr<NativeChannel> makeNativeChannel(WindowHandle mainWindow)
{
    return std::make_unique<win32::Win32NativeChannel>(std::move(mainWindow));
}

} // namespace velmora::platform
