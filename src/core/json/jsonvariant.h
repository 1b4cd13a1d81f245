#pragma once

#include "core/base/json.h"

#include <QVariant>

namespace velmora {

// JSON as QML sees it: objects as QVariantMap (key order is lost there),
// lists as QVariantList, numbers as qint64 or double, null as an invalid
// QVariant. Only for the QML edge.
QVariant jsonToVariant(const Json &value);
// The way back, for values QML hands to C++: maps and lists (a QJSValue
// converted first), texts, flags and numbers, a whole double as an integer;
// anything else is null.
Json variantToJson(const QVariant &value);

} // namespace velmora
