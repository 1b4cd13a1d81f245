/*
 * Reads clips from JSON and fetches pages of the feed. fetch first checks the two addresses
 * against each other, then primes the settings route if lastPrime is missing or too old, and then
 * posts for the page. lastPrime is static, so one priming serves all later calls until it expires
 * or a 403 clears it.
 */
#include "pages/reels/reelsapi.h"

#include "core/base/errors.h"
#include "core/json/coercion.h"
#include "core/net/request.h"

#include <QUrl>

namespace velmora {

Reel Reel::fromJson(const Json &object)
{
    Reel r;
    r.id = integer(field(object, "id")).value_or(0);
    r.title = decodeEntities(str(field(object, "title")).value_or(QString()));
    if (auto caption = text(field(object, "caption")))
        r.caption = decodeEntities(*caption);
    r.videoUrl = str(field(object, "videoUrl")).value_or(QString());
    r.thumbnail = text(field(object, "thumbnail"));
    for (const Json *p : objList(field(object, "posts")))
        r.posts.push_back(
            {integer(field(*p, "id")).value_or(0), decodeEntities(str(field(*p, "title")).value_or(QString()))});
    r.likes = integer(field(object, "likes")).value_or(0);
    r.liked = boolean(field(object, "liked"));
    r.commentsCount = integer(field(object, "commentsCount")).value_or(0);
    r.commentsOpen = boolean(field(object, "commentsOpen"));
    return r;
}

std::function<std::chrono::steady_clock::time_point()> ReelsApi::now = [] { return std::chrono::steady_clock::now(); };
std::optional<std::chrono::steady_clock::time_point> ReelsApi::lastPrime;

QCoro::Task<Json> ReelsApi::fetch(RouteMap routes, int page)
{
    const QString settingsUrl = routes.value(QStringLiteral("app-setting")).value_or(QString());
    const QString feedUrl = routes.value(QStringLiteral("reels-list")).value_or(QString());
    const QUrl settings(settingsUrl);
    const QUrl feed(feedUrl, QUrl::StrictMode);
    // An empty feed address skips the validity test but still fails the host comparison when the
    // settings address has a host.
    if ((!feed.isValid() && !feedUrl.isEmpty()) || feed.host() != settings.host())
        throw StateError(QStringLiteral("invalid url"));

    if (!lastPrime || now() - *lastPrime > primeAge) {
        PostOptions prime;
        prime.auth = false;
        auto priming = post(settingsUrl, std::move(prime));
        co_await std::move(priming);
        // Stamped after the await: a priming that throws leaves the old value, so the next fetch
        // primes again.
        lastPrime = now();
    }

    PostOptions options;
    options.body = FormBody{Json{{"page", page}, {"per_page", 3}}};
    options.timeout = feedTimeout;
    try {
        auto request = post(feedUrl, std::move(options));
        Json answer = co_await std::move(request);
        co_return answer;
    } catch (const HttpError &error) {
        // The failed page is not retried here. Forgetting the priming makes the next fetch prime
        // first, while the caller still gets the 403.
        if (error.statusCode() == 403)
            lastPrime.reset();
        throw;
    }
}

} // namespace velmora
