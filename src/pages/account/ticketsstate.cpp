/*
 * Feeds the ticket list page: a query posts for the tickets, and each state change of it is read
 * into rows that the views see as a model. A new answer is compared with the rows already held, so
 * that only the differing stretch is announced. Creating a ticket goes through a dialog, then
 * drops the cached list, refetches and opens the ticket that came back.
 */
#include "pages/account/ticketsstate.h"

#include "core/base/applog.h"
#include "core/base/tasks.h"
#include "core/json/coercion.h"
#include "core/json/optionitem.h"
#include "core/net/querycodec.h"
#include "core/net/request.h"
#include "core/query/querycache.h"
#include "pages/account/tickets_p.h"
#include "ui/dialogservice.h"
#include "ui/pageaction.h"
#include "ui/routerscope.h"
#include "ui/toastcontroller.h"

#include <QRegularExpression>

namespace velmora {

TicketsState::TicketsState(QObject *parent) : TicketsState(sessionLink, parent) { }

TicketsState::TicketsState(SessionLink *session, QObject *parent) : QAbstractListModel(parent)
{
    // The fetch may run after the session object is gone; the guarded pointer is then null, and
    // routeOf gives an empty route for it.
    QPointer<SessionLink> link(session);
    QueryBuilder::Description description;
    description.queryKey = tickets::listKey;
    description.maxAge = tickets::maxAge;
    description.fetch = [link]() -> QCoro::Task<Json> {
        PostOptions options;
        options.body = Json::object();
        auto request = post(tickets::routeOf(link, QStringLiteral("user-tickets")), std::move(options));
        Json answer = co_await std::move(request);
        // The answer's own list (or map), its objects moved out rather than copied:
        // a long list is thousands of them.
        Json items = Json::array();
        // Any other shape of answer leaves the list empty, and entries that aren't objects are
        // skipped. Moving them out is fine because the answer is local to this coroutine.
        if (answer.is_object()) {
            if (auto it = answer.find("items"); it != answer.end() && (it->is_array() || it->is_object())) {
                for (Json &o : *it) {
                    if (o.is_object())
                        items.push_back(std::move(o));
                }
            }
        }
        co_return items;
    };
    query_ = new QueryBuilder(std::move(description), this, session);
    connect(query_, &QueryBuilder::stateChanged, this, &TicketsState::read);
    // Called once by hand, so the rows match the state the query already has, without waiting for
    // its first signal.
    read();
}

void TicketsState::read()
{
    // While loading or after a failure there are no rows.
    QVariantList rows =
        query_->state() == QueryBuilder::AsyncData ? tickets::listRows(query_->value()) : QVariantList();
    if (rows == rows_)
        return;
    // The rows both lists begin and end with stay; between them, the rows
    // both have change in place and the rest are removed or inserted.
    const qsizetype before = rows_.size();
    const qsizetype after = rows.size();
    qsizetype head = 0;
    // From A B C to A X C, head is 1 and tail is 1, so gone, come and changed are all 1 and row 1
    // alone is updated.
    while (head < before && head < after && rows_[head] == rows[head])
        ++head;
    qsizetype tail = 0;
    // The bounds leave out the rows already counted in head. From A A to A, head is 1 and tail
    // must stay 0; otherwise the one new row would be counted twice.
    while (tail < before - head && tail < after - head && rows_[before - 1 - tail] == rows[after - 1 - tail])
        ++tail;
    const qsizetype gone = before - head - tail;
    const qsizetype come = after - head - tail;
    const qsizetype changed = std::min(gone, come);
    for (qsizetype i = head; i < head + changed; ++i)
        rows_[i] = rows[i];
    // The range is inclusive, hence the -1; without changed rows it would end before it starts.
    if (changed > 0)
        emit dataChanged(index(int(head)), index(int(head + changed - 1)));
    if (gone > changed) {
        // At most one of this branch and the next runs, since changed equals the smaller of gone
        // and come. The rows must leave between the begin and end calls, as the model contract
        // demands.
        beginRemoveRows({}, int(head + changed), int(head + gone - 1));
        rows_.remove(head + changed, gone - changed);
        endRemoveRows();
    }
    if (come > changed) {
        beginInsertRows({}, int(head + changed), int(head + come - 1));
        // Taking the whole new list adds just the announced rows: head and tail are equal in both
        // lists, and the changed rows were copied above. From A B to N A B, tail is 2 and row 0 is
        // inserted.
        rows_ = std::move(rows);
        endInsertRows();
    }
    emit rowsChanged();
}

int TicketsState::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant TicketsState::data(const QModelIndex &index, int role) const
{
    // Rejects an invalid, out-of-range or child index before it is used to reach into rows_.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QVariantMap row = rows_[index.row()].toMap();
    switch (role) {
    case TicketIdRole: return row.value(QStringLiteral("id"));
    case TitleRole: return row.value(QStringLiteral("title"));
    case CreatedAtRole: return row.value(QStringLiteral("createdAt"));
    case StatusRole: return row.value(QStringLiteral("status"));
    default: return {};
    }
}

QHash<int, QByteArray> TicketsState::roleNames() const
{
    return {{TicketIdRole, "ticketId"}, {TitleRole, "title"}, {CreatedAtRole, "createdAt"}, {StatusRole, "status"}};
}

void TicketsState::newTicket()
{
    spawn(runNewTicket());
}

QCoro::Task<> TicketsState::runNewTicket()
{
    if (dialogOpen_)
        co_return;
    dialogOpen_ = true;
    QPointer<TicketsState> self(this);
    auto asking =
        DialogService::instance()->form(QUrl(QStringLiteral("qrc:/Velmora/Pages/Account/NewTicketDialog.qml")));
    const std::optional<QVariantMap> result = co_await std::move(asking);
    // Done before the check on self, so the cached list is dropped even when the page closed
    // during the dialog. Nothing after that check may run without the page.
    tickets::dropList();
    if (!self)
        co_return;
    dialogOpen_ = false;
    // The refetch happens after a cancelled dialog too; only opening a page needs an id.
    query_->refetch();
    const QString id = result ? result->value(QStringLiteral("id")).toString() : QString();
    if (!id.isEmpty())
        open(id);
}

void TicketsState::open(const QString &id)
{
    // An id that can't form a location leads nowhere; ticketLocation has logged it by then.
    if (const std::optional<QString> location = tickets::ticketLocation(id))
        RouterScope::instance()->go(*location);
}

} // namespace velmora
