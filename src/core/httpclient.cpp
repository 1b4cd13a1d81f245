/*
 * Makes HTTP clients through one replaceable process-wide factory, or as plain
 * QNetworkAccessManager objects while no factory is set.
 */
#include "core/httpclient.h"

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

} // namespace velmora
