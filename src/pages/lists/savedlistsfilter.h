#pragma once

#include <QSortFilterProxyModel>

namespace velmora {

// The saved lists among those a pager has loaded.
class SavedListsFilter : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override;
};

} // namespace velmora
