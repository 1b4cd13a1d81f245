#pragma once

#include <QNetworkAccessManager>

#include <functional>

class QNetworkReply;

namespace velmora {

// How the process makes its HTTP clients. Start-up installs a factory that
// applies the system proxy choice and the trusted roots; until then (and in
// tests) a plain client is made.
using HttpClientFactory = std::function<QNetworkAccessManager *(QObject *parent)>;

void setHttpClientFactory(HttpClientFactory factory);
QNetworkAccessManager *createHttpClient(QObject *parent = nullptr);

// Whether a failed reply may be sent again directly: the proxy could not be
// reached, nothing was received, and the client's proxy choice for the URL
// ends in a direct connection ("PROXY host:port; DIRECT").
bool mayRetryDirect(QNetworkAccessManager *client, QNetworkReply *reply);
// The client without proxy that stands beside the given one (made once, as its child).
QNetworkAccessManager *directClientFor(QNetworkAccessManager *client);

} // namespace velmora
