#pragma once

#include "core/base/errors.h"
#include "core/base/json.h"
#include "core/net/exchange.h"
#include "core/net/querycodec.h"

#include <QCoroTask>
#include <QUrl>

#include <chrono>
#include <exception>

class QNetworkAccessManager;

namespace velmora {

// What the user sees when nothing better is known.
inline const QString defaultErrorText = QStringLiteral("مشکلی پیش آمد! بعدا دوباره امتحان کنید.");

// The type the caller expects the decoded answer to have.
enum class Expect { Object, List, Any };

struct PostOptions
{
    RequestBody body;
    bool auth = true;
    std::chrono::milliseconds timeout = defaultRequestTimeout;
    Expect expect = Expect::Object;
};

// Sends a request to the content service: the platform key and signature on
// the URL, the client's headers and token, JSON or form body, redirects
// followed by hand, the time limit on head and body, one resend after a
// refused signature. The token goes only to https origins and this machine;
// a 307 or 308 from https to plain http fails when the request has a body
// or the token. Throws HttpError for every failed answer, FormatError for a
// URL that does not parse strictly (before anything is sent), TimeoutError
// and NetworkError for the rest.
QCoro::Task<Json> post(QString url, PostOptions options = {});
QCoro::Task<Json> postForm(QString url, Json fields, Expect expect = Expect::Object);

// The URL with "platform" set to "windows"; an unparseable URL is unchanged.
QString withPlatform(const QString &url);
// The URL with each key set to its one value, other keys kept in order.
QString withQuery(const QString &url, const QueryItems &values);
// The URL with the signature keys "_t", "_n", "_s" when its path has "/wp-json/".
QString signUrl(const QString &url);
// withPlatform, then signUrl, parsed strictly: the URL as it is sent. Throws
// FormatError for a URL the strict parse refuses (so that nothing leaves
// unsigned) and NetworkError for one without a host.
QUrl preparedUrl(const QString &url);
// Corrects the signing clock from the service's time in seconds.
void syncServerClock(double serverTime);

// The text to show the user for a failure: the server's own message, else the fallback.
QString errorMessage(const std::exception_ptr &error, const QString &fallback = defaultErrorText);
QString errorMessage(const std::exception &error, const QString &fallback = defaultErrorText);

// Whether a host names this machine: "localhost", 127.0.0.0/8 or ::1. The
// bearer token goes over plain http only to these hosts, and the proxy
// choice (SystemProxy) sends exactly these direct, so that the token never
// reaches a proxy in clear.
bool isLoopbackHost(const QString &host);

// The one HTTP client of the request pipeline, made on first use.
QNetworkAccessManager *requestClient();

// The HMAC-SHA256 signature of a route, as the service checks it.
QString signatureOf(const QString &platform, const QString &route, const QString &time, const QString &nonce);
// Whether requests are signed at all (a signing key is configured).
bool signingEnabled();
// Replaces the signing key (tests); an empty key turns signing off.
void setSigningKey(const QByteArray &key);

// 16 bytes of the secure random source as 32 lower-case hexadecimal characters.
QString randomHex();

// The seconds of the local clock, fraction dropped (tests may move it).
extern std::function<qint64()> nowMillis;

} // namespace velmora
