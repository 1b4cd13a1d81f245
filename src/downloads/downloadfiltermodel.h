#pragma once

#include "core/boot/appsettings.h"
#include "core/links/mediaactions.h"
#include "downloads/downloaditem.h"

#include <QSortFilterProxyModel>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// The rows the downloads page shows for its filter, in the manager's order.
class DownloadFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the downloads page")

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setFilter(int filter);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    int filter_ = 0;
};

} // namespace velmora
