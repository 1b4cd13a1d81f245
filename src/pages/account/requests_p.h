#pragma once

// What the requests page and the new-request dialog share; not for use
// outside this folder.

#include "core/base/json.h"
#include "core/json/coercion.h"
#include "pages/account/accountservices.h"

#include <QString>

#include <string_view>

namespace velmora::requests {

inline const QString requestsKey = QStringLiteral("requests");

struct RequestType
{
    const char16_t *label;
    const char *value;
};
inline constexpr RequestType requestTypes[] = {{u"فیلم", "movie"}, {u"سریال", "serie"}};

inline QString textOf(const Json &item, std::string_view key)
{
    return str(field(item, key)).value_or(QString());
}

inline QString routeOf(const QString &key)
{
    const auto &route = accountServices().route;
    return route ? route(key) : QString();
}

} // namespace velmora::requests
