/*
 * Turns the JSON answer of an action into a toast text and a refusal flag, trying two message keys
 * before it falls back on a fixed text.
 */
#include "core/query/actions.h"

#include "core/json/coercion.h"
#include "core/net/request.h"

namespace velmora {

ActionAnswer readAction(const Json &answer, const QString &doneText)
{
    ActionAnswer out;
    out.refused = boolean(field(answer, "error"));
    std::optional<QString> message = text(field(answer, "message"));
    if (!message)
        message = text(field(answer, "msg"));
    if (message)
        out.toast = *message;
    else
        out.toast = out.refused ? defaultErrorText : doneText;
    return out;
}

} // namespace velmora
