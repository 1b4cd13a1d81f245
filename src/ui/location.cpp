/*
 * Takes in-app locations apart: parseLocation checks the text, and the other location functions
 * read the key, the id and the parameters from the resulting QUrl. The key and the id both come
 * from pathSegments, so they agree on how a path is split. parseWholeNumber is separate and turns
 * a text such as an id into a checked 64-bit number.
 */
#include "ui/location.h"

#include "core/json/coercion.h"
#include "core/net/querycodec.h"

namespace velmora {

std::optional<QUrl> parseLocation(const QString &text)
{
    // The empty text is the empty reference (the root's key).
    if (text.isEmpty())
        return QUrl();
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

// "/title/123" gives "title" and "123", as does "title/123". A trailing "/" adds an empty last
// segment, so locationId of "/title/" is an empty text and not none.
QStringList pathSegments(const QUrl &location)
{
    QString path = location.path(QUrl::FullyDecoded);
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    // Splitting an empty text would give one empty segment instead of none.
    if (path.isEmpty())
        return {};
    return path.split(QLatin1Char('/'));
}

QString locationKey(const QUrl &location)
{
    const QStringList segments = pathSegments(location);
    return QStringLiteral("/") + (segments.isEmpty() ? QString() : segments.first());
}

std::optional<QString> locationId(const QUrl &location)
{
    const QStringList segments = pathSegments(location);
    if (segments.size() < 2)
        return std::nullopt;
    return segments.at(1);
}

QMap<QString, QString> locationParams(const QUrl &location)
{
    QMap<QString, QString> params;
    if (!location.hasQuery())
        return params;
    // Kept encoded, so that an escaped "&" or "=" inside a value is not taken for a separator
    // before parseQuery decodes it.
    const QString query = location.query(QUrl::FullyEncoded);
    for (const auto &[name, value] : parseQuery(query))
        params.insert(name, value);
    return params;
}

std::optional<qint64> parseWholeNumber(const QString &text)
{
    QString t = ecmaTrim(text);
    if (t.isEmpty())
        return std::nullopt;
    bool negative = false;
    if (t.front() == QLatin1Char('+') || t.front() == QLatin1Char('-')) {
        negative = t.front() == QLatin1Char('-');
        t.remove(0, 1);
    }
    int base = 10;
    // The prefix needs a digit after it: a bare "0x" stays decimal and fails at the "x". "-0x10"
    // has lost its sign by now and gives -16.
    if (t.size() > 2 && t.front() == QLatin1Char('0') && (t.at(1) == QLatin1Char('x') || t.at(1) == QLatin1Char('X'))) {
        base = 16;
        t.remove(0, 2);
    }
    if (t.isEmpty())
        return std::nullopt;
    // toULongLong alone would let through more, such as a second sign or inner leading blanks, as
    // in "+-5" or "- 5".
    for (QChar c : t) {
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const bool hex =
            (c >= QLatin1Char('a') && c <= QLatin1Char('f')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        if (!digit && !(base == 16 && hex))
            return std::nullopt;
    }
    bool ok = false;
    // Parse the magnitude unsigned so that the most negative value fits.
    const quint64 magnitude = t.toULongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    const quint64 limit = negative ? quint64(1) << 63 : (quint64(1) << 63) - 1;
    if (magnitude > limit)
        return std::nullopt;
    // Negating while unsigned avoids overflow: for a magnitude of 2^63 the result is again 2^63,
    // which converts to the smallest qint64.
    return negative ? qint64(0 - magnitude) : qint64(magnitude);
}

} // namespace velmora
