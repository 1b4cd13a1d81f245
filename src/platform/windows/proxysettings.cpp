// The Windows back-end of the proxy settings: the current user's Internet
// Settings through the Win32 layer.
#include "platform/proxysettings.h"

#include "win32api.h"

namespace velmora::platform {

std::optional<ProxyValues> readProxyValues()
{
    const auto values = win32::readProxyValues();
    if (!values)
        return std::nullopt;
    ProxyValues out;
    out.enable = qint64(values->enable);
    out.server = QString::fromStdWString(values->server);
    out.override = QString::fromStdWString(values->override);
    return out;
}

} // namespace velmora::platform
