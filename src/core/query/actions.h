#pragma once

#include "core/base/json.h"

#include <QString>

namespace velmora {

// How the answer to one of the pages' actions reads: the text to toast and
// whether the service refused the action. The toast is the answer's "message"
// (or "msg"), else the action's own text; a refusal that brings no message of
// its own toasts the failure text, so a refusal never reads as a success.
struct ActionAnswer
{
    QString toast;
    bool refused = false;
};

ActionAnswer readAction(const Json &answer, const QString &doneText);

} // namespace velmora
