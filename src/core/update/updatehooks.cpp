#include "core/update/updatehooks.h"

#include "core/base/errors.h"

#include "platform/platform.h"

#include <QFile>

namespace velmora {

const QStringList &installerSwitches()
{
    static const QStringList switches = {QStringLiteral("/VERYSILENT"), QStringLiteral("/SUPPRESSMSGBOXES"),
                                         QStringLiteral("/NORESTART"), QStringLiteral("/UPDATE")};
    return switches;
}

void startInstaller(const QString &installerPath)
{
#ifndef Q_OS_WIN
    // Elsewhere a program runs only with its execute bit; the verified file
    // lies in a folder of its own that only this user can enter.
    QFile::setPermissions(installerPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
#endif
    if (!platform::launcher().startProcess(installerPath, installerSwitches()))
        throw AppError(QStringLiteral("cannot start the installer ") + installerPath);
}

} // namespace velmora
