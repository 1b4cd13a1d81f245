// The Windows back-end of the device identity: the machine id and build
// number from the registry, through the Win32 layer.
#include "platform/deviceidentity.h"

#include "win32api.h"

namespace velmora::platform {

namespace {

class WindowsDeviceIdentity final : public DeviceIdentity
{
public:
    std::optional<QString> machineId() const override
    {
        const auto guid = win32::machineGuid();
        if (!guid || guid->empty())
            return std::nullopt;
        return QString::fromStdWString(*guid);
    }

    std::optional<qint64> windowsBuild() const override
    {
        const auto version = win32::windowsVersion();
        if (!version)
            return std::nullopt;
        bool ok = false;
        const qint64 build = QString::fromStdWString(version->buildNumber).toLongLong(&ok);
        return ok ? std::optional<qint64>(build) : std::nullopt;
    }

    std::optional<QString> systemName() const override { return std::nullopt; }
};

} // namespace

std::unique_ptr<DeviceIdentity> makeDeviceIdentity()
{
    return std::make_unique<WindowsDeviceIdentity>();
}

} // namespace velmora::platform
