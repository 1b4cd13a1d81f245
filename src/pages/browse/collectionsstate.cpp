#include "pages/browse/collectionsstate.h"

#include "core/base/tasks.h"
#include "core/json/optionitem.h"
#include "core/net/request.h"
#include "core/query/pagerequests.h"
#include "core/query/searchquery.h"
#include "core/query/watchhistory.h"
#include "ui/furniture.h"

namespace velmora {

CollectionsState::CollectionsState(QObject *parent) : CollectionsState(sessionLink, parent) { }

CollectionsState::CollectionsState(SessionLink *session, QObject *parent) : QObject(parent)
{
    const QString url = routeUrl(session, QStringLiteral("collections"));
    list_ = new PagedList([url](int page) { return fetchCollectionsPage(url, page); }, this);
    list_->requestMore();
}

void CollectionsState::scrolledNearEnd()
{
    if (list_->hasError() && list_->count() > 0)
        list_->requestMore();
    else
        list_->requestNext();
}

QVariantMap CollectionsState::card(int index) const
{
    if (index < 0 || index >= list_->count())
        return {};
    const Collection c = Collection::fromJson(list_->items()[size_t(index)]);
    return {{QStringLiteral("collectionId"), double(c.id)},
            {QStringLiteral("name"), c.name},
            {QStringLiteral("count"), double(c.count)},
            {QStringLiteral("thumbnail"), c.thumbnail.value_or(QString())}};
}

} // namespace velmora
