#pragma once

#include "core/base/json.h"

#include <QString>

namespace velmora {

// The machine's identity as the presence reports carry it.
struct DeviceInfo
{
    QString machineGuid; // empty when it cannot be read
    QString name; // the readable system name, "Windows 11 (22631)"
};

// Reads the identity through the platform back-end.
DeviceInfo readDeviceInfo();

// "Windows" for 0, else the release the build belongs to followed by the build.
QString windowsName(qint64 build);

// The presence fields "fingerprint", "deviceId" and "appVersion", in this
// order, worked out at the first call and reused for the process.
const Json &deviceFields();
// Forgets the worked-out fields (tests).
void resetDeviceFields();

} // namespace velmora
