#pragma once

#include "core/base/json.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QNetworkRequest>
#include <QPair>
#include <QUrl>

#include <chrono>
#include <variant>

class QNetworkAccessManager;

namespace velmora {

inline constexpr std::chrono::milliseconds defaultRequestTimeout{20'000};

// A body sent as a multipart form: one text field per entry, in order, each
// value in its text form (a text as it is, anything else as JSON).
struct FormBody
{
    Json fields = Json::object();
};

// No body, a JSON body, or a multipart form.
using RequestBody = std::variant<std::monostate, Json, FormBody>;

// One HTTP exchange with separate limits for the answer's head and its body,
// without following redirects. Shared by everything that talks HTTP.
struct HttpResponse
{
    int status = 0;
    QUrl url;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray header(const QByteArray &name) const;
};

enum class HttpMethod { Get, Post };

// A status that sends the client elsewhere (with a Location header).
bool isRedirect(int status);
bool isHttps(const QUrl &url);

// The longest answer bodies that are read, far above any real one, so that a
// broken or hostile answer cannot fill the memory; tests shrink them. A body
// beyond its limit fails as a NetworkError, as soon as its Content-Length
// shows it or the bytes read pass the limit.
struct AnswerLimits
{
    qint64 serviceBytes = 32 * 1024 * 1024; // service answers and the update feed (JSON)
    qint64 pictureBytes = 64 * 1024 * 1024; // a picture
};
extern AnswerLimits answerLimits;

// Which limit an exchange's answer has.
enum class AnswerKind { Service, Picture };

struct HttpExchange
{
    QNetworkRequest request;
    HttpMethod method = HttpMethod::Get;
    RequestBody body;
    std::chrono::milliseconds timeout = defaultRequestTimeout;
    // The limit covers head and body together instead of each in turn.
    bool wholeLimit = false;
    AnswerKind kind = AnswerKind::Service;
};

// Sends the exchange once more without proxy when the proxy cannot be reached
// and the client's proxy choice ends in "DIRECT". A connection that closes
// before the Content-Length, and any other failure of the transfer Qt
// reports, throws a NetworkError (a TimeoutError for a limit that passed), as
// does a body longer than its AnswerLimits entry, and one labelled packed
// (gzip, deflate) that does not unpack under a status below 400. Qt 6.4: it
// may take a chunked body whose connection closes before its last chunk for a
// whole one, so readers check what the body holds (a picture's end, the
// JSON's syntax).
QCoro::Task<HttpResponse> exchange(QNetworkAccessManager *client, HttpExchange ex);

} // namespace velmora
