#include "core/net/exchange.h"

#include "core/base/errors.h"
#include "core/base/tasks.h"
#include "core/json/coercion.h"
#include "core/net/httpclient.h"
#include "core/net/replyend.h"
#include "core/net/trustedroots.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <memory>

namespace velmora {

AnswerLimits answerLimits;

namespace {

QString textForm(const Json &value)
{
    if (value.is_string())
        return fromStd(value.get_ref<const std::string &>());
    if (value.is_number_float())
        return doubleText(value.get<double>());
    return QString::fromUtf8(dumpJson(value));
}

QNetworkReply *startReply(QNetworkAccessManager *client, HttpExchange &ex)
{
    QNetworkReply *reply = nullptr;
    if (ex.method == HttpMethod::Post) {
        if (const auto *form = std::get_if<FormBody>(&ex.body)) {
            auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
            for (auto it = form->fields.begin(); it != form->fields.end(); ++it) {
                QHttpPart part;
                QString name = fromStd(it.key());
                name.replace(u'"', QStringLiteral("%22"));
                part.setHeader(QNetworkRequest::ContentDispositionHeader,
                               QStringLiteral("form-data; name=\"%1\"").arg(name));
                part.setBody(textForm(it.value()).toUtf8());
                multipart->append(part);
            }
            reply = client->post(ex.request, multipart);
            multipart->setParent(reply);
        } else if (const auto *json = std::get_if<Json>(&ex.body)) {
            ex.request.setHeader(QNetworkRequest::ContentTypeHeader,
                                 QByteArrayLiteral("application/json; charset=utf-8"));
            reply = client->post(ex.request, dumpJson(*json));
        } else {
            reply = client->sendCustomRequest(ex.request, "POST");
        }
    } else {
        reply = client->get(ex.request);
    }
    return reply;
}

// Whether the reply's error is its own transfer's (the connection, TLS, the
// proxy, a body cut short or malformed) rather than the one Qt derives from
// an HTTP status that arrived whole.
bool isTransferError(QNetworkReply::NetworkError error)
{
    if (error == QNetworkReply::NoError)
        return false;
    const int code = int(error);
    // 1-99 connection, 101-199 proxy, 301 unknown protocol, 399 protocol failure;
    // the content (201-299) and server (401-499) errors and 302 (status 400)
    // come from the status.
    return code < 200 || error == QNetworkReply::ProtocolUnknownError || error == QNetworkReply::ProtocolFailure;
}

// Qt's content errors (201-299): from a 4xx status, or from a body that
// did not unpack.
bool isContentError(QNetworkReply::NetworkError error)
{
    return error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError;
}

qint64 limitOf(AnswerKind kind)
{
    return kind == AnswerKind::Picture ? answerLimits.pictureBytes : answerLimits.serviceBytes;
}

} // namespace

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isHttps(const QUrl &url)
{
    return url.scheme().compare(u"https", Qt::CaseInsensitive) == 0;
}

QByteArray HttpResponse::header(const QByteArray &name) const
{
    for (const auto &[k, v] : headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

QCoro::Task<HttpResponse> exchange(QNetworkAccessManager *client, HttpExchange ex)
{
    // Nothing is sent before the bundled roots are trusted.
    auto roots = bundledRootsReady();
    co_await std::move(roots);
    // A proxy that cannot be reached is passed by once, when the client's
    // proxy choice allows a direct connection.
    for (int attempt = 0;; ++attempt) {
        QNetworkReply *reply = startReply(client, ex);
        // Released, never aborted, and never inside one of its own signals.
        std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply, releaseReply);
        std::unique_ptr<QTimer, void (*)(QTimer *)> timer(new QTimer, [](QTimer *t) {
            t->stop();
            t->deleteLater();
        });
        timer->setSingleShot(true);
        // The context of every connection below, so that the first end cuts
        // them all.
        auto ending = std::make_unique<ReplyEnding>();

        enum class Phase { Head, Body };
        auto phase = std::make_shared<Phase>(Phase::Head);
        auto expired = std::make_shared<bool>(false);
        auto tooLarge = std::make_shared<bool>(false);
        auto body = std::make_shared<QByteArray>();
        const auto limit = ex.timeout;
        const bool whole = ex.wholeLimit;
        const qint64 maxBytes = limitOf(ex.kind);
        // The answer's end, or a limit's (`stopped`: nothing more of the body
        // is read, see stopReply()). Whichever comes first ends the exchange:
        // the timer stops and nothing more of the reply is heard, so nothing
        // changes before the exchange resumes.
        const auto end = [reply, e = ending.get(), t = timer.get()](bool stopped) {
            t->stop();
            QObject::disconnect(reply, nullptr, e, nullptr);
            QObject::disconnect(t, nullptr, e, nullptr);
            if (stopped)
                stopReply(reply);
            emit e->ended();
        };
        QObject::connect(reply, &QNetworkReply::finished, ending.get(), [end] { end(false); });
        QObject::connect(timer.get(), &QTimer::timeout, ending.get(), [expired, end] {
            *expired = true;
            end(true);
        });
        QObject::connect(reply, &QNetworkReply::metaDataChanged, ending.get(),
                         [t = timer.get(), reply, phase, limit, whole, tooLarge, maxBytes, end] {
                             if (*phase == Phase::Head) {
                                 *phase = Phase::Body;
                                 if (!whole)
                                     t->start(limit);
                             }
                             // Refused before any of the body is read.
                             const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
                             if (length.isValid() && length.toLongLong() > maxBytes) {
                                 *tooLarge = true;
                                 end(true);
                             }
                         });
        // The body is taken as it comes, so that Qt's buffer never holds more
        // than the limit and a longer body stops as soon as it passes it.
        QObject::connect(reply, &QNetworkReply::readyRead, ending.get(), [reply, body, tooLarge, maxBytes, end] {
            *body += reply->readAll();
            if (body->size() > maxBytes) {
                *tooLarge = true;
                body->clear();
                end(true);
            }
        });
        timer->start(limit);
        if (!reply->isFinished())
            co_await nextEmission(ending.get(), &ReplyEnding::ended);
        timer->stop();

        // Only a failure names the address: made for each answer, the text
        // would cost a good part of a request on a fast link.
        const auto where = [reply] { return reply->url().toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo); };
        if (*tooLarge)
            throw NetworkError(QStringLiteral("The answer from %1 is longer than %2 bytes").arg(where()).arg(maxBytes));
        if (*expired) {
            throw TimeoutError(QStringLiteral("No answer from %1 within %2 ms (%3)")
                                   .arg(where())
                                   .arg(limit.count())
                                   .arg(*phase == Phase::Head ? QStringLiteral("head") : QStringLiteral("body")));
        }
        if (attempt == 0 && mayRetryDirect(client, reply)) {
            client = directClientFor(client);
            continue;
        }
        HttpResponse response;
        response.url = reply->url();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid()) {
            throw NetworkError(reply->errorString().isEmpty() ? QStringLiteral("Connection failed")
                                                              : reply->errorString());
        }
        // A head without its whole body (the connection closed before the
        // Content-Length, or a chunked body that Qt saw break off) is no
        // answer at all. Qt 6.4: it may also end a chunked body cut short as
        // if it were whole; the readers of the body check it for themselves.
        if (isTransferError(reply->error()))
            throw NetworkError(QStringLiteral("The answer from %1 broke off: %2").arg(where(), reply->errorString()));
        response.status = status.toInt();
        *body += reply->readAll();
        if (body->size() > maxBytes)
            throw NetworkError(QStringLiteral("The answer from %1 is longer than %2 bytes").arg(where()).arg(maxBytes));
        // A content error under a status that gives none (Qt derives those
        // from 4xx statuses only) is the body's own: labelled packed (gzip,
        // deflate), it did not unpack. What arrived is no answer.
        if (isContentError(reply->error()) && status.toInt() < 400)
            throw NetworkError(
                QStringLiteral("The answer from %1 cannot be unpacked: %2").arg(where(), reply->errorString()));
        response.body = std::move(*body);
        for (const auto &pair : reply->rawHeaderPairs())
            response.headers.append({pair.first, pair.second});
        co_return response;
    }
}

} // namespace velmora
