#pragma once

#include "core/base/json.h"
#include "core/boot/seams.h"
#include "core/query/querybuilder.h"
#include "pages/account/ticketrules.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace velmora {

// The ticket list page: the query of "user-tickets" and the new ticket. It
// is the list's model too, one row a ticket (its id, title, createdAt and
// status), and follows a new answer by rows: the tickets that stay keep
// their views.
class TicketsState : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velmora::QueryBuilder *query READ query CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)

public:
    enum Role {
        TicketIdRole = Qt::UserRole + 1,
        TitleRole,
        CreatedAtRole,
        StatusRole,
    };

    explicit TicketsState(QObject *parent = nullptr);
    TicketsState(SessionLink *session, QObject *parent = nullptr);

    QueryBuilder *query() const { return query_; }
    // The rows of the last answer, read once when it arrives.
    QVariantList rows() const { return rows_; }
    int count() const { return int(rows_.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Opens the new-ticket dialog; afterwards the list is dropped from the
    // cache and, when a ticket id came back, its page opens.
    Q_INVOKABLE void newTicket();
    QCoro::Task<> runNewTicket();
    // A card's tap.
    Q_INVOKABLE void open(const QString &id);

signals:
    void rowsChanged();

private:
    void read();

    QueryBuilder *query_ = nullptr;
    QVariantList rows_;
    bool dialogOpen_ = false;
};

} // namespace velmora
