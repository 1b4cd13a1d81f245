/*
 * Builds the requests for posts, collections, taxonomy terms and the watch list, and turns their
 * JSON answers into the values that lists and forms hold. Post answers go through postObjects,
 * which copies the objects out so they outlive the answer; fetchCachedPosts also writes them to
 * storage, where diskCachedPosts finds them under the same key. Terms go through QueryCache
 * instead, and TaxonomyTerms reads that cache first and starts a fetch just for the taxonomies it
 * lacks. The coroutines take their parameters by value, because a reference could dangle once they
 * are suspended.
 */
#include "core/query/pagerequests.h"

#include "core/base/errors.h"
#include "core/base/tasks.h"
#include "core/json/coercion.h"
#include "core/net/querycodec.h"
#include "core/net/request.h"
#include "core/query/querycache.h"
#include "core/store/storage.h"

#include <QPointer>

namespace velmora {

namespace {

QString cacheStoreKey(const QString &url)
{
    return QStringLiteral("cache:") + url;
}

// The "posts" objects of a post list answer, copied.
Json postObjects(const Json &answer)
{
    Json out = Json::array();
    for (const Json *o : objList(field(answer, "posts")))
        out.push_back(*o);
    return out;
}

} // namespace

QCoro::Task<PageResult> fetchPostsPage(QString url, int page, qint64 loaded)
{
    const QString target = page > 1 ? withQuery(url, {{QStringLiteral("page"), QString::number(page)}}) : url;
    auto request = post(target);
    const Json answer = co_await std::move(request);
    PageResult result;
    result.items = postObjects(answer);
    result.total = integer(field(answer, "found_posts"));
    const qint64 came = qint64(result.items.size());
    // An empty page ends the list whatever the total says, otherwise the same end would be asked
    // for again and again. With 20 loaded, 10 arriving and a total of 30, 30 < 30 is false and the
    // list is complete; without a total, a page with items means another may follow.
    result.hasMore = came > 0 && (!result.total || loaded + came < *result.total);
    co_return result;
}

PostList *postsPager(const QString &url, QObject *parent)
{
    // Created with an empty fetch function and given the real one afterwards, because that
    // function needs the list's own pointer to read its count at each request.
    auto *list = new PostList({}, parent);
    list->setFetchPage([url, list = QPointer<PagedList>(list)](int page) {
        return fetchPostsPage(url, page, list ? list->count() : 0);
    });
    return list;
}

QCoro::Task<Json> fetchCachedPosts(QString url)
{
    auto request = post(url);
    const Json answer = co_await std::move(request);
    Json posts = postObjects(answer);
    if (storage)
        storage->set(cacheStoreKey(url), posts);
    co_return posts;
}

std::optional<Json> diskCachedPosts(const QString &url)
{
    if (!storage)
        return std::nullopt;
    const Json stored = storage->getValue(cacheStoreKey(url));
    // Anything but an array counts as nothing stored.
    if (!stored.is_array())
        return std::nullopt;
    Json out = Json::array();
    // Elements that are not objects are dropped, so the result holds post objects alone.
    for (const Json &v : stored)
        if (v.is_object())
            out.push_back(v);
    return out;
}

QString cachedPostsKey(const QString &url)
{
    return QStringLiteral("posts:") + url;
}

QueryBuilder::Description cachedPostsQuery(const QString &url)
{
    // The functions copy the URL, since they run after this call has returned and its reference
    // may be gone.
    return {cachedPostsKey(url), [url] { return fetchCachedPosts(url); }, postShelfMaxAge,
            [url] { return diskCachedPosts(url); }};
}

QCoro::Task<std::vector<Collection>> fetchCollections(QString url)
{
    PostOptions options;
    options.body = Json{{"per_page", 10}};
    auto request = post(url, std::move(options));
    const Json answer = co_await std::move(request);
    std::vector<Collection> out;
    for (const Json *o : objList(field(answer, "collections")))
        out.push_back(Collection::fromJson(*o));
    co_return out;
}

QString termsKey(const QString &loaderUrl, const QString &tax)
{
    return QStringLiteral("terms:") + loaderUrl + QLatin1Char(':') + tax;
}

namespace {

QCoro::Task<std::vector<Term>> requestTerms(QString loaderUrl, QString tax)
{
    PostOptions options;
    options.expect = Expect::Any;
    // Here the answer itself is the list, not a field of it, and entries without "term_id" are
    // skipped.
    auto request = post(withQuery(loaderUrl, {{QStringLiteral("tax"), tax}}), std::move(options));
    const Json answer = co_await std::move(request);
    std::vector<Term> out;
    for (const Json *o : objList(answer))
        if (o->contains("term_id"))
            out.push_back(Term::fromJson(*o));
    co_return out;
}

} // namespace

QCoro::Task<std::vector<Term>> fetchTerms(QString loaderUrl, QString tax)
{
    // Runs when the cache asks for it, so it holds its own copies of both strings.
    std::function<QCoro::Task<std::vector<Term>>()> fetcher = [loaderUrl, tax] { return requestTerms(loaderUrl, tax); };
    auto task = QueryCache::fetch<std::vector<Term>>(termsKey(loaderUrl, tax), std::move(fetcher));
    co_return co_await std::move(task);
}

std::optional<std::vector<Term>> cachedTerms(const QString &loaderUrl, const QString &tax)
{
    return QueryCache::peek<std::vector<Term>>(termsKey(loaderUrl, tax));
}

void TaxonomyTerms::load(QObject *owner, const QString &loaderUrl, const QStringList &taxonomies,
                         std::function<void()> onChange)
{
    // Cached terms are in place when load returns, and onChange is not called for them; it runs
    // once for each fetched taxonomy.
    for (const QString &tax : taxonomies) {
        if (auto cached = cachedTerms(loaderUrl, tax)) {
            terms_.insert(tax, std::move(*cached));
            continue;
        }
        // Marked before the fetch starts, since the fetch removes the mark when it ends and could
        // otherwise leave it set for good.
        loading_.insert(tax);
        spawn(fetch(QPointer<QObject>(owner), this, loaderUrl, tax, onChange));
    }
}

const std::vector<Term> *TaxonomyTerms::find(const QString &tax) const
{
    // The pointer leads into the map, so use it before the next change to the terms rather than
    // keeping it.
    const auto it = terms_.constFind(tax);
    return it == terms_.cend() ? nullptr : &*it;
}

// Static, with the owner passed along, because self is a plain pointer: it may be used after the
// wait only while owner is not null, which holds as long as this object lives inside its owner.
QCoro::Task<> TaxonomyTerms::fetch(QPointer<QObject> owner, TaxonomyTerms *self, QString loaderUrl, QString tax,
                                   std::function<void()> onChange)
{
    try {
        auto fetching = fetchTerms(loaderUrl, tax);
        std::vector<Term> terms = co_await std::move(fetching);
        if (owner)
            self->terms_.insert(tax, std::move(terms));
    } catch (...) {
        // The field keeps no terms: its choices show the "all" row only.
    }
    // Reached after a failure too, so the field stops loading and its view hears of it.
    if (owner) {
        self->loading_.remove(tax);
        onChange();
    }
}

QCoro::Task<> toggleWatchlist(RouteMap routes, qint64 postId)
{
    const std::optional<QString> url = routes.value(QStringLiteral("toggleto-watchlist"));
    if (!url || url->isEmpty())
        throw StateError(QStringLiteral("route toggleto-watchlist missing"));
    PostOptions options;
    options.body = Json::object();
    auto request = post(withQuery(*url, {{QStringLiteral("PostId"), QString::number(postId)}}), std::move(options));
    const Json answer = co_await std::move(request);
    // An answer can arrive normally and still carry a refusal in "error"; throwing lets callers
    // handle it like a failed request.
    if (boolean(field(answer, "error")))
        throw HttpError(400, text(field(answer, "message")).value_or(QString()));
}

QString browseLink(const QString &tax, qint64 id, const QString &title, bool asParam)
{
    QueryItems items{
        {QStringLiteral("tax"), tax}, {QStringLiteral("id"), QString::number(id)}, {QStringLiteral("title"), title}};
    if (asParam)
        items.append({QStringLiteral("as"), QStringLiteral("param")});
    return QStringLiteral("/browse?") + encodeQuery(items);
}

bool hasScore(const std::optional<QString> &score)
{
    // The score is compared as text: "7.4" passes, while an absent or empty score, "0" and "N/A"
    // do not.
    return score && !score->isEmpty() && *score != QLatin1String("0") && *score != QLatin1String("N/A");
}

} // namespace velmora
