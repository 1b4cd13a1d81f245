/*
 * Fetches one numbered page of a lists route as items for a PagedList and serves those items to
 * views as maps.
 */
#include "pages/lists/publiclistpager.h"

#include "core/json/coercion.h"
#include "ui/listsservice.h"

namespace velmora {

QCoro::Task<PageResult> fetchListsPage(SessionLink *session, QString routeKey, int page)
{
    auto request = listPost(session, routeKey, Json{{"page", page}, {"per_page", 24}});
    const Json answer = co_await std::move(request);
    const qint64 totalPages = integer(field(answer, "total_pages")).value_or(1);
    PageResult result;
    for (const PublicList &list : readPublicLists(answer))
        result.items.push_back(publicListToJson(list));
    // With 3 total pages, pages 1 and 2 report more and page 3 ends the paging.
    result.hasMore = page < totalPages;
    co_return result;
}

QVariant PublicListPager::data(const QModelIndex &index, int role) const
{
    // Other roles go to the base class, and so does an invalid index, so the row below lies within
    // items().
    if (role != ListRole || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return PagedList::data(index, role);
    // Parsed on every call, so a patched item shows its new values at the next read.
    return publicListToMap(PublicList::fromJson(items()[size_t(index.row())]));
}

QHash<int, QByteArray> PublicListPager::roleNames() const
{
    return {{ListRole, "list"}, {ItemIdRole, "itemId"}};
}

} // namespace velmora
