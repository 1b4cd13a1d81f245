#pragma once

#include "platform/deviceidentity.h"
#include "platform/secretprotector.h"

#include <memory>

namespace velmora::platform {

// The process-wide back-ends, made on first use from the build's platform.
// Tests put fakes in their place.
DeviceIdentity &deviceIdentity();
SecretProtector &secretProtector();
void setDeviceIdentity(std::unique_ptr<DeviceIdentity> identity);
void setSecretProtector(std::unique_ptr<SecretProtector> protector);

} // namespace velmora::platform
