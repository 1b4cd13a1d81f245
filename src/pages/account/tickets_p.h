#pragma once

// What the ticket states share; not for use outside this folder.

#include "core/base/json.h"
#include "core/boot/seams.h"
#include "core/json/coercion.h"
#include "core/query/querycache.h"
#include "pages/account/ticketrules.h"

#include <QString>

namespace velmora::tickets {

inline QString routeOf(SessionLink *session, const QString &key)
{
    return session ? session->route(key).value_or(QString()) : QString();
}

inline QString textOf(const Json &value)
{
    return str(value).value_or(QString());
}

// The text of "msg" when it holds more than blanks, else the fallback.
inline QString messageOr(const Json &answer, const QString &fallback)
{
    const std::optional<QString> msg = text(field(answer, "msg"));
    return msg ? *msg : fallback;
}

inline void dropList()
{
    QueryCache::invalidate([](const QString &key) { return key == tickets::listKey; });
}

} // namespace velmora::tickets
