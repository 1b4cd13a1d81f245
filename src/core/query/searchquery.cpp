/*
 * Turns search filters into URL parameters and back, so that a search can be held in a "/search"
 * location. toParams is the centre: toLocation encodes its list, while activeFilterCount and
 * hasQuery judge a query by what it would write, so a filter left out there counts as not set.
 * fromParams reads the other way and drops what it can't read instead of failing. copyWith and
 * withValue work on a copy and leave the query they are called on as it was.
 */
#include "core/query/searchquery.h"

#include "core/json/coercion.h"

namespace velmora {

const QList<OptionItem> movieTypeChoices{
    {QStringLiteral("همه"), QString()},
    {QStringLiteral("فیلم"), QStringLiteral("movie")},
    {QStringLiteral("سریال"), QStringLiteral("series")},
    {QStringLiteral("انیمه"), QStringLiteral("anime")},
};

namespace {

// A whole decimal number with an optional sign, blanks around it allowed.
std::optional<qint64> wholeNumber(const QString &text)
{
    const QString t = ecmaTrim(text);
    if (t.isEmpty())
        return std::nullopt;
    // A sign moves the start of the digit check by one: "-12" is checked from the "1", and a lone
    // "-" is refused just below because no digit follows.
    int i = (t[0] == QLatin1Char('+') || t[0] == QLatin1Char('-')) ? 1 : 0;
    if (i == t.size())
        return std::nullopt;
    for (int j = i; j < t.size(); ++j)
        if (t[j] < QLatin1Char('0') || t[j] > QLatin1Char('9'))
            return std::nullopt;
    // Digits alone don't make the number fit: 9223372036854775808 passes the loop but is one above
    // the qint64 maximum, so ok turns false and the result is empty.
    bool ok = false;
    const qint64 value = t.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QString joinIds(const QList<qint64> &ids)
{
    QStringList parts;
    for (qint64 id : ids)
        parts.append(QString::number(id));
    return parts.join(QLatin1Char(','));
}

} // namespace

SearchQuery SearchQuery::copyWith(const Changes &c) const
{
    // An optional that is set replaces the field even when it holds an empty text, an empty list
    // or 0; that is how a filter is cleared. Only an unset optional keeps the old value.
    SearchQuery q = *this;
    if (c.s)
        q.s = *c.s;
    if (c.movieType)
        q.movieType = *c.movieType;
    if (c.subOrDub)
        q.subOrDub = *c.subOrDub;
    if (c.sort)
        q.sort = *c.sort;
    if (c.imdbRate)
        q.imdbRate = *c.imdbRate;
    if (c.genre)
        q.genre = *c.genre;
    if (c.country)
        q.country = *c.country;
    if (c.release)
        q.release = *c.release;
    if (c.actor)
        q.actor = *c.actor;
    if (c.director)
        q.director = *c.director;
    return q;
}

FilterValue SearchQuery::valueOf(const QString &key) const
{
    if (key == QLatin1String("subOrDub"))
        return subOrDub;
    if (key == QLatin1String("sort"))
        return sort;
    if (key == QLatin1String("imdbRate"))
        return imdbRate;
    if (key == QLatin1String("genre"))
        return genre;
    if (key == QLatin1String("country"))
        return country;
    if (key == QLatin1String("release"))
        return release;
    // The explicit type selects the choice side of the variant. A caller can't tell an unknown
    // name from a choice that is not set.
    return qint64(0);
}

SearchQuery SearchQuery::withValue(const QString &key, const FilterValue &value) const
{
    SearchQuery q = *this;
    // The kind of value held decides which names are considered, so a list given for "sort"
    // matches nothing and the copy goes back unchanged.
    if (const qint64 *n = std::get_if<qint64>(&value)) {
        if (key == QLatin1String("subOrDub"))
            q.subOrDub = *n;
        else if (key == QLatin1String("sort"))
            q.sort = *n;
        else if (key == QLatin1String("imdbRate"))
            q.imdbRate = *n;
    } else if (const QList<qint64> *list = std::get_if<QList<qint64>>(&value)) {
        if (key == QLatin1String("genre"))
            q.genre = *list;
        else if (key == QLatin1String("country"))
            q.country = *list;
        else if (key == QLatin1String("release"))
            q.release = *list;
    }
    return q;
}

QueryItems SearchQuery::toParams() const
{
    // The order of the calls below fixes the order in the location, so equal queries give equal
    // locations. With s " dune ", sort 2 and genre {3, 7} the list is s=dune, sort=2, genre=3,7.
    QueryItems out;
    auto addText = [&](const char *key, const QString &value) {
        const QString t = ecmaTrim(value);
        if (!t.isEmpty())
            out.append({QLatin1String(key), t});
    };
    auto addChoice = [&](const char *key, qint64 value) {
        // 0 stands for no choice and is left out; fromParams gives 0 back for a missing parameter.
        if (value != 0)
            out.append({QLatin1String(key), QString::number(value)});
    };
    auto addIds = [&](const char *key, const QList<qint64> &ids) {
        if (!ids.isEmpty())
            out.append({QLatin1String(key), joinIds(ids)});
    };
    addText("s", s);
    if (!movieType.isEmpty())
        out.append({QStringLiteral("movieType"), movieType});
    addChoice("subOrDub", subOrDub);
    addChoice("sort", sort);
    addChoice("imdbRate", imdbRate);
    addIds("genre", genre);
    addIds("country", country);
    addIds("release", release);
    addText("actor", actor);
    addText("director", director);
    return out;
}

QString SearchQuery::toLocation() const
{
    const QueryItems params = toParams();
    if (params.isEmpty())
        return QStringLiteral("/search");
    return QStringLiteral("/search?") + encodeQuery(params);
}

SearchQuery SearchQuery::fromParams(const QueryItems &params)
{
    QMap<QString, QString> map;
    // The first of several equal names wins: genre=1 followed by genre=2 leaves "1". A plain
    // insert would keep the last.
    for (const auto &[k, v] : params)
        if (!map.contains(k))
            map.insert(k, v);
    return fromParams(map);
}

SearchQuery SearchQuery::fromParams(const QMap<QString, QString> &params)
{
    SearchQuery q;
    const auto value = [&](const char *key) { return params.value(QLatin1String(key)); };
    // "q" is read only when "s" is absent; an "s" that is present but blank still hides it.
    q.s = ecmaTrim(params.contains(QStringLiteral("s")) ? value("s") : value("q"));
    const QString type = value("movieType");
    // A type that is not among the choices leaves movieType at its empty default.
    for (const OptionItem &choice : movieTypeChoices)
        if (choice.value().toString() == type)
            q.movieType = type;
    q.subOrDub = wholeNumber(value("subOrDub")).value_or(0);
    q.sort = wholeNumber(value("sort")).value_or(0);
    q.imdbRate = wholeNumber(value("imdbRate")).value_or(0);
    q.genre = ids(value("genre"));
    q.country = ids(value("country"));
    q.release = ids(value("release"));
    q.actor = ecmaTrim(value("actor"));
    q.director = ecmaTrim(value("director"));
    return q;
}

int SearchQuery::activeFilterCount() const
{
    int n = 0;
    // Counts parameters, not values: three genres are one filter, and movieType counts too. Only
    // the search text is left out.
    for (const auto &[k, v] : toParams())
        if (k != QLatin1String("s"))
            ++n;
    return n;
}

bool SearchQuery::hasQuery() const
{
    return !toParams().isEmpty();
}

QList<qint64> SearchQuery::ids(const QString &text)
{
    QList<qint64> out;
    if (text.isEmpty())
        return out;
    for (const QString &piece : text.split(QLatin1Char(','))) {
        // Bad pieces are skipped one by one and duplicates stay: "4,x,-2,,4" gives {4, 4}.
        const auto n = wholeNumber(piece);
        if (n && *n > 0)
            out.append(*n);
    }
    return out;
}

} // namespace velmora
