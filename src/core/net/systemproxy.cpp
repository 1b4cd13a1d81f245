/*
 * Turns the user's system proxy settings into a proxy choice for each request of Qt's network
 * clients, and into one proxy URL for mpv. Once installed as the client factory, it gives each
 * client a proxy factory, which builds a URL from Qt's query, has it answered as a proxy text, and
 * parses that text into QNetworkProxy entries. The settings source, clock, cached reading and read
 * time are process-wide, and a reading is taken and handed out under one mutex.
 */
#include "core/net/systemproxy.h"

#include "core/net/httpclient.h"
#include "core/net/request.h"

#include "platform/platform.h"

#include <QDateTime>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QRegularExpression>

namespace velmora {

namespace {

SystemProxy::Source &source()
{
    static SystemProxy::Source s = [] { return platform::proxySettings().read(); };
    return s;
}

std::function<qint64()> &clock()
{
    static std::function<qint64()> c = [] { return QDateTime::currentMSecsSinceEpoch(); };
    return c;
}

// Clients may ask for their proxy from their own threads.
QMutex &readMutex()
{
    static QMutex mutex;
    return mutex;
}

// Empty stands both for "not read yet" and "no proxy in use"; _readAt, not this value, decides
// whether the settings are read again.
std::optional<ProxyReading> &cached()
{
    static std::optional<ProxyReading> reading;
    return reading;
}

// A leading "scheme://" of Latin letters, in any case.
const QRegularExpression &schemePrefix()
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z]+://"));
    return re;
}

// "*" stands for any run of characters; everything else for itself.
bool wildcardMatch(QStringView pattern, QStringView text)
{
    // star is the index of the last "*" seen, and mark is where the text after its run is tried
    // from.
    qsizetype p = 0, t = 0, star = -1, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            mark = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star >= 0) {
            // On a mismatch the last "*" takes one more character and matching resumes after it.
            // With "*.lan" against "a.b.lan", the try at ".b" fails on "b", and mark moves on
            // until ".lan" fits the end.
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    // The text is used up, so only further "*" may remain, each standing for an empty run.
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

} // namespace

qint64 SystemProxy::_readAt = 0;

void SystemProxy::setSource(Source s)
{
    source() = std::move(s);
}

void SystemProxy::setClock(std::function<qint64()> c)
{
    clock() = std::move(c);
}

void SystemProxy::reset()
{
    QMutexLocker lock(&readMutex());
    source() = [] { return platform::proxySettings().read(); };
    clock() = [] { return QDateTime::currentMSecsSinceEpoch(); };
    cached().reset();
    _readAt = 0;
}

std::optional<QString> SystemProxy::_strip(const QString &text)
{
    QString address = text.trimmed();
    address.remove(schemePrefix());
    while (address.endsWith(u'/'))
        address.chop(1);
    if (address.isEmpty())
        return std::nullopt;
    return address;
}

std::optional<ProxyReading> SystemProxy::parseProxyServer(const QString &server, const QStringList &bypass)
{
    std::optional<QString> http, https;
    // An "=" marks a list per scheme, such as "http=a:1;https=b:2"; other schemes are skipped, and
    // a repeated one replaces the earlier value. Without "=", one address serves both.
    if (server.contains(u'=')) {
        for (const QString &part : server.split(u';')) {
            const QStringList pieces = part.split(u'=');
            if (pieces.size() != 2)
                continue;
            const QString scheme = pieces[0].trimmed().toLower();
            if (scheme == u"http")
                http = _strip(pieces[1]);
            else if (scheme == u"https")
                https = _strip(pieces[1]);
        }
    } else {
        http = https = _strip(server);
    }
    if (!http && !https)
        return std::nullopt;
    // A single known address fills both fields: "http=a:1" alone sends HTTPS through a:1 too.
    return ProxyReading{bypass, http ? http : https, https ? https : http};
}

