/*
 * Reads the machine's id from the system's id files and builds the system's name from what Qt
 * reports about the product and the kernel. Whatever cannot be read comes back absent.
 */
#include "platform/deviceidentity.h"

#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>

namespace velmora::platform {

namespace {

std::optional<QString> firstLineOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reads at most 4096 bytes, and the trim drops the line's end, which the check of the id's
    // form relies on.
    const QString line = QString::fromUtf8(file.readLine(4096)).trimmed();
    if (line.isEmpty())
        return std::nullopt;
    return line;
}

class PosixDeviceIdentity final : public DeviceIdentity
{
public:
    std::optional<QString> machineId() const override
    {
        // systemd's id, else the older D-Bus one; both are 32 hex characters.
        static const QRegularExpression form(QStringLiteral("^[0-9a-fA-F]{32}$"));
        for (const char *path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
            // A file that is missing, empty or of another form passes the turn to the next path.
            const auto id = firstLineOf(QString::fromLatin1(path));
            if (id && form.match(*id).hasMatch())
                return id->toLower();
        }
        return std::nullopt;
    }

    std::optional<qint64> windowsBuild() const override { return std::nullopt; }

    std::optional<QString> systemName() const override
    {
        QString name = QSysInfo::prettyProductName();
        if (name.isEmpty())
            name = QSysInfo::kernelType();
        const QString release = QSysInfo::kernelVersion();
        // Without a kernel release the name stands alone, with no empty parentheses.
        return release.isEmpty() ? name : name + QStringLiteral(" (") + release + QLatin1Char(')');
    }
};

} // namespace

std::unique_ptr<DeviceIdentity> makeDeviceIdentity()
{
    return std::make_unique<PosixDeviceIdentity>();
}

} // namespace velmora::platform
