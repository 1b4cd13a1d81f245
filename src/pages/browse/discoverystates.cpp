/*
 * Supplies the states behind the browse, watchlist, search history, categories and collections
 * pages. BrowsePages makes states owned by the asking view, while the other classes fill
 * themselves in their constructors. Search history is a copy of what SearchHistory returns,
 * replaced after each removal. Categories pass through a cached query and are turned into tiles on
 * read; collections come from a paged list whose items become cards on read. Where a class has a
 * constructor without a session, other than the search history's, it delegates with the shared
 * sessionLink.
 */
#include "pages/browse/discoverystates.h"

#include "core/base/tasks.h"
#include "core/json/optionitem.h"
#include "core/net/request.h"
#include "core/query/pagerequests.h"
#include "core/query/searchquery.h"
#include "core/query/watchhistory.h"
#include "ui/furniture.h"

namespace velmora {

QVariantList BrowsePages::subOrDubChoices()
{
    return toVariantList(velmora::subOrDubChoices());
}

QVariantList BrowsePages::sortChoices()
{
    return toVariantList(velmora::sortChoices());
}

QVariantList BrowsePages::imdbRateChoices()
{
    return toVariantList(velmora::imdbRateChoices());
}

BrowsePageState *BrowsePages::browse(QObject *owner, const QString &title, const QVariantMap &params,
                                     bool showFilters) const
{
    QueryItems items;
    // Values are sent as text, so the number 5 becomes "5"; a value that QVariant can't convert
    // becomes an empty string.
    for (auto it = params.begin(); it != params.end(); ++it)
        items.append({it.key(), it.value().toString()});
    auto *state = new BrowsePageState(title, items, showFilters, sessionLink, owner);
    // Started after construction and not awaited, so the view gets its state at once and the
    // selects fill when termsChanged arrives. The load guards itself against the state being
    // destroyed meanwhile.
    if (showFilters)
        spawn(state->loadTerms());
    return state;
}

WatchlistState *BrowsePages::watchlist(QObject *owner) const
{
    return new WatchlistState(sessionLink, owner);
}

SearchHistoryState::SearchHistoryState(QObject *parent) : QObject(parent), items_(SearchHistory::items()) { }

void SearchHistoryState::clear()
{
    // The call returns the list as it stands after the change. It is stored before the signal, so
    // a view that reads again on itemsChanged gets the new entries.
    items_ = SearchHistory::clear();
    emit itemsChanged();
}

void SearchHistoryState::remove(const QString &text)
{
    items_ = SearchHistory::remove(text);
    emit itemsChanged();
}

QString SearchHistoryState::open(const QString &text)
{
    SearchHistory::add(text);
    // Starts from a default query and sets only the text, so no earlier filters carry over. The
    // link gets the trimmed text: "  naruto " searches for "naruto".
    return SearchQuery{}.copyWith({.s = text.trimmed()}).toLocation();
}

CategoriesState::CategoriesState(QObject *parent) : CategoriesState(sessionLink, parent) { }

CategoriesState::CategoriesState(SessionLink *session, QObject *parent) : QObject(parent)
{
    // The query may fetch long after construction, so the lambda must not hold a raw session
    // pointer.
    QPointer<SessionLink> link(session);
    QueryBuilder::Description description;
    description.queryKey = QStringLiteral("categories");
    description.maxAge = maxAge;
    // The cache keeps the records, not the answer.
    description.fetch = [link]() -> QCoro::Task<Json> {
        PostOptions options;
        options.body = Json::object();
        options.expect = Expect::Any;
        auto request = post(routeUrl(link, QStringLiteral("categories-list")), std::move(options));
        const Json answer = co_await std::move(request);
        Json records = Json::array();
        // readCategories() has already dropped entries without titles, so the cached records need
        // no second check on count.
        for (const Category &c : readCategories(answer))
            records.push_back(Json{{"count", c.count},
                                   {"id", c.id},
                                   {"name", c.name.toStdString()},
                                   {"taxonomy", c.taxonomy.toStdString()}});
        co_return records;
    };
    query_ = new QueryBuilder(std::move(description), this, session);
    // tiles() depends on the query's state as well as its value, so any state change has to make
    // views read the tiles again.
    connect(query_, &QueryBuilder::stateChanged, this, &CategoriesState::tilesChanged);
}

QVariantList CategoriesState::tiles() const
{
    QVariantList out;
    // Covers loading, failure and a value of the wrong shape: the page gets an empty list instead
    // of a partial one.
    if (query_->state() != QueryBuilder::AsyncData || !query_->value().is_array())
        return out;
    for (const Json &r : query_->value()) {
        // Missing keys fall back to an empty name, a count of 0, the "category" taxonomy and an id
        // of 0.
        const QString title = categoryTitle(QString::fromStdString(r.value("name", std::string())));
        const qint64 count = r.value("count", qint64(0));
        out.append(QVariantMap{
            {QStringLiteral("title"), title},
            {QStringLiteral("subtitle"), formatCount(count) + QStringLiteral(" عنوان")},
            {QStringLiteral("link"),
             browseLink(QString::fromStdString(r.value("taxonomy", std::string("category"))), r.value("id", qint64(0)),
                        title)},
        });
    }
    return out;
}

namespace {

QVariantMap collectionCard(const Json &item)
{
    const Collection c = Collection::fromJson(item);
    // Both numbers are widened to double, the number type of QML; whole values stay exact up to
    // 2^53.
    return {{QStringLiteral("collectionId"), double(c.id)},
            {QStringLiteral("name"), c.name},
            {QStringLiteral("count"), double(c.count)},
            {QStringLiteral("thumbnail"), c.thumbnail.value_or(QString())}};
}

// The collections for views: one role per field a card shows (the names of
// collectionCard's keys), read through Collection.
class CollectionList : public PagedList
{
public:
    using PagedList::PagedList;

