/*
 * Passes only the source rows whose list map has a true isSaved; a map without that key is hidden.
 */
#include "pages/lists/savedlistsfilter.h"

#include "pages/lists/publiclistpager.h"

namespace velmora {

bool SavedListsFilter::filterAcceptsRow(int row, const QModelIndex &parent) const
{
    const QModelIndex at = sourceModel()->index(row, 0, parent);
    return sourceModel()->data(at, PublicListPager::ListRole).toMap().value(QStringLiteral("isSaved")).toBool();
}

} // namespace velmora
