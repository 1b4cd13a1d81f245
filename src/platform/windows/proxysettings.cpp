// The Windows back-end of the proxy settings: the current user's Internet
// Settings through the Win32 layer.
#include "platform/proxysettings.h"

#include "win32api.h"

namespace velmora::platform {

namespace {

class WindowsProxySettings final : public ProxySettings
{
public:
    std::optional<ProxyValues> read() const override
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
};

} // namespace

std::unique_ptr<ProxySettings> makeProxySettings()
{
    return std::make_unique<WindowsProxySettings>();
}

} // namespace velmora::platform
