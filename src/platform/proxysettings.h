#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace velmora::platform {

// The user's proxy settings as the system keeps them, before any
// interpretation: the enable flag, the server text (one address or a
// per-scheme list such as "http=a:1;https=b:2") and the bypass list
// (entries separated by ";", "<local>" and "*" wildcards allowed).
// A value of the wrong kind reads as 0 or empty.
struct ProxyValues
{
    qint64 enable = 0;
    QString server;
    QString override;
};

// Where the proxy settings are kept.
// Windows: the current user's Internet Settings in the registry.
// Elsewhere: the proxy environment variables (http_proxy, https_proxy,
// no_proxy, in lower or upper case).
class ProxySettings
{
public:
    virtual ~ProxySettings() = default;
    // Reads the current values; absent when they cannot be read at all.
    virtual std::optional<ProxyValues> read() const = 0;
};

// The back-end of this build.
std::unique_ptr<ProxySettings> makeProxySettings();

} // namespace velmora::platform
