/*
 * Makes HTTP clients through a replaceable factory and prepares one retry past an unreachable
 * proxy: mayRetryDirect judges the failed reply, directClientFor supplies the client to resend
 * with. The factory is process-wide and has no lock, so installing one must not overlap with
 * making a client.
 */
#include "core/net/httpclient.h"

#include <QNetworkProxyFactory>
#include <QNetworkReply>

namespace velmora {

namespace {
HttpClientFactory &factory()
{
    static HttpClientFactory f;
    return f;
}
} // namespace

void setHttpClientFactory(HttpClientFactory f)
{
    factory() = std::move(f);
}

QNetworkAccessManager *createHttpClient(QObject *parent)
{
    if (const auto &f = factory())
        return f(parent);
    return new QNetworkAccessManager(parent);
}

bool mayRetryDirect(QNetworkAccessManager *client, QNetworkReply *reply)
{
    // Through a proxy the client only ever connects to the proxy, so a
    // refused or unknown peer is the proxy.
    switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError: break;
    default: return false;
    }
    // A status means that an answer had begun to arrive, so the server may have acted on the
    // request and it is not repeated.
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return false;
    QNetworkProxyFactory *factory = client->proxyFactory();
    if (!factory)
        return false;
    const QList<QNetworkProxy> choice = factory->queryProxy(QNetworkProxyQuery(reply->request().url()));
    // A proxy followed by a direct entry passes; a lone direct entry fails the size test, since
    // nothing else is left to try.
    return choice.size() > 1 && choice.first().type() != QNetworkProxy::NoProxy
        && choice.last().type() == QNetworkProxy::NoProxy;
}

QNetworkAccessManager *directClientFor(QNetworkAccessManager *client)
{
    static const QString name = QStringLiteral("velmora-direct");
    if (auto *direct = client->findChild<QNetworkAccessManager *>(name, Qt::FindDirectChildrenOnly))
        return direct;
    // As a child it dies with its client, and the lookup above finds it next time.
    auto *direct = new QNetworkAccessManager(client);
    direct->setObjectName(name);
    direct->setProxy(QNetworkProxy::NoProxy);
    direct->setRedirectPolicy(client->redirectPolicy());
    return direct;
}

} // namespace velmora
