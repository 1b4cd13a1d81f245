#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace velmora::platform {

// What the operating system tells about the machine the client runs on.
class DeviceIdentity
{
public:
    virtual ~DeviceIdentity() = default;
    // A stable id of the machine; absent when it cannot be read.
    virtual std::optional<QString> machineId() const = 0;
    // The Windows build number; absent on other systems or when it cannot be read.
    virtual std::optional<qint64> windowsBuild() const = 0;
    // A readable name of a system other than Windows ("Debian GNU/Linux 12 (6.1.0-18-amd64)");
    // absent on Windows, whose name is made from the build number.
    virtual std::optional<QString> systemName() const = 0;
};

// The back-end of this build.
std::unique_ptr<DeviceIdentity> makeDeviceIdentity();

} // namespace velmora::platform
