#pragma once

#include <QNetworkAccessManager>

#include <functional>

namespace velmora {

// How the process makes its HTTP clients. Start-up installs a factory that
// applies the system proxy choice and the trusted roots; until then (and in
// tests) a plain client is made.
using HttpClientFactory = std::function<QNetworkAccessManager *(QObject *parent)>;

void setHttpClientFactory(HttpClientFactory factory);
QNetworkAccessManager *createHttpClient(QObject *parent = nullptr);

} // namespace velmora
