/*
 * Defines the process-wide values; the user agent is built on each call, so it follows appVersion.
 */
#include "core/base/appinfo.h"

#include <velmora/settings.h>

namespace velmora {

QString appVersion = QString::fromLatin1(settings::appVersion);
QString authToken;
QString apiBase;
qint64 serverClockOffset = 0;

QString userAgent()
{
    return QStringLiteral("VelmoraDesktop/") + appVersion;
}

} // namespace velmora