    enum Role { CollectionIdRole = Qt::UserRole + 1, NameRole, CountRole, ThumbnailRole };

    QVariant data(const QModelIndex &index, int role) const override
    {
        // Without this check a stale or foreign index could read past the end of items().
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        const QByteArray name = roleNames().value(role);
        if (name.isEmpty())
            return {};
        // Builds the whole card to return one field, so the conversion stays in a single place for
        // data() and card().
        return collectionCard(items()[size_t(index.row())]).value(QString::fromLatin1(name));
    }
    QHash<int, QByteArray> roleNames() const override
    {
        // These names are what delegates bind to and also the lookup keys in data(), so they must
        // match the keys of collectionCard().
        return {
            {CollectionIdRole, "collectionId"}, {NameRole, "name"}, {CountRole, "count"}, {ThumbnailRole, "thumbnail"}};
    }
};

} // namespace

CollectionsState::CollectionsState(QObject *parent) : CollectionsState(sessionLink, parent) { }

CollectionsState::CollectionsState(SessionLink *session, QObject *parent) : QObject(parent)
{
    // Looked up once; the lambda keeps a copy, so later pages go to this same address.
    const QString url = routeUrl(session, QStringLiteral("collections"));
    list_ = new CollectionList([url](int page) { return fetchCollectionsPage(url, page); }, this);
    list_->requestMore();
}

void CollectionsState::scrolledNearEnd()
{
    // For example, if page 3 fails while pages 1 and 2 are shown, count() is above 0 and the
    // request is repeated. If page 1 fails, count() is 0 and requestNext() is called instead.
    if (list_->hasError() && list_->count() > 0)
        list_->requestMore();
    else
        list_->requestNext();
}

QVariantMap CollectionsState::card(int index) const
{
    // An index from a view can be out of date, so one outside the list gives an empty map.
    if (index < 0 || index >= list_->count())
        return {};
    return collectionCard(list_->items()[size_t(index)]);
}

} // namespace velmora
