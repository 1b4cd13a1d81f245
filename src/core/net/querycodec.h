#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

namespace velmora {

// A query string as an ordered list of key and value pairs, in the standard
// form encoding: a space is "+", and every character other than ASCII letters,
// digits and "-._~" is percent-encoded as UTF-8.
using QueryItems = QList<QPair<QString, QString>>;

QString formEncode(const QString &text);
// Decodes "+" as a space and percent escapes as UTF-8; malformed escapes stay.
QString formDecode(QStringView text);

QueryItems parseQuery(QStringView query);
QString encodeQuery(const QueryItems &items);

// The first value of a key, or a null text.
QString queryValue(const QueryItems &items, const QString &key);
// Replaces every value of the key by one value, in place of the first one;
// a new key goes at the end.
void setQueryValue(QueryItems &items, const QString &key, const QString &value);

// Splits a URL text into the part before the query, the encoded query and the
// fragment (with its "#"); the query is null when there is no "?".
struct UrlParts
{
    QString head;
    QString query;
    QString fragment;
    QString join() const;
};
UrlParts splitUrl(const QString &url);

} // namespace velmora
