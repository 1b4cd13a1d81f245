/*
 * Reads the proxy environment variables and rewrites them into the enable flag, per-scheme server
 * list and ";"-separated bypass list of ProxyValues. Nothing is cached, so each read looks at the
 * environment again.
 */
#include "platform/proxysettings.h"

#include <QStringList>

namespace velmora::platform {

namespace {

// The lower-case name wins. A value of blanks only counts as unset and lets the upper-case one
// through.
QString variable(const char *lower, const char *upper)
{
    QString value = qEnvironmentVariable(lower).trimmed();
    if (value.isEmpty())
        value = qEnvironmentVariable(upper).trimmed();
    return value;
}

// "no_proxy" lists hosts and domain suffixes separated by ","; a domain
// "example.org" (or ".example.org") covers the domain and its sub-domains.
QString bypassList(const QString &noProxy)
{
    QStringList out;
    for (QString entry : noProxy.split(u',')) {
        entry = entry.trimmed();
        if (entry.isEmpty())
            continue;
        if (entry == u"*") {
            out << entry;
            continue;
        }
        // Leading dots and "*." are removed in any mix, so "example.org", ".example.org" and
        // "*.example.org" all give "example.org;*.example.org". An entry made of nothing else ends
        // up empty and is dropped.
        while (entry.startsWith(u'.') || entry.startsWith(u"*."))
            entry.remove(0, entry.startsWith(u'.') ? 1 : 2);
        if (entry.isEmpty())
            continue;
        out << entry << QStringLiteral("*.") + entry;
    }
    return out.join(u';');
}

class PosixProxySettings final : public ProxySettings
{
public:
    std::optional<ProxyValues> read() const override
    {
        const QString http = variable("http_proxy", "HTTP_PROXY");
        const QString https = variable("https_proxy", "HTTPS_PROXY");
        ProxyValues values;
        // No proxy is a valid reading, so the default values with enable 0 are returned, not an
        // absent result. The bypass list is not read in this case.
        if (http.isEmpty() && https.isEmpty())
            return values;
        QStringList server;
        if (!http.isEmpty())
            server << QStringLiteral("http=") + http;
        if (!https.isEmpty())
            server << QStringLiteral("https=") + https;
        values.enable = 1;
        // With both variables set this gives, for example, "http=a:1;https=b:2"; a scheme without
        // a variable gets no entry.
        values.server = server.join(u';');
        values.override = bypassList(variable("no_proxy", "NO_PROXY"));
        return values;
    }
};

} // namespace

std::unique_ptr<ProxySettings> makeProxySettings()
{
    return std::make_unique<PosixProxySettings>();
}

} // namespace velmora::platform
