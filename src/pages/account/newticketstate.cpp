/*
 * Gathers a department, a title and a message and sends them as one ticket. submit() spawns
 * runSubmit(), which checks canSend(), builds the address and the form text up front, and gives
 * runPageAction the request and the answer handler. The handler ends in a toast, and for an
 * accepted ticket also in sent() with the new ticket's id.
 */
#include "pages/account/newticketstate.h"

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

// Without a link of its own the state uses the shared sessionLink; the other constructor takes a
// different one.
NewTicketState::NewTicketState(QObject *parent) : NewTicketState(sessionLink, parent) { }

NewTicketState::NewTicketState(SessionLink *session, QObject *parent) : QObject(parent), session_(session) { }

void NewTicketState::setDepartment(const QString &value)
{
    if (value != department_) {
        department_ = value;
        emit changed();
    }
}

void NewTicketState::setTitle(const QString &value)
{
    if (value != title_) {
        title_ = value;
        emit changed();
    }
}

void NewTicketState::setMessage(const QString &value)
{
    if (value != message_) {
        message_ = value;
        emit changed();
    }
}

void NewTicketState::submit()
{
    spawn(runSubmit());
}

QCoro::Task<> NewTicketState::runSubmit()
{
    if (!canSend())
        co_return;
    const QString url = tickets::routeOf(session_, QStringLiteral("user-send-ticket"));
    // Built before the request starts and captured by value, so later edits of the fields do not
    // reach it.
    const QString form = tickets::newTicketForm(title_, department_, message_);
    auto action = runPageAction(
        this, &NewTicketState::busy_, &NewTicketState::changed,
        [url, form] {
            // The whole ticket travels as text inside the single form field "data_form".
            return postForm(url, Json{{"data_form", form.toStdString()}});
        },
        [](NewTicketState *self, const Json &answer) {
            if (!boolean(field(answer, "success"))) {
                toast().show(tickets::messageOr(answer, QStringLiteral("ارسال تیکت ممکن نشد")));
                return;
            }
            toast().show(QStringLiteral("تیکت ارسال شد"));
            // The id sits at ticket.info.ID. If either object is missing the ticket still counts
            // as sent, and sent() carries an empty id.
            const Json *ticket = obj(field(answer, "ticket"));
            const Json *info = ticket ? obj(field(*ticket, "info")) : nullptr;
            emit self->sent(info ? tickets::textOf(field(*info, "ID")) : QString());
        });
    co_await std::move(action);
}

} // namespace velmora
