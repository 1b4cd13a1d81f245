// The proxy settings: the server text and its bypass list as the system keeps
// them (and as the environment gives them), the per-URL choice, and the proxy
// text a client is handed.
#include "fuzzsupport.h"

#include "core/net/systemproxy.h"
#include "platform/platform.h"
#include "platform/proxysettings.h"

#include <cstdlib>

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The server text, the bypass list, an address and a proxy text, apart at 0x00.
    const QList<QByteArray> parts = fuzzing::partsOf(data, size, 4);
    const QString server = QString::fromUtf8(parts[0]);
    const QString bypass = QString::fromUtf8(parts[1]);
    const QUrl address(QString::fromUtf8(parts[2]));

    static qint64 now = 0;
    now += SystemProxy::rereadInterval.count(); // read the source again every time
    SystemProxy::setClock([] { return now; });
    SystemProxy::setSource([&]() -> std::optional<platform::ProxyValues> {
        return platform::ProxyValues{1, server, bypass};
    });
    const QString choice = SystemProxy::findProxy(address);
    if (choice != u"DIRECT" && !(choice.startsWith(u"PROXY ") && choice.endsWith(u"; DIRECT")))
        fuzzing::fail("a proxy choice of another form");
    if (_SystemProxyFactory::fromText(choice).isEmpty())
        fuzzing::fail("a proxy choice without proxies");
    (void)SystemProxy::mpvProxy();
    (void)SystemProxy::parseProxyServer(server, bypass.split(u';'));
    (void)SystemProxy::_bypassed(address, bypass.toLower().split(u';'));
    (void)_SystemProxyFactory::fromText(QString::fromUtf8(parts[3]));

    // The same texts from the environment, as on Linux.
    if (!parts[0].contains('\0') && !parts[1].contains('\0')) {
        setenv("http_proxy", parts[0].constData(), 1);
        setenv("no_proxy", parts[1].constData(), 1);
        if (const auto values = platform::proxySettings().read())
            (void)SystemProxy::parseProxyServer(values->server, values->override.split(u';'));
    }
    return 0;
}
