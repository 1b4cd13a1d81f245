#include "core/net/request.h"

#include "core/base/appinfo.h"
#include "core/base/applog.h"
#include "core/base/tasks.h"
#include "core/json/coercion.h"
#include "core/net/httpclient.h"

#include <velmora/settings.h>

#include <QCoroFuture>
#include <QCoroSignal>
#include <QDateTime>
#include <QHostAddress>
#include <QHttpMultiPart>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

#include <cmath>
#include <memory>

namespace velmora {

std::function<qint64()> nowMillis = [] { return QDateTime::currentMSecsSinceEpoch(); };

QString randomHex()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex());
}

namespace {

QByteArray &signingKey()
{
    static QByteArray key = QByteArray(settings::signingKey);
    return key;
}

// Keyed once and reused for every signature.
QMessageAuthenticationCode &hmac()
{
    static QMessageAuthenticationCode code(QCryptographicHash::Sha256, signingKey());
    return code;
}

QString signParsed(const QString &url, const QString &encodedPath);

bool isParseable(const QString &url)
{
    return QUrl(url, QUrl::StrictMode).isValid();
}

// Origin of a URL for the token rule: scheme, host and effective port.
bool sameOrigin(const QUrl &a, const QUrl &b)
{
    auto port = [](const QUrl &u) { return u.port(u.scheme() == u"https" ? 443 : 80); };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b);
}

// The bearer token travels only encrypted, or to this machine.
bool mayCarryToken(const QUrl &url)
{
    return isHttps(url) || isLoopbackHost(url.host());
}

// Says once per origin that the token was held back from it.
void noteTokenWithheld(const QUrl &url)
{
    static QSet<QString> noted;
    const QString origin =
        url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
    if (noted.contains(origin))
        return;
    noted.insert(origin);
    AppLog::write(QStringLiteral("request: no token sent to the plain http origin ") + origin);
}

QNetworkRequest serviceRequest(const QUrl &url, bool withToken)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    request.setRawHeader("Accept", "application/json");
    if (withToken && !authToken.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + authToken.toUtf8());
    return request;
}

// Follows at most five redirects by hand; the target is requested unchanged.
QCoro::Task<HttpResponse> send(const QUrl &first, const PostOptions &options)
{
    QUrl url = first;
    bool asPost = true;
    bool tokenAllowed = options.auth;
    int redirects = 0;
    for (;;) {
        HttpExchange ex;
        // The bearer token never leaves the origin the request was made for,
        // and never goes unencrypted to another machine.
        if (!sameOrigin(url, first))
            tokenAllowed = false;
        bool withToken = tokenAllowed && !authToken.isEmpty();
        if (withToken && !mayCarryToken(url)) {
            noteTokenWithheld(url);
            withToken = false;
        }
        const bool withBody = asPost && !std::holds_alternative<std::monostate>(options.body);
        ex.request = serviceRequest(url, withToken);
        ex.method = asPost ? HttpMethod::Post : HttpMethod::Get;
        if (asPost)
            ex.body = options.body;
        ex.timeout = options.timeout;
        auto pending = exchange(requestClient(), std::move(ex));
        HttpResponse response = co_await std::move(pending);
        const QByteArray location = response.header("location");
        if (isRedirect(response.status) && !location.isEmpty() && redirects < 5) {
            const QUrl next = url.resolved(QUrl::fromEncoded(location));
            // A 307 or 308 would send the body again; neither it nor a request
            // that carried the token goes from https to plain http.
            const bool keepsRequest = response.status == 307 || response.status == 308;
            if (keepsRequest && (withBody || withToken) && isHttps(url) && !isHttps(next))
                throw NetworkError(QStringLiteral("Insecure redirect from %1 to %2")
                                       .arg(url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo),
                                            next.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo)));
            url = next;
            ++redirects;
            if (response.status != 307 && response.status != 308)
                asPost = false;
            continue;
        }
        co_return response;
    }
}

Json decodeLenient(const HttpResponse &response)
{
    Json value = parseJsonLenient(response.body);
    return value.is_discarded() ? Json() : value;
}

QString serverMessage(const HttpResponse &response)
{
    const Json decoded = decodeLenient(response);
    QString message;
    if (decoded.is_object()) {
        const Json &m = field(decoded, "message");
        if (m.is_string())
            message = fromStd(m.get_ref<const std::string &>());
    }
    static const QRegularExpression tags(QStringLiteral("<[^>]+>"));
    message = ecmaTrim(message.remove(tags));
    if (message.isEmpty())
        message = QStringLiteral("HTTP %1").arg(response.status);
    return message;
}

// An answer larger than this is parsed on the thread pool, so that a long
// list (thousands of comments, a whole history) does not hold the UI thread;
// a smaller one parses in less time than the hop takes.
constexpr qsizetype parseOffThreadAbove = 64 * 1024;

QCoro::Task<Json> parseAnswer(QByteArray body)
{
    if (body.size() <= parseOffThreadAbove)
        co_return parseJsonLenient(body);
    // Handed back by pointer, so the tree is moved rather than copied on the UI thread.
    QFuture<std::shared_ptr<Json>> parsing =
        offThread<std::shared_ptr<Json>>([body] { return std::make_shared<Json>(parseJsonLenient(body)); });
    std::shared_ptr<Json> parsed = co_await parsing;
    co_return std::move(*parsed);
}

