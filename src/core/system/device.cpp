/*
 * Builds the JSON fields that identify this machine in reports and keeps them in a function-local
 * cache. The first deviceFields() call reads the platform identity, settles on an id (the
 * machine's own, else a stored one, else a fresh random one), hashes it and fills the cache, which
 * later calls return by reference. resetDeviceFields() empties the cache, so a reference taken
 * before it must not be used afterwards.
 */
#include "core/system/device.h"

#include "core/base/appinfo.h"
#include "core/net/request.h"
#include "core/store/storage.h"
#include "platform/platform.h"

#include <velmora/settings.h>

#include <QCryptographicHash>

#include <optional>

namespace velmora {

namespace {
std::optional<Json> &cachedFields()
{
    static std::optional<Json> fields;
    return fields;
}
} // namespace

QString windowsName(qint64 build)
{
    if (build == 0)
        return QStringLiteral("Windows");
    QString prefix;
    // Tested from the newest release down, so one lower bound per step is enough: 22631 gives
    // "Windows 11 (22631)" and 19045 gives "Windows 10 (19045)". Builds 9200 to 9599 are left for
    // the last branch.
    if (build > 21999)
        prefix = QStringLiteral("Windows 11 (");
    else if (build > 10239)
        prefix = QStringLiteral("Windows 10 (");
    else if (build > 9599)
        prefix = QStringLiteral("Windows 8.1 (");
    else if (build < 9200)
        prefix = QStringLiteral("Windows 7 (");
    else
        prefix = QStringLiteral("Windows 8 (");
    return prefix + QString::number(build) + QLatin1Char(')');
}

DeviceInfo readDeviceInfo()
{
    const auto &identity = platform::deviceIdentity();
    DeviceInfo info;
    info.machineGuid = identity.machineId().value_or(QString());
    if (const auto name = identity.systemName())
        info.name = *name;
    else
        info.name = windowsName(identity.windowsBuild().value_or(0));
    return info;
}

const Json &deviceFields()
{
    auto &fields = cachedFields();
    if (fields)
        return *fields;
    const DeviceInfo info = readDeviceInfo();
    QString id = info.machineGuid;
    if (id.isEmpty() && storage)
        id = storage->getString(QStringLiteral("deviceId"));
    if (id.isEmpty()) {
        id = randomHex();
        // Stored so that the next start hashes the same id; without storage the fingerprint lasts
        // only as long as the cache.
        if (storage)
            storage->set(QStringLiteral("deviceId"), toStd(id));
    }
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray(settings::fingerprintPrefix) + id.toUtf8(), QCryptographicHash::Sha256);
    Json out = Json::object();
    out["fingerprint"] = digest.toHex().toStdString();
    // The field named "deviceId" carries the readable system name; the id itself goes out only
    // inside the hash above.
    out["deviceId"] = toStd(info.name);
    out["appVersion"] = toStd(appVersion);
    fields = std::move(out);
    return *fields;
}

void resetDeviceFields()
{
    cachedFields().reset();
}

} // namespace velmora
