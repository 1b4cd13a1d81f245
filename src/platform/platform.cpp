/*
 * Holds the process-wide back-ends, one slot for each interface. A getter makes its instance
 * through the factory on first use, and a setter swaps the held pointer, so both work on the same
 * static.
 */
#include "platform/platform.h"

namespace velmora::platform {

namespace {

// One instance of an interface, made by its factory on first use.
template <typename Interface, std::unique_ptr<Interface> (*make)()>
struct Slot
{
    static std::unique_ptr<Interface> &held()
    {
        // Each pair of interface and factory instantiates its own Slot, and so has its own static
        // here.
        static std::unique_ptr<Interface> instance;
        return instance;
    }
    static Interface &get()
    {
        auto &instance = held();
        // Also true after a setter stored null, which is how the build's back-end returns.
        if (!instance)
            instance = make();
        return *instance;
    }
};

using IdentitySlot = Slot<DeviceIdentity, makeDeviceIdentity>;
using ProtectorSlot = Slot<SecretProtector, makeSecretProtector>;
using ProxySlot = Slot<ProxySettings, makeProxySettings>;
using LauncherSlot = Slot<Launcher, makeLauncher>;

} // namespace

DeviceIdentity &deviceIdentity()
{
    return IdentitySlot::get();
}

SecretProtector &secretProtector()
{
    return ProtectorSlot::get();
}

ProxySettings &proxySettings()
{
    return ProxySlot::get();
}

Launcher &launcher()
{
    return LauncherSlot::get();
}

void setDeviceIdentity(std::unique_ptr<DeviceIdentity> identity)
{
    // The assignment destroys the former instance, so references obtained earlier from
    // deviceIdentity() must not be used afterwards.
    IdentitySlot::held() = std::move(identity);
}

void setSecretProtector(std::unique_ptr<SecretProtector> protector)
{
    ProtectorSlot::held() = std::move(protector);
}

void setProxySettings(std::unique_ptr<ProxySettings> settings)
{
    ProxySlot::held() = std::move(settings);
}

void setLauncher(std::unique_ptr<Launcher> launcher)
{
    LauncherSlot::held() = std::move(launcher);
}

} // namespace velmora::platform
