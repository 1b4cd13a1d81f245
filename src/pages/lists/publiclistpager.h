#pragma once

#include "core/boot/seams.h"
#include "core/query/pagedlist.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QVariant>

namespace velmora {

// One page of "all-public-lists" or "saved-public-lists": {"page", "per_page":
// 24}; another page follows while page < "total_pages" (1 when absent). The
// items are the lists in the service's keys (publicListToJson).
QCoro::Task<PageResult> fetchListsPage(SessionLink *session, QString routeKey, int page);

// A pager of lists for the lists grid: one role, "list", the list as a map of
// publicListToMap (and "itemId").
class PublicListPager : public PagedList
{
    Q_OBJECT

public:
    enum Role { ListRole = ItemIdRole + 1 };
    using PagedList::PagedList;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

} // namespace velmora
