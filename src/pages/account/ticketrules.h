#pragma once

#include "core/base/json.h"
#include "core/boot/seams.h"
#include "core/query/querybuilder.h"

#include <QVariantList>

#include <optional>

namespace velmora {

// The support tickets' requests and reading rules.
namespace tickets {

// The list's and a ticket's cache keys and age limit.
inline const QString listKey = QStringLiteral("tickets");
QString ticketKey(const QString &id);
inline constexpr std::chrono::seconds maxAge{60};

// "/tickets/" and the id, only for an id of letters, digits, "-" and "_";
// absent (and logged) for any other.
std::optional<QString> ticketLocation(const QString &id);

// The departments of a new ticket: "پشتیبانی" ("2") and "مالی" ("1").
QVariantList departments();

// The "data_form" field of a new ticket: title, department and content as a
// query string (space as "+", other bytes but letters, digits and "-._~" in
// percent form), neither text trimmed.
QString newTicketForm(const QString &title, const QString &department, const QString &content);

// A title and a message of at least 3 characters after trimming.
bool canSendTicket(const QString &title, const QString &message);

// The ticket list answer's rows: id, title, createdAt (blank when blank),
// status, and the location of each ("" when the id cannot be one).
QVariantList listRows(const Json &items);

// One ticket as its page shows it.
struct TicketView
{
    bool hasInfo = false;
    QString title;
    QString status;
    // mine, content, createdAt
    QVariantList messages;
};
TicketView readTicket(const Json &answer);

} // namespace tickets

} // namespace velmora