bool matches(const Json &value, Expect expect)
{
    switch (expect) {
    case Expect::Object: return value.is_object();
    case Expect::List: return value.is_array();
    case Expect::Any: return true;
    }
    return false;
}

} // namespace

QUrl preparedUrl(const QString &url)
{
    // One strict parse decides for signing and sending alike: a URL that the
    // signing would pass over is never sent in a tolerant reading, unsigned.
    // The URL is parsed once here and once as it is sent; the platform key
    // and the signature change only its query, so the path read here is the
    // one signed.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!url.isEmpty() && !parsed.isValid())
        throw FormatError(QStringLiteral("Invalid URL: ") + url);
    if (parsed.host().isEmpty())
        throw NetworkError(QStringLiteral("No host specified in URI ") + url);
    QString sent = withQuery(url, {{QStringLiteral("platform"), QStringLiteral("windows")}});
    if (signingEnabled())
        sent = signParsed(sent, parsed.path(QUrl::FullyEncoded));
    const QUrl prepared(sent, QUrl::StrictMode);
    if (!prepared.isValid())
        throw FormatError(QStringLiteral("Invalid URL: ") + url);
    return prepared;
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QNetworkAccessManager *requestClient()
{
    static QPointer<QNetworkAccessManager> client;
    if (!client)
        client = createHttpClient(nullptr);
    return client;
}

bool signingEnabled()
{
    return !signingKey().isEmpty();
}

void setSigningKey(const QByteArray &key)
{
    signingKey() = key;
    hmac().setKey(key);
}

QString signatureOf(const QString &platform, const QString &route, const QString &time, const QString &nonce)
{
    QMessageAuthenticationCode &code = hmac();
    code.reset();
    code.addData((platform + u'|' + route + u'|' + time + u'|' + nonce).toUtf8());
    return QString::fromLatin1(code.result().toHex());
}

QString withQuery(const QString &url, const QueryItems &values)
{
    UrlParts parts = splitUrl(url);
    QueryItems items = parseQuery(parts.query);
    for (const auto &[key, value] : values)
        setQueryValue(items, key, value);
    parts.query = encodeQuery(items);
    return parts.join();
}

QString withPlatform(const QString &url)
{
    if (!isParseable(url))
        return url;
    return withQuery(url, {{QStringLiteral("platform"), QStringLiteral("windows")}});
}

namespace {

// signUrl for a URL already known to parse, with its encoded path.
QString signParsed(const QString &url, const QString &encodedPath)
{
    const qsizetype at = encodedPath.indexOf(u"/wp-json/");
    if (at < 0)
        return url;
    QString route = QString::fromUtf8(QByteArray::fromPercentEncoding(encodedPath.mid(at + 8).toUtf8()));
    while (route.endsWith(u'/'))
        route.chop(1);

    const UrlParts parts = splitUrl(url);
    QString platform = queryValue(parseQuery(parts.query), QStringLiteral("platform"));
    if (platform.isEmpty())
        platform = QStringLiteral("android");
    const QString time = QString::number(nowMillis() / 1000 + serverClockOffset);
    const QString nonce = randomHex();
    return withQuery(url,
                     {{QStringLiteral("_t"), time},
                      {QStringLiteral("_n"), nonce},
                      {QStringLiteral("_s"), signatureOf(platform, route, time, nonce)}});
}

} // namespace

QString signUrl(const QString &url)
{
    if (!signingEnabled())
        return url;
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid())
        return url;
    return signParsed(url, parsed.path(QUrl::FullyEncoded));
}

void syncServerClock(double serverTime)
{
    const double local = double(nowMillis()) / 1000.0;
    serverClockOffset = qint64(std::round(serverTime - local));
}

QCoro::Task<Json> post(QString url, PostOptions options)
{
    const QUrl first = preparedUrl(url);
    auto pending = send(first, options);
    HttpResponse response = co_await std::move(pending);
    if (response.status == 403) {
        const Json decoded = decodeLenient(response);
        const Json &data = field(decoded, "data");
        const Json &serverTime = field(data, "server_time");
        if (field(decoded, "code") == "velmora_bad_signature" && data.is_object() && serverTime.is_number()) {
            syncServerClock(serverTime.get<double>());
            const QUrl again = preparedUrl(url);
            auto resend = send(again, options);
            response = co_await std::move(resend);
        }
    }
    if (response.status < 200 || response.status > 299)
        throw HttpError(response.status, serverMessage(response));
    auto parsing = parseAnswer(response.body);
    Json value = co_await std::move(parsing);
    if (value.is_discarded())
        throw HttpError(response.status, QStringLiteral("HTTP %1: invalid json").arg(response.status));
    if (!matches(value, options.expect))
        throw HttpError(response.status, QStringLiteral("HTTP %1: unexpected response").arg(response.status));
    co_return value;
}

QCoro::Task<Json> postForm(QString url, Json fields, Expect expect)
{
    PostOptions options;
    options.body = FormBody{std::move(fields)};
    options.expect = expect;
    auto pending = post(std::move(url), std::move(options));
    co_return co_await std::move(pending);
}

QString errorMessage(const std::exception &error, const QString &fallback)
{
    if (const auto *http = dynamic_cast<const HttpError *>(&error)) {
        if (!http->message().isEmpty() && !http->message().startsWith(u"HTTP "))
            return http->message();
    }
    return fallback;
}

QString errorMessage(const std::exception_ptr &error, const QString &fallback)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return errorMessage(e, fallback);
    } catch (...) {
        return fallback;
    }
}

} // namespace velmora
