#include "core/net/exchange.h"

#include "core/base/errors.h"
#include "core/json/coercion.h"
#include "core/net/httpclient.h"
#include "core/net/trustedroots.h"

#include <QCoroSignal>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <memory>

namespace velmora {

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

} // namespace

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
        // Deleted later, never inside one of its own signals.
        std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(
            reply, [](QNetworkReply *r) { r->deleteLater(); });
        std::unique_ptr<QTimer, void (*)(QTimer *)> timer(new QTimer, [](QTimer *t) {
            t->stop();
            t->deleteLater();
        });
        timer->setSingleShot(true);

        enum class Phase { Head, Body };
        auto phase = std::make_shared<Phase>(Phase::Head);
        auto expired = std::make_shared<bool>(false);
        const auto limit = ex.timeout;
        const bool whole = ex.wholeLimit;
        QObject::connect(timer.get(), &QTimer::timeout, reply, [reply, expired] {
            *expired = true;
            reply->abort();
        });
        QObject::connect(reply, &QNetworkReply::metaDataChanged, timer.get(),
                         [t = timer.get(), phase, limit, whole] {
                             if (*phase == Phase::Head) {
                                 *phase = Phase::Body;
                                 if (!whole)
                                     t->start(limit);
                             }
                         });
        timer->start(limit);
        if (!reply->isFinished())
            co_await qCoro(reply, &QNetworkReply::finished);
        timer->stop();

        if (*expired) {
            throw TimeoutError(QStringLiteral("No answer from %1 within %2 ms (%3)")
                                   .arg(reply->url().toString(QUrl::RemoveQuery))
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
        response.status = status.toInt();
        response.body = reply->readAll();
        for (const auto &pair : reply->rawHeaderPairs())
            response.headers.append({pair.first, pair.second});
        co_return response;
    }
}

} // namespace velmora
