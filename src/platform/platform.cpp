#include "platform/platform.h"

namespace velmora::platform {

namespace {
std::unique_ptr<DeviceIdentity> &identitySlot()
{
    static std::unique_ptr<DeviceIdentity> slot;
    return slot;
}
std::unique_ptr<SecretProtector> &protectorSlot()
{
    static std::unique_ptr<SecretProtector> slot;
    return slot;
}
} // namespace

DeviceIdentity &deviceIdentity()
{
    auto &slot = identitySlot();
    if (!slot)
        slot = makeDeviceIdentity();
    return *slot;
}

SecretProtector &secretProtector()
{
    auto &slot = protectorSlot();
    if (!slot)
        slot = makeSecretProtector();
    return *slot;
}

void setDeviceIdentity(std::unique_ptr<DeviceIdentity> identity)
{
    identitySlot() = std::move(identity);
}

void setSecretProtector(std::unique_ptr<SecretProtector> protector)
{
    protectorSlot() = std::move(protector);
}

} // namespace velmora::platform
