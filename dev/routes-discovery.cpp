/*
 * Answers the browsing requests of the fake service: filtered title lists, categories,
 * collections, filter options and the watchlist. A list request runs through matchingTitles, which
 * filters and sorts pointers into the catalogue, and then through page, which cuts out one page
 * and turns it into Json. The watchlist route hands its own pointers to the same page function, so
 * both answers have one shape. The set behind watchlist() is shared state: the toggle route
 * changes it, while page and the favorites count read it afresh on each request.
 */
#include "routekit.h"

#include "catalogue.h"

#include <algorithm>
#include <set>

namespace velmora::demo {

using testing::FakeRequest;
using testing::FakeResponse;

namespace {

// A score that does not parse as a number counts as 0, so such titles sort last by score and fail
// every imdbRate filter.
double scoreOf(const Title &t)
{
    bool ok = false;
    const double score = t.imdbScore.toDouble(&ok);
    return ok ? score : 0;
}

// The collections of the catalogue: every tenth title of a genre, 40 in all.
constexpr int collectionCount = 40;
constexpr qint64 firstCollectionId = 700;

// Collections are dealt out by id: title 1001 gives remainder 0 and belongs to collection 700,
// 1002 to 701, and 1041 is back at 700. An id that does not parse arrives as 0, and 0 - 700 is no
// possible remainder, so nothing matches.
bool inCollection(const Title &t, qint64 collection)
{
    return (t.id - 1001) % collectionCount == collection - firstCollectionId;
}

// Which titles a "posts-list" request asks for: the route's category ("cat":
// 27 films, 28 series, else a genre), a term ("tax" and "id", or the
// taxonomy as the key), the search text "s" and the filter bar's filters.
std::vector<const Title *> matchingTitles(const FakeRequest &request)
{
    const QString cat = param(request, "cat");
    const QString tax = param(request, "tax");
    const QString id = param(request, "id");
    const QString search = param(request, "s").trimmed();
    const QString genre = param(request, "genre");
    const QString release = param(request, "release");
    const int subOrDub = param(request, "subOrDub").toInt();
    const int imdbRate = param(request, "imdbRate").toInt();
    // These pointers lead into the container behind titles(), so it must stay unchanged while the
    // result is in use.
    std::vector<const Title *> out;
    for (const Title &t : titles()) {
        if (cat == u"27" && t.isSerial())
            continue;
        if (cat == u"28" && !t.isSerial())
            continue;
        if (!cat.isEmpty() && cat != u"27" && cat != u"28" && cat != QString::number(t.genreId))
            continue;
        // A home shelf's "see all" names its term as the shelf does.
        if ((tax == u"category" || tax == u"genre") && !id.isEmpty() && !inTerm(t, id))
            continue;
        if (tax == u"collection" && !inCollection(t, id.toLongLong()))
            continue;
        // The value is a comma-separated list compared item by item, so genre 1 does not also
        // match 12.
        if (!genre.isEmpty() && !genre.split(u',').contains(QString::number(t.genreId)))
            continue;
        if (!release.isEmpty() && !release.split(u',').contains(t.year))
            continue;
        if ((subOrDub == 1 && !t.dubbed) || (subOrDub == 2 && !t.subtitle))
            continue;
        // The rate runs backwards: 1 keeps scores above 9, 5 keeps scores above 5. A missing or
        // unparsable rate becomes 0, which leaves the filter off.
        if (imdbRate >= 1 && imdbRate <= 5 && scoreOf(t) <= 10 - imdbRate)
            continue;
        if (!search.isEmpty() && !t.title.contains(search, Qt::CaseInsensitive)
            && !t.latinName.contains(search, Qt::CaseInsensitive))
            continue;
        out.push_back(&t);
    }
    // The stable sort keeps titles with equal keys in catalogue order, so they do not move between
    // pages. An unknown or missing value leaves the catalogue order as it is.
    switch (param(request, "sort").toInt()) {
    case 1: std::stable_sort(out.begin(), out.end(), [](auto a, auto b) { return a->year > b->year; }); break;
    case 2: std::stable_sort(out.begin(), out.end(), [](auto a, auto b) { return a->year < b->year; }); break;
    case 3:
    case 5: std::stable_sort(out.begin(), out.end(), [](auto a, auto b) { return scoreOf(*a) > scoreOf(*b); }); break;
    case 4: std::stable_sort(out.begin(), out.end(), [](auto a, auto b) { return a->id > b->id; }); break;
    default: break;
    }
    return out;
}

Json page(const QString &base, const std::vector<const Title *> &matching, int pageNumber)
{
    Json posts = Json::array();
    // Pages count from 1, and anything lower is treated as page 1. A page past the end yields no
    // posts, while found_posts still gives the full number of matches.
    const size_t first = size_t(std::max(0, pageNumber - 1)) * postsPerPage;
    for (size_t i = first; i < matching.size() && i < first + postsPerPage; ++i) {
        Json post = summaryJson(*matching[i], base);
        post["in_watchlist"] = watchlist().count(matching[i]->id) > 0;
        posts.push_back(std::move(post));
    }
    return Json{{"posts", std::move(posts)}, {"found_posts", matching.size()}};
}

} // namespace

void installDiscoveryRoutes(testing::FakeService &service, const QString &base)
{
    // Skips saved ids that findTitle does not know, just as the user-watchlist route does, so this
    // count agrees with the total there.
    accountCounts().favorites = [] {
        return qint64(std::count_if(watchlist().begin(), watchlist().end(), [](qint64 id) { return findTitle(id); }));
    };
    // The handler runs after this function has returned, so it keeps its own copy of base instead
    // of the reference.
    service.route(pathOf("posts-list"), [base](const FakeRequest &request) {
        return FakeResponse::json(page(base, matchingTitles(request), pageOf(request)));
    });
    // The genres as categories, some named with the leading "دانلود" the
    // page leaves out.
    service.route(pathOf("categories-list"), [](const FakeRequest &) {
        Json list = Json::array();
        int index = 0;
        for (const Genre &g : genres()) {
            const qint64 count =
                std::count_if(titles().begin(), titles().end(), [&g](const Title &t) { return t.genreId == g.id; });
            // The index starts at 0, so the second, fourth and later even places get the prefix.
            const QString name = (index++ % 2 ? QStringLiteral("دانلود فیلم ") : QString()) + g.name;
            list.push_back(Json{{"term_id", g.id}, {"name", s(name)}, {"count", count}, {"taxonomy", "category"}});
        }
        list.push_back(Json{{"term_id", 99}, {"name", "بدون عنوان"}, {"count", 0}, {"taxonomy", "category"}});
        return FakeResponse::json(list);
    });
    service.route(pathOf("collections"), [base](const FakeRequest &request) {
        const int perPage = std::max(1, param(request, "per_page").toInt());
        const int pageNumber = pageOf(request);
        Json list = Json::array();
        // With 12 per page, page 4 covers i from 36 to 39 and total_pages is (40 + 11) / 12 = 4.
        // The cover is looked up by position, so the catalogue needs at least 40 titles.
        for (int i = (pageNumber - 1) * perPage; i < collectionCount && i < pageNumber * perPage; ++i) {
            const Title &cover = titles()[size_t(i)];
            list.push_back(Json{{"term_id", firstCollectionId + i},
                                {"name", s(QStringLiteral("مجموعه ") + cover.title)},
                                {"count",
                                 std::count_if(titles().begin(), titles().end(),
                                               [i](const Title &t) { return inCollection(t, firstCollectionId + i); })},
                                {"thumbnail", s(base + posterPath(cover))}});
        }
        return FakeResponse::json(Json{{"collections", list},
                                       {"total", collectionCount},
                                       {"total_pages", (collectionCount + perPage - 1) / perPage}});
    });
    service.route(pathOf("search-options-loader"), [](const FakeRequest &request) {
        const QString tax = param(request, "tax");
        Json list = Json::array();
        if (tax == u"genre") {
            for (const Genre &g : genres())
                list.push_back(Json{{"term_id", g.id}, {"name", s(g.name)}});
        } else if (tax == u"release") {
            for (int year = 2024; year >= 1985; --year)
                list.push_back(Json{{"term_id", year}, {"name", std::to_string(year)}});
        } else if (tax == u"country") {
            // The ids follow from the growing list: 31, 32 and 33. Reordering the countries
            // changes their ids.
            for (const QString &country : {QStringLiteral("ایران"), QStringLiteral("آمریکا"), QStringLiteral("ژاپن")})
                list.push_back(Json{{"term_id", 31 + list.size()}, {"name", s(country)}});
        }
        return FakeResponse::json(list);
    });
    service.route(pathOf("user-watchlist"), [base](const FakeRequest &request) {
        if (!signedIn(request))
            return signInFirst();
        std::vector<const Title *> saved;
        for (qint64 id : watchlist())
            if (const Title *t = findTitle(id))
                saved.push_back(t);
        return FakeResponse::json(page(base, saved, pageOf(request)));
    });
    service.route(pathOf("toggleto-watchlist"), [](const FakeRequest &request) {
        if (!signedIn(request))
            return signInFirst();
        const qint64 id = param(request, "PostId").toLongLong();
        if (!findTitle(id))
            return FakeResponse::json(Json{{"error", true}, {"message", "عنوان پیدا نشد"}});
        // The insert doubles as the test: it reports false when the id was already there, and then
        // the toggle means removal.
        const bool added = watchlist().insert(id).second;
        if (!added)
            watchlist().erase(id);
        return FakeResponse::json(Json{{"error", false},
                                       {"message", added ? "به لیست تماشا اضافه شد" : "از لیست تماشا حذف شد"},
                                       {"inWatchList", added}});
    });
}

} // namespace velmora::demo
