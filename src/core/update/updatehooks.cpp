#include "core/update/updatehooks.h"

#include "core/base/errors.h"

#include "platform/platform.h"

namespace velmora {

const QStringList &installerSwitches()
{
    static const QStringList switches = {QStringLiteral("/VERYSILENT"), QStringLiteral("/SUPPRESSMSGBOXES"),
                                         QStringLiteral("/NORESTART"), QStringLiteral("/UPDATE")};
    return switches;
}

void startInstaller(const QString &installerPath)
{
    if (!platform::launcher().startProcess(installerPath, installerSwitches()))
        throw AppError(QStringLiteral("cannot start the installer ") + installerPath);
}

} // namespace velmora
