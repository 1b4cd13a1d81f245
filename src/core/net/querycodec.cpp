/*
 * Converts between query strings and ordered lists of keys and values in form encoding, and splits
 * and rejoins URLs. parseQuery and encodeQuery pass each key and value through formDecode and
 * formEncode, while queryValue and setQueryValue work on the decoded list. splitUrl leaves the
 * query encoded, so a change goes through parseQuery, setQueryValue and encodeQuery before join.
 */
#include "core/net/querycodec.h"

#include <QByteArray>

namespace velmora {

QString formEncode(const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    // Escapes are made per UTF-8 byte, not per character: "é" becomes "%C3%A9".
    const QByteArray utf8 = text.toUtf8();
    QString out;
    out.reserve(utf8.size());
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
            || c == '_' || c == '~') {
            out += QLatin1Char(char(c));
        } else if (c == ' ') {
            out += u'+';
        } else {
            out += u'%';
            out += QLatin1Char(hex[c >> 4]);
            out += QLatin1Char(hex[c & 15]);
        }
    }
    return out;
}

QString formDecode(QStringView text)
{
    auto hexValue = [](QChar c) -> int {
        if (c >= u'0' && c <= u'9')
            return c.unicode() - '0';
        if (c >= u'a' && c <= u'f')
            return c.unicode() - 'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c.unicode() - 'A' + 10;
        return -1;
    };
    // Collected as bytes and decoded once at the end, because one character may be spread over
    // several escapes.
    QByteArray bytes;
    bytes.reserve(text.size());
    qsizetype plainStart = 0;
    // Adds the plain run before upTo in one piece, so that a surrogate pair is not cut in two.
    auto flushPlain = [&](qsizetype upTo) {
        if (upTo > plainStart)
            bytes += text.mid(plainStart, upTo - plainStart).toUtf8();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A '%' without two hex digits behind it matches neither branch and stays in the plain
        // run: "100%" comes out unchanged.
        const QChar c = text.at(i);
        if (c == u'+') {
            flushPlain(i);
            bytes += ' ';
            plainStart = i + 1;
        } else if (c == u'%' && i + 2 < text.size() && hexValue(text.at(i + 1)) >= 0 && hexValue(text.at(i + 2)) >= 0) {
            flushPlain(i);
            bytes += char(hexValue(text.at(i + 1)) * 16 + hexValue(text.at(i + 2)));
            i += 2;
            plainStart = i + 1;
        }
    }
    flushPlain(text.size());
    return QString::fromUtf8(bytes);
}

QueryItems parseQuery(QStringView query)
{
    QueryItems items;
    if (query.isEmpty())
        return items;
    for (const QStringView part : query.split(u'&')) {
        if (part.isEmpty())
            continue;
        const qsizetype eq = part.indexOf(u'=');
        // Only the first '=' separates: "a&b=1=2" gives a with a null value and b with "1=2".
        if (eq < 0)
            items.append({formDecode(part), QString()});
        else
            items.append({formDecode(part.left(eq)), formDecode(part.mid(eq + 1))});
    }
    return items;
}

QString encodeQuery(const QueryItems &items)
{
    QString out;
    for (const auto &[key, value] : items) {
        // Empty only before the first item, since even an empty key and value add a '='.
        if (!out.isEmpty())
            out += u'&';
        out += formEncode(key);
        out += u'=';
        out += formEncode(value);
    }
    return out;
}

QString queryValue(const QueryItems &items, const QString &key)
{
    // The first match wins. A key without a value gives an empty but non-null text, so a null
    // result means that the key is absent.
    for (const auto &[k, v] : items)
        if (k == key)
            return v.isNull() ? QString(u""_qs) : v;
    return {};
}

void setQueryValue(QueryItems &items, const QString &key, const QString &value)
{
    qsizetype first = -1;
    for (qsizetype i = 0; i < items.size();) {
        if (items[i].first == key) {
            if (first < 0) {
                first = i;
                items[i].second = value;
                ++i;
            } else {
                // The index stays, as the next item moves into this place. Setting a to 9 in
                // a=1&b=2&a=3 leaves a=9&b=2.
                items.removeAt(i);
            }
        } else {
            ++i;
        }
    }
    if (first < 0)
        items.append({key, value});
}

UrlParts splitUrl(const QString &url)
{
    UrlParts parts;
    // The fragment is cut off first, as a '?' behind the '#' belongs to it. It keeps its '#',
    // whereas the query loses its '?'.
    qsizetype hash = url.indexOf(u'#');
    const QString beforeFragment = hash < 0 ? url : url.left(hash);
    if (hash >= 0)
        parts.fragment = url.mid(hash);
    const qsizetype q = beforeFragment.indexOf(u'?');
    if (q < 0) {
        parts.head = beforeFragment;
    } else {
        parts.head = beforeFragment.left(q);
        parts.query = beforeFragment.mid(q + 1);
        // A null query means that there was no '?', an empty one that nothing followed it.
        if (parts.query.isNull())
            parts.query = u""_qs;
    }
    return parts;
}

QString UrlParts::join() const
{
    QString out = head;
    // Null and empty queries are both left out, so "a?#f" is joined as "a#f".
    if (!query.isEmpty())
        out += u'?' + query;
    return out + fragment;
}

} // namespace velmora
