#pragma once
// The Windows runner's side of the native channel "velmora/native", over the
// Win32 layer: notifications, taskbar progress of the main window, showing a
// file in explorer and the folder picker.

#include "../nativechannel.h"

#include <functional>

namespace velmora::win32 {

class Win32NativeChannel final : public platform::NativeChannel
{
public:
    // The main window (an HWND), asked at every call; null before it exists.
    explicit Win32NativeChannel(std::function<void *()> mainWindow);

    void invoke(const std::string &method, const platform::NativeValue &argument, platform::NativeReply reply) override;

private:
    std::function<void *()> mainWindow_;
};

} // namespace velmora::win32
