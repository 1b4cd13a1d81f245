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

struct HttpExchange
{
    QNetworkRequest request;
    HttpMethod method = HttpMethod::Get;
    RequestBody body;
    std::chrono::milliseconds timeout = defaultRequestTimeout;
    // The limit covers head and body together instead of each in turn.
    bool wholeLimit = false;
};

// Sends the exchange once more without proxy when the proxy cannot be reached
// and the client's proxy choice ends in "DIRECT".
QCoro::Task<HttpResponse> exchange(QNetworkAccessManager *client, HttpExchange ex);

} // namespace velmora
