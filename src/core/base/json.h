#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

namespace velmora {

// Server JSON and the client's own files keep their key order and keep 5 and
// 5.0 apart, so everything reads through nlohmann's ordered_json.
using Json = nlohmann::ordered_json;

inline std::string toStd(const QString &s)
{
    return s.toStdString();
}
inline QString fromStd(const std::string &s)
{
    return QString::fromStdString(s);
}

// Deepest nesting of lists and objects that is accepted from outside. Copying,
// encoding and converting JSON recurse, so deeper input is refused as a whole.
inline constexpr int maxJsonDepth = 200;

// Whether the lists and objects of the JSON text nest deeper than maxJsonDepth.
bool nestsTooDeep(const QByteArray &bytes, int limit = maxJsonDepth);

// Parses UTF-8 bytes; malformed sequences are replaced rather than refused.
// Returns a discarded value when the text is not JSON or nests too deeply.
Json parseJsonLenient(const QByteArray &bytes);

// Parses UTF-8 bytes strictly, for the client's own files and answers that
// must be whole. Returns a discarded value when the text is not JSON or nests
// too deeply.
Json parseJsonStrict(const QByteArray &bytes);

// Compact UTF-8 encoding; characters beyond ASCII are written as they are and
// invalid UTF-8 inside strings is replaced.
QByteArray dumpJson(const Json &value);

} // namespace velmora
