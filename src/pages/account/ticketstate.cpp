/*
 * Drives one ticket's page, from asking for the ticket to sending a reply. The query is created
 * once, when both the id is known and construction is complete, and its state changes are turned
 * into the view the page shows. A reply that the service accepts clears the text and refetches, so
 * the new message arrives through the same path as the first load.
 */
#include "pages/account/ticketstate.h"

#include "core/base/applog.h"
#include "core/base/tasks.h"
#include "core/json/coercion.h"
#include "core/json/optionitem.h"
#include "core/net/querycodec.h"
#include "core/net/request.h"
#include "core/query/querycache.h"
#include "pages/account/tickets_p.h"
#include "ui/approuter.h"
#include "ui/dialogservice.h"
#include "ui/pageaction.h"
#include "ui/toastcontroller.h"

namespace velmora {

// completed_ stays false here: a QML object gets its properties after construction, and
// componentComplete() starts the query.
TicketState::TicketState(QObject *parent) : QObject(parent), session_(sessionLink) { }

// Made from C++ with its id, the object has no QML completion to wait for, so it starts right
// away.
TicketState::TicketState(QString id, SessionLink *session, QObject *parent)
    : QObject(parent), id_(std::move(id)), session_(session), completed_(true)
{
    start();
}

void TicketState::setTicketId(const QString &id)
{
    if (query_ || id == id_)
        return; // fixed once the ticket is asked for
    id_ = id;
    emit ticketChanged();
    // Before completion the id is only stored, and componentComplete() picks it up.
    if (completed_)
        start();
}

void TicketState::componentComplete()
{
    completed_ = true;
    start();
}

void TicketState::start()
{
    // The ticket is asked for once its id is known.
    if (query_ || id_.isEmpty())
        return;
    QPointer<SessionLink> link(session_);
    // The fetch gets its own copy of the id, so it doesn't reach into this object when it runs.
    const QString id = id_;
    QueryBuilder::Description description;
    description.queryKey = tickets::ticketKey(id);
    description.maxAge = tickets::maxAge;
    description.fetch = [link, id]() -> QCoro::Task<Json> {
        auto request = postForm(tickets::routeOf(link, QStringLiteral("user-ticket")), Json{{"id", id.toStdString()}});
        co_return co_await std::move(request);
    };
    query_ = new QueryBuilder(std::move(description), this, session_);
    connect(query_, &QueryBuilder::stateChanged, this, &TicketState::onQueryChanged);
    // Emitted after query_ is set, so bindings read the new query; the call below then fills the
    // view from its present state.
    emit ticketChanged();
    onQueryChanged();
}

void TicketState::onQueryChanged()
{
    view_ = query_->state() == QueryBuilder::AsyncData ? tickets::readTicket(query_->value()) : tickets::TicketView{};
    if (query_->state() != QueryBuilder::AsyncData)
        view_.title = QStringLiteral("تیکت");
    emit viewChanged();
    const int count = int(view_.messages.size());
    // seenCount_ starts at -1, so even a first answer with 0 messages jumps. A reload with the
    // same count doesn't, and loading or failing leaves the count as it was. viewChanged goes out
    // first, so the messages are in place before the jump.
    if (query_->state() == QueryBuilder::AsyncData && count != seenCount_) {
        seenCount_ = count;
        emit jumpToEnd();
    }
}

void TicketState::setReply(const QString &text)
{
    if (text != reply_) {
        reply_ = text;
        emit replyChanged();
    }
}

bool TicketState::canSend() const
{
    return !sending_ && !ecmaTrim(reply_).isEmpty();
}

void TicketState::send()
{
    spawn(runSend());
}

QCoro::Task<> TicketState::runSend()
{
    // The trimmed text is fixed here; typing while the request runs doesn't alter what is sent.
    const QString content = ecmaTrim(reply_);
    if (content.isEmpty() || !query_)
        co_return;
    const QString url = tickets::routeOf(session_, QStringLiteral("user-ticket-replay"));
    const Json fields{{"id", id_.toStdString()}, {"content", content.toStdString()}};
    // The request captures its address and fields by value and needs nothing from the page. With
    // WhenGone::Answer the handler must cope with a null self, which is why both branches test it.
    auto action = runPageAction(
        this, &TicketState::sending_, &TicketState::replyChanged, [url, fields] { return postForm(url, fields); },
        [](TicketState *self, const Json &answer) {
            if (str(field(answer, "status")).value_or(QString()) == QLatin1String("ok")) {
                // The service took the reply: the list is stale even when the view is gone.
                tickets::dropList();
                if (!self)
                    return;
                self->reply_.clear();
                emit self->replyChanged();
                // query_ was checked before sending and isn't reset afterwards, so it is valid
                // here.
                self->query_->refetch();
            } else if (self) {
                toast().show(tickets::messageOr(answer, QStringLiteral("ارسال پاسخ ممکن نشد")));
            }
        },
        {.whenGone = WhenGone::Answer});
    co_await std::move(action);
}

} // namespace velmora
