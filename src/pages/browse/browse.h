#pragma once

#include "core/base/json.h"
#include "core/json/models.h"
#include "core/json/optionitem.h"
#include "core/net/querycodec.h"
#include "core/query/pagedlist.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <vector>

namespace velmora {

// The five filters of the browse pages' filter bar; 0 means not set. Genre
// and release hold a term id, the others a choice code of the tables below.
struct Filters
{
    enum Field { Sort, Genre, Release, SubOrDub, ImdbRate };

    int sort = 0;
    int genre = 0;
    int release = 0;
    int subOrDub = 0;
    int imdbRate = 0;

    // "sort", "genre", "release", "subOrDub", "imdbRate", in this order, each
    // only when set, in decimal digits.
    QueryItems toParams() const;
    // A copy with one field replaced.
    Filters with(Field field, int value) const;
    int value(Field field) const;
    bool isEmpty() const { return !sort && !genre && !release && !subOrDub && !imdbRate; }

    friend bool operator==(const Filters &, const Filters &) = default;
};

// The page size the browse pages ask for unless the route says otherwise.
inline const QString browsePageSize = QStringLiteral("30");

// The parameters of a browse request: "per_page" first, then the route's own
// parameters, then the set filters; a later key replaces an earlier one.
QueryItems browseParams(const QueryItems &routeParams, const Filters &filters);
// The address of a browse list: the route's address with those parameters
// (keys the address already carries stay unless the parameters set them).
QString browseRequestUrl(const QString &routeUrl, const QueryItems &routeParams, const Filters &filters);

// The choices of the filter bar's controls.
QList<OptionItem> subOrDubChoices();
QList<OptionItem> sortChoices();
QList<OptionItem> imdbRateChoices();
// Terms as choices: the term's name and id, in the list's order.
QList<OptionItem> termOptions(const std::vector<Term> &terms);

// One tile of the categories page.
struct Category
{
    qint64 count = 0;
    qint64 id = 0;
    QString name;
    QString taxonomy;
};

// The categories of a "categories-list" answer in the service's order, those
// without titles (a count of 0, negative or missing) left out.
std::vector<Category> readCategories(const Json &answer);
// A category's name as its tile and browse page show it: a leading "دانلود"
// and the blanks after it removed.
QString categoryTitle(const QString &name);

// One page of the collections page: {"page": p, "per_page": 30} to the
// route's address; "collections" as items, "total", more while p is below
// "total_pages" (1 when absent).
QCoro::Task<PageResult> fetchCollectionsPage(QString url, int page);

} // namespace velmora
