#pragma once

// Every interface of this folder follows one pattern:
//   <interface>.h           the abstract class and its factory make<Interface>()
//   posix/<interface>.cpp   the back-end of free desktops
//   windows/<interface>.cpp the back-end of Windows (over the Win32 layer, win32/)
// The build compiles one back-end folder (CMakeLists.txt), so the factory
// gives that system's back-end. The process-wide instances below are made
// with it on first use; tests put fakes in their place (tests/support).
// The native channel is the one exception to the lazy instance: start-up makes
// it with the main window and hands it to Native::setChannel.

#include "platform/deviceidentity.h"
#include "platform/launcher.h"
#include "platform/proxysettings.h"
#include "platform/secretprotector.h"

#include <memory>

namespace velmora::platform {

DeviceIdentity &deviceIdentity();
SecretProtector &secretProtector();
ProxySettings &proxySettings();
Launcher &launcher();

// Null puts the build's back-end back (made again on the next use).
void setDeviceIdentity(std::unique_ptr<DeviceIdentity> identity);
void setSecretProtector(std::unique_ptr<SecretProtector> protector);
void setProxySettings(std::unique_ptr<ProxySettings> settings);
void setLauncher(std::unique_ptr<Launcher> launcher);

} // namespace velmora::platform
