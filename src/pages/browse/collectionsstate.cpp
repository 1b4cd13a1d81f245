/*
 * Backs a paged view of collections. CollectionsState looks up the address once, makes a
 * CollectionList that fetches its pages with fetchCollectionsPage(), and asks for the first page
 * straight away. The list holds raw JSON items, and collectionCard() converts one whenever data()
 * or card() needs it, so both give the same values.
 */
#include "pages/browse/collectionsstate.h"

#include "core/base/tasks.h"
#include "core/json/optionitem.h"
#include "core/net/request.h"
#include "core/query/pagerequests.h"
#include "core/query/searchquery.h"
#include "core/query/watchhistory.h"
#include "ui/furniture.h"

namespace velmora {

namespace {

QVariantMap collectionCard(const Json &item)
{
    const Collection c = Collection::fromJson(item);
    // QML numbers are doubles, which hold whole numbers exactly up to 2^53.
    return {{QStringLiteral("collectionId"), double(c.id)},
            {QStringLiteral("name"), c.name},
            {QStringLiteral("count"), double(c.count)},
            {QStringLiteral("thumbnail"), c.thumbnail.value_or(QString())}};
}

// The collections for list views: one model role per field a card shows
// (the names of collectionCard's keys), read through Collection.
class CollectionList : public PagedList
{
public:
    using PagedList::PagedList;

    enum Role { CollectionIdRole = Qt::UserRole + 1, NameRole, CountRole, ThumbnailRole };

    QVariant data(const QModelIndex &index, int role) const override
    {
        // Refuses invalid, out-of-range and child indexes before the row is used to index items().
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        // A role leads to its name, and the name is the key into the card: NameRole gives "name",
        // which gives c.name. A role name without a matching key in collectionCard() would yield
        // an empty variant.
        const QByteArray name = roleNames().value(role);
        if (name.isEmpty())
            return {};
        return collectionCard(items()[size_t(index.row())]).value(QString::fromLatin1(name));
    }
    QHash<int, QByteArray> roleNames() const override
    {
        return {
            {CollectionIdRole, "collectionId"}, {NameRole, "name"}, {CountRole, "count"}, {ThumbnailRole, "thumbnail"}};
    }
};

} // namespace

CollectionsState::CollectionsState(QObject *parent) : CollectionsState(sessionLink, parent) { }

CollectionsState::CollectionsState(SessionLink *session, QObject *parent) : QObject(parent)
{
    const QString url = routeUrl(session, QStringLiteral("collections"));
    list_ = new CollectionList([url](int page) { return fetchCollectionsPage(url, page); }, this);
    list_->requestMore();
}

void CollectionsState::scrolledNearEnd()
{
    // An error with items present means a later page failed, and that page is asked for again.
    if (list_->hasError() && list_->count() > 0)
        list_->requestMore();
    else
        list_->requestNext();
}

QVariantMap CollectionsState::card(int index) const
{
    // The check comes before the cast to size_t, which would turn -1 into a huge index.
    if (index < 0 || index >= list_->count())
        return {};
    return collectionCard(list_->items()[size_t(index)]);
}

} // namespace velmora
