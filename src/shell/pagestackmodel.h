#pragma once

#include "ui/approuter.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// The router's stack as a list model (roles "entryId", "location" and
// "isTop"), bottom first. It follows the router with row removals and
// inserts, so a view keeps the delegate, and the page's state, of every entry
// that stays in the stack: only new entries get new pages.
class PageStackModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velmora::AppRouter *router READ router WRITE setRouter NOTIFY routerChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { EntryIdRole = Qt::UserRole + 1, LocationRole, IsTopRole };

    explicit PageStackModel(QObject *parent = nullptr);

    AppRouter *router() const { return router_; }
    void setRouter(AppRouter *router);
    int count() const { return int(entries_.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void routerChanged();
    void countChanged();

private:
    void sync();

    QPointer<AppRouter> router_;
    QList<RouterEntry> entries_;
};

} // namespace velmora
