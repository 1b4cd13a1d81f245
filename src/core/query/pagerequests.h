#pragma once

#include "core/base/json.h"
#include "core/boot/seams.h"
#include "core/query/pagedlist.h"
#include "core/query/postlist.h"
#include "core/query/querybuilder.h"

#include <QCoroTask>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>

#include <optional>
#include <vector>

namespace velmora {

// The requests several pages share. Post lists are lists of the posts' raw
// JSON objects, which the Post model wraps.

// One page of a post list: page 2 and later carry "page" in the query.
QCoro::Task<PageResult> fetchPostsPage(QString url, int page, qint64 loaded);
// A paged post list over fetchPostsPage, with the post roles; it requests
// nothing by itself.
PostList *postsPager(const QString &url, QObject *parent = nullptr);

// The posts of a list URL; their objects are also kept in the store under
// "cache:" and the URL, so the next start can show them at once.
QCoro::Task<Json> fetchCachedPosts(QString url);
// The post objects kept for the URL; absent when nothing (or no list) is kept.
std::optional<Json> diskCachedPosts(const QString &url);
QString cachedPostsKey(const QString &url);
// How the home page shows a post list: the key above, fetchCachedPosts, an
// age limit of 60 s, and the stored copy while nothing is cached.
QueryBuilder::Description cachedPostsQuery(const QString &url);
inline constexpr std::chrono::seconds postShelfMaxAge{60};

QCoro::Task<std::vector<Collection>> fetchCollections(QString url);

// The terms of a taxonomy through the query cache ("terms:<loader>:<tax>").
QCoro::Task<std::vector<Term>> fetchTerms(QString loaderUrl, QString tax);
// The cached terms of any age; never fetches.
std::optional<std::vector<Term>> cachedTerms(const QString &loaderUrl, const QString &tax);
QString termsKey(const QString &loaderUrl, const QString &tax);

// The terms of a form's choice fields, one taxonomy each: the cached ones at
// once, the others fetched, each "loading" until its answer or its failure (a
// failed field keeps no terms). It lives in its owner, and onChange runs
// after every change while the owner lives.
class TaxonomyTerms
{
public:
    void load(QObject *owner, const QString &loaderUrl, const QStringList &taxonomies, std::function<void()> onChange);
    // The terms of a taxonomy; null while it has none.
    const std::vector<Term> *find(const QString &tax) const;
    bool isLoading(const QString &tax) const { return loading_.contains(tax); }

private:
    static QCoro::Task<> fetch(QPointer<QObject> owner, TaxonomyTerms *self, QString loaderUrl, QString tax,
                               std::function<void()> onChange);

    QMap<QString, std::vector<Term>> terms_;
    QSet<QString> loading_;
};

// Adds the title to the watch list or removes it. A refused toggle fails with
// HttpError 400 and the server's message; a missing route fails before any
// request.
QCoro::Task<> toggleWatchlist(RouteMap routes, qint64 postId);

// The in-app location of a term's browse page.
QString browseLink(const QString &tax, qint64 id, const QString &title, bool asParam = false);
// Whether a score is worth showing.
bool hasScore(const std::optional<QString> &score);

} // namespace velmora
