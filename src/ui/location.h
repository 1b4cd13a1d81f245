#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace velmora {

// A location such as "/title/123?resume=1", parsed as a URI reference. A text
// that is not a valid URI reference (a malformed percent escape, a bad
// authority, characters outside the URI syntax) gives nothing.
std::optional<QUrl> parseLocation(const QString &text);

// The path split at "/" after the leading "/", decoded; none for "" and "/".
QStringList pathSegments(const QUrl &location);
// "/" and the first path segment, or "/" when the path has none.
QString locationKey(const QUrl &location);
// The second path segment, or none when the path has fewer than two.
std::optional<QString> locationId(const QUrl &location);
// The query in the form encoding, decoded into names and values; the last of
// repeated names wins.
QMap<QString, QString> locationParams(const QUrl &location);

// The integer parse used for ids: an optional sign and decimal digits, or a
// "0x" hexadecimal form, with surrounding blanks allowed; 64-bit range.
std::optional<qint64> parseWholeNumber(const QString &text);

} // namespace velmora
