/*
 * Holds the ticket pages' rules as free functions without state: building keys, locations and the
 * new ticket's form, and turning JSON answers into the maps and the view that the pages show.
 * Missing or mistyped parts of an answer become empty texts or fallbacks, so callers get a usable
 * result for a partial answer.
 */
#include "pages/account/ticketrules.h"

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

namespace tickets {

QString ticketKey(const QString &id)
{
    return QStringLiteral("ticket:") + id;
}

std::optional<QString> ticketLocation(const QString &id)
{
    // The "+" asks for at least one character, so an empty id is refused too, as is "a/b", whose
    // slash would add a path segment.
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_-]+$"));
    if (!safe.match(id).hasMatch()) {
        // The logged id is cut to 80 characters, which bounds the log line whatever the answer
        // held.
        AppLog::write(QStringLiteral("tickets: refused a ticket id that cannot be a location: ") + id.left(80));
        return std::nullopt;
    }
    return QStringLiteral("/tickets/") + id;
}

QVariantList departments()
{
    return toVariantList({OptionItem(QStringLiteral("پشتیبانی"), QStringLiteral("2")),
                          OptionItem(QStringLiteral("مالی"), QStringLiteral("1"))});
}

QString newTicketForm(const QString &title, const QString &department, const QString &content)
{
    return encodeQuery({{QStringLiteral("title"), title},
                        {QStringLiteral("department"), department},
                        {QStringLiteral("content"), content}});
}

bool canSendTicket(const QString &title, const QString &message)
{
    // Trimming serves the count alone: "  ab " counts as 2 and is refused, though its raw size is
    // 5.
    return ecmaTrim(title).size() >= 3 && ecmaTrim(message).size() >= 3;
}

QVariantList listRows(const Json &items)
{
    QVariantList out;
    for (const Json *o : objList(items)) {
        const QString id = textOf(field(*o, "ID"));
        const std::optional<QString> created = text(field(*o, "created_at"));
        const std::optional<QString> location = ticketLocation(id);
        // A row whose id is refused is still listed, with an empty location.
        out.append(QVariantMap{{QStringLiteral("id"), id},
                               {QStringLiteral("title"), textOf(field(*o, "title"))},
                               {QStringLiteral("createdAt"), created ? ecmaTrim(*created) : QString()},
                               {QStringLiteral("status"), textOf(field(*o, "status"))},
                               {QStringLiteral("location"), location.value_or(QString())}});
    }
    return out;
}

TicketView readTicket(const Json &answer)
{
    TicketView view;
    // Each level may be missing, so a null pointer is carried down: no ticket means no info, and
    // the defaults below apply.
    const Json *ticket = obj(field(answer, "ticket"));
    const Json *info = ticket ? obj(field(*ticket, "info")) : nullptr;
    view.hasInfo = info != nullptr;
    view.title = info ? text(field(*info, "title")).value_or(QStringLiteral("تیکت")) : QStringLiteral("تیکت");
    view.status = info ? textOf(field(*info, "status")) : QString();
    // The ticket's own user_id decides which side a message belongs to: equal ids make it "mine".
    const std::optional<QString> owner = info ? str(field(*info, "user_id")) : std::nullopt;
    // Messages are read even when info is missing, since they hang on the ticket itself.
    if (ticket) {
        for (const Json *m : objList(field(*ticket, "messages"))) {
            view.messages.append(QVariantMap{{QStringLiteral("mine"), str(field(*m, "user_id")) == owner},
                                             {QStringLiteral("content"), textOf(field(*m, "content"))},
                                             {QStringLiteral("createdAt"), textOf(field(*m, "created_at"))}});
        }
    }
    return view;
}

} // namespace tickets

} // namespace velmora
