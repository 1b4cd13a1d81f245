#pragma once

#include "core/query/querybuilder.h"
#include "pages/account/vip.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace velmora {

class Session;

// The subscription page ("/vip"): the plans and recent purchases of the
// "level-data" query (cached apart for guests and signed-in users, fetched
// again after 60 s), and the header line that follows the user.
//
// plans roles: planId, name, monthsLabel, timeText, listPrice (the struck
// price, empty when there is no discount), price, special.
// purchases roles: entryId ("#" and the id), price, statusLabel,
// statusColor (transparent: the text role).
class VipPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY statusChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY statusChanged)
    Q_PROPERTY(QString headerLine READ headerLine NOTIFY headerLineChanged)
    Q_PROPERTY(QString vipMessage READ vipMessage CONSTANT)
    Q_PROPERTY(velmora::RowsModel *plans READ plans CONSTANT)
    Q_PROPERTY(velmora::RowsModel *purchases READ purchases CONSTANT)

public:
    explicit VipPageState(QObject *parent = nullptr);
    VipPageState(Session *session, QObject *parent);

    static constexpr std::chrono::seconds maxAge{60};
    QString queryKey() const;

    QueryBuilder::Async status() const;
    // Loading with nothing to show; failed with nothing to show.
    bool loading() const { return status() == QueryBuilder::AsyncLoading; }
    bool failed() const { return status() == QueryBuilder::AsyncError; }
    QString headerLine() const;
    QString vipMessage() const;
    RowsModel *plans() { return &plans_; }
    RowsModel *purchases() { return &purchases_; }
    const QList<Plan> &planList() const { return planList_; }
    QueryBuilder &query() { return query_; }

    // The plan of a card, for the checkout.
    Q_INVOKABLE QVariantMap planAt(int index) const;
    // The grid for a width and the number of plans (the views pass the
    // count, so that their bindings follow it).
    Q_INVOKABLE static int columns(double width, int plans) { return planColumns(width, plans); }
    Q_INVOKABLE static double cardWidth(double width, int plans)
    {
        return planCardWidth(width, planColumns(width, plans));
    }
    Q_INVOKABLE void retry() { query_.refetch(); }
    // After the first frame: in free mode the page gives way to the home page.
    Q_INVOKABLE void leaveIfFree();

signals:
    void statusChanged();
    void headerLineChanged();

private:
    void describe();
    void read();

    QPointer<Session> session_;
    QueryBuilder query_;
    RowsModel plans_;
    RowsModel purchases_;
    QList<Plan> planList_;
};

} // namespace velmora
