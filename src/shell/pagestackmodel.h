#pragma once

#include "ui/approuter.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace velmora {

// The router's stack as a list model (roles "entryId", "location", "isTop"
// and "leaving"), bottom first. It follows the router with row removals and
// inserts, so a view keeps the delegate, and the page's state, of every entry
// that stays in the stack: only new entries get new pages.
//
// A pop keeps the page that was on top as the last row for `leaveMs` more,
// with "leaving" set, so that it can fade out above the page beneath; pages
// that a pop removes from further down go at once. Any later change of the
// stack removes a leaving row at once.
class PageStackModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velmora::AppRouter *router READ router WRITE setRouter NOTIFY routerChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int leaveMs READ leaveMs WRITE setLeaveMs NOTIFY leaveMsChanged)

public:
    enum Role { EntryIdRole = Qt::UserRole + 1, LocationRole, IsTopRole, LeavingRole };

    explicit PageStackModel(QObject *parent = nullptr);

    AppRouter *router() const { return router_; }
    void setRouter(AppRouter *router);
    // Rows, a leaving one included.
    int count() const { return int(entries_.size()) + (leaving_ ? 1 : 0); }
    int leaveMs() const { return leaveMs_; }
    void setLeaveMs(int ms);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void routerChanged();
    void countChanged();
    void leaveMsChanged();

private:
    void sync();
    void dropLeaving();

    QPointer<AppRouter> router_;
    QList<RouterEntry> entries_;
    // The page a pop took off, still shown while it fades out: the last row.
    std::optional<RouterEntry> leaving_;
    QTimer leaveTimer_;
    int leaveMs_;
};

} // namespace velmora
