/*
 * Turns route parameters and filter values into the address of a post list, supplies the filter
 * bar's choices, and reads categories and collection pages out of JSON answers. Filters is a plain
 * value: with() returns a changed copy, and toParams() feeds browseParams(), whose result
 * browseRequestUrl() joins to the route's address. No state is kept here, and
 * fetchCollectionsPage() is the one function that sends a request.
 */
#include "pages/browse/browse.h"

#include "core/json/coercion.h"
#include "core/net/request.h"

namespace velmora {

QueryItems Filters::toParams() const
{
    QueryItems out;
    const auto add = [&out](const char *key, int value) {
        if (value != 0)
            out.append({QString::fromLatin1(key), QString::number(value)});
    };
    add("sort", sort);
    add("genre", genre);
    add("release", release);
    add("subOrDub", subOrDub);
    add("imdbRate", imdbRate);
    return out;
}

Filters Filters::with(Field field, int value) const
{
    Filters out = *this;
    switch (field) {
    case Sort: out.sort = value; break;
    case Genre: out.genre = value; break;
    case Release: out.release = value; break;
    case SubOrDub: out.subOrDub = value; break;
    case ImdbRate: out.imdbRate = value; break;
    }
    return out;
}

int Filters::value(Field field) const
{
    switch (field) {
    case Sort: return sort;
    case Genre: return genre;
    case Release: return release;
    case SubOrDub: return subOrDub;
    case ImdbRate: return imdbRate;
    }
    // Reached only when field holds no enumerator's value; 0 then reads as not set.
    return 0;
}

QueryItems browseParams(const QueryItems &routeParams, const Filters &filters)
{
    QueryItems out{{QStringLiteral("per_page"), browsePageSize}};
    for (const auto &[key, value] : routeParams)
        setQueryValue(out, key, value);
    // The filters go last so that the user's choice wins: a route genre of 5 and a filter genre of
    // 7 send 7. A filter at 0 is missing from toParams(), so the route's 5 would stay.
    for (const auto &[key, value] : filters.toParams())
        setQueryValue(out, key, value);
    return out;
}

QString browseRequestUrl(const QString &routeUrl, const QueryItems &routeParams, const Filters &filters)
{
    return withQuery(routeUrl, browseParams(routeParams, filters));
}

QList<OptionItem> subOrDubChoices()
{
    // Code 0 equals an unset filter, so choosing the first entry drops the parameter from the
    // request.
    return {{QStringLiteral("همه"), 0}, {QStringLiteral("دوبله فارسی"), 1}, {QStringLiteral("زیرنویس"), 2}};
}

QList<OptionItem> sortChoices()
{
    return {{QStringLiteral("جدید‌ترین"), 1},
            {QStringLiteral("قدیمی‌ترین"), 2},
            {QStringLiteral("بالاترین امتیاز IMDb"), 3},
            {QStringLiteral("بیشترین رای"), 4},
            {QStringLiteral("امتیاز کاربران"), 5}};
}

QList<OptionItem> imdbRateChoices()
{
    return {{QStringLiteral("بالای 9"), 1},
            {QStringLiteral("بالای 8"), 2},
            {QStringLiteral("بالای 7"), 3},
            {QStringLiteral("بالای 6"), 4},
            {QStringLiteral("بالای 5"), 5}};
}

QList<OptionItem> termOptions(const std::vector<Term> &terms)
{
    QList<OptionItem> out;
    out.reserve(qsizetype(terms.size()));
    for (const Term &term : terms)
        out.append(OptionItem(term.name, QVariant::fromValue(term.id)));
    return out;
}

std::vector<Category> readCategories(const Json &answer)
{
    std::vector<Category> out;
    for (const Json *o : objList(answer)) {
        // A count that can't be read becomes 0 and is skipped like a real 0.
        const qint64 count = integer(field(*o, "count")).value_or(0);
        if (count <= 0)
            continue;
        Category c;
        c.count = count;
        c.id = integer(field(*o, "term_id")).value_or(0);
        c.name = str(field(*o, "name")).value_or(QString());
        c.taxonomy = str(field(*o, "taxonomy")).value_or(QStringLiteral("category"));
        out.push_back(std::move(c));
    }
    return out;
}

QString categoryTitle(const QString &name)
{
    return withoutDownloadWord(name);
}

QCoro::Task<PageResult> fetchCollectionsPage(QString url, int page)
{
    PostOptions options;
    options.body = Json{{"page", page}, {"per_page", 30}};
    auto request = post(url, std::move(options));
    const Json answer = co_await std::move(request);
    PageResult result;
    for (const Json *o : objList(field(answer, "collections")))
        result.items.push_back(*o);
    result.total = integer(field(answer, "total"));
    // With total_pages 3, pages 1 and 2 report more and page 3 doesn't. Without the field, page 1
    // is already the last.
    result.hasMore = page < integer(field(answer, "total_pages")).value_or(1);
    co_return result;
}

} // namespace velmora