std::optional<ProxyReading> SystemProxy::_read()
{
    // Held while the clock and source run, so callers on other threads wait for the same reading.
    // Neither may call back into _read(), since the mutex is not recursive.
    QMutexLocker lock(&readMutex());
    const qint64 now = clock()();
    // A clock that went back counts as time passed.
    if (now >= _readAt && now - _readAt < rereadInterval.count())
        return cached();
    // Stamped before the source is asked, so an outcome without a proxy also lasts for the whole
    // interval.
    _readAt = now;
    cached().reset();

    const std::optional<platform::ProxyValues> values = source()();
    if (!values)
        return std::nullopt;
    const QString server = values->server.trimmed();
    if (values->enable == 0 || server.isEmpty())
        return std::nullopt;
    QStringList entries;
    for (const QString &entry : values->override.split(u';')) {
        // Lower-cased to suit _bypassed(), which compares exactly against a lower-cased host.
        const QString e = entry.trimmed().toLower();
        if (!e.isEmpty())
            entries << e;
    }
    cached() = parseProxyServer(server, entries);
    return cached();
}

bool SystemProxy::_bypassed(const QUrl &uri, const QStringList &bypass)
{
    const QString host = uri.host().toLower();
    for (const QString &entry : bypass) {
        // "<local>" means a host name without a dot: "printer" goes direct, "printer.lan" does
        // not.
        if (entry == u"<local>") {
            if (!host.contains(u'.'))
                return true;
        } else if (wildcardMatch(entry, host)) {
            return true;
        }
    }
    // This machine, in every form the bearer token may go to over plain
    // http (the request pipeline's rule): through a proxy it would leave the
    // machine in clear.
    return isLoopbackHost(host);
}

QString SystemProxy::findProxy(const QUrl &uri)
{
    const std::optional<ProxyReading> reading = _read();
    if (!reading || _bypassed(uri, reading->bypass))
        return QStringLiteral("DIRECT");
    const std::optional<QString> &address =
        uri.scheme().compare(u"https", Qt::CaseInsensitive) == 0 ? reading->https : reading->http;
    if (!address)
        return QStringLiteral("DIRECT");
    return QStringLiteral("PROXY ") + *address + QStringLiteral("; DIRECT");
}

QString SystemProxy::mpvProxy()
{
    const std::optional<ProxyReading> reading = _read();
    if (!reading)
        return {};
    // No target URL is known here, so the bypass list plays no part.
    const std::optional<QString> &address = reading->https ? reading->https : reading->http;
    return address ? QStringLiteral("http://") + *address : QString();
}

QList<QNetworkProxy> _SystemProxyFactory::fromText(const QString &text)
{
    QList<QNetworkProxy> out;
    for (const QString &item : text.split(u';')) {
        const QString entry = item.trimmed();
        if (entry.compare(u"DIRECT", Qt::CaseInsensitive) == 0) {
            out << QNetworkProxy(QNetworkProxy::NoProxy);
        } else if (entry.startsWith(u"PROXY ", Qt::CaseInsensitive)) {
            // host:port, possibly with user information before an "@".
            const QUrl address(QStringLiteral("http://") + entry.mid(6).trimmed());
            // A malformed entry is skipped, leaving the others in their order.
            if (!address.isValid() || address.host().isEmpty())
                continue;
            out << QNetworkProxy(QNetworkProxy::HttpProxy, address.host(), quint16(address.port(80)),
                                 address.userName(QUrl::FullyDecoded), address.password(QUrl::FullyDecoded));
        }
    }
    // Qt expects at least one proxy in the answer, so a text without a usable entry means a direct
    // connection.
    if (out.isEmpty())
        out << QNetworkProxy(QNetworkProxy::NoProxy);
    return out;
}

QList<QNetworkProxy> _SystemProxyFactory::queryProxy(const QNetworkProxyQuery &query)
{
    QUrl url = query.url();
    // Queries for plain sockets carry no URL, so one is put together from the protocol tag and
    // peer host for the scheme and bypass checks.
    if (url.isEmpty()) {
        url.setScheme(query.protocolTag().isEmpty() ? QStringLiteral("http") : query.protocolTag());
        url.setHost(query.peerHostName());
    }
    return fromText(SystemProxy::findProxy(url));
}

QNetworkAccessManager *SystemProxyOverrides::createHttpClient(QObject *parent)
{
    auto *client = new QNetworkAccessManager(parent);
    // The client takes ownership of the factory, so each client needs its own.
    client->setProxyFactory(new _SystemProxyFactory);
    return client;
}

void SystemProxyOverrides::install()
{
    setHttpClientFactory(&SystemProxyOverrides::createHttpClient);
}

} // namespace velmora
