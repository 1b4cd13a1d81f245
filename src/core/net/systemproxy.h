#pragma once

#include "platform/proxysettings.h"

#include <QNetworkProxyFactory>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace velmora {

// One reading of the system proxy settings. Made only when an address is
// known, and then both addresses are filled.
struct ProxyReading
{
    QStringList bypass; // trimmed, lower-cased, no empty entries
    std::optional<QString> http; // host:port for plain HTTP
    std::optional<QString> https; // host:port for HTTPS
    bool operator==(const ProxyReading &) const = default;
};

// The system proxy choice: read from the user's settings at most once in
// rereadInterval and answered per URL. A holder of statics.
class SystemProxy
{
public:
    SystemProxy() = delete;

    static constexpr std::chrono::milliseconds rereadInterval{5000};

    // "PROXY host:port; DIRECT" (try the proxy, go direct when it cannot be
    // reached) or "DIRECT".
    static QString findProxy(const QUrl &uri);
    // libmpv's "http-proxy": "http://" and the HTTPS (else HTTP) proxy, or empty.
    static QString mpvProxy();
    static std::optional<ProxyReading> parseProxyServer(const QString &server, const QStringList &bypass);

    static std::optional<ProxyReading> _read();
    static bool _bypassed(const QUrl &uri, const QStringList &bypass);
    static std::optional<QString> _strip(const QString &text);

    // When the settings were last read (ms since the epoch; 0 before the first read).
    static qint64 _readAt;

    // Where the settings come from and what time it is (tests replace them);
    // reset() restores both and forgets the cached reading.
    using Source = std::function<std::optional<platform::ProxyValues>()>;
    static void setSource(Source source);
    static void setClock(std::function<qint64()> msecsSinceEpoch);
    static void reset();
};

// Answers a client's proxy question per URL from SystemProxy.findProxy.
class _SystemProxyFactory : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override;
    // The proxies of a proxy text, in order; "DIRECT" is QNetworkProxy::NoProxy.
    static QList<QNetworkProxy> fromText(const QString &text);
};

// The process-wide way HTTP clients are made: each gets the system proxy
// choice. install() makes it the factory behind createHttpClient.
class SystemProxyOverrides
{
public:
    SystemProxyOverrides() = delete;
    static QNetworkAccessManager *createHttpClient(QObject *parent);
    static void install();
};

} // namespace velmora
