#include "catalogue.h"
#include "routekit.h"

#include <algorithm>

namespace velmora::demo {

using testing::FakeRequest;
using testing::FakeResponse;

namespace {

// The names the actor and director fields suggest.
const QStringList &namesOf(const QString &tax)
{
    static const QStringList actors{
        QStringLiteral("سارا رحیمی"), QStringLiteral("بهرام کاظمی"), QStringLiteral("سارا محمدی"),
        QStringLiteral("سام رضایی"),  QStringLiteral("سامان نوری"),  QStringLiteral("سارینا کریمی"),
        QStringLiteral("ساره احمدی"), QStringLiteral("بهار صالحی"),  QStringLiteral("بهنام توکلی"),
        QStringLiteral("مریم سعیدی"),
    };
    static const QStringList directors{
        QStringLiteral("نادر شریفی"), QStringLiteral("نادیا فرهمند"), QStringLiteral("ناصر تقوی"),
        QStringLiteral("لیلا مرادی"), QStringLiteral("کاوه امینی"),
    };
    return tax == u"director" ? directors : actors;
}

} // namespace

void installHomeRoutes(testing::FakeService &service, const QString &base)
{
    // The posts of a home shelf: "tax" and "id" choose them ("category" 27
    // films, 28 series, a genre id its titles, 0 all), "per_page" how many.
    service.route(routePrefix + QStringLiteral("home-posts"), [base](const FakeRequest &request) {
        const QString id = param(request, QStringLiteral("id"));
        const int perPage = std::clamp(param(request, QStringLiteral("per_page")).toInt(), 1, 40);
        Json page = postsPage(base, id == u"0" ? QString() : id, 1);
        Json &posts = page["posts"];
        if (posts.size() > size_t(perPage))
            posts.erase(posts.begin() + perPage, posts.end());
        return FakeResponse::json(page);
    });
    // Name suggestions: the names holding the query, at most ten.
    service.route(pathOf(QStringLiteral("search-tax-names")), [](const FakeRequest &request) {
        const QString query = param(request, QStringLiteral("query")).trimmed();
        Json results = Json::array();
        for (const QString &name : namesOf(param(request, QStringLiteral("tax"))))
            if (!query.isEmpty() && name.contains(query) && results.size() < 10)
                results.push_back(Json{{"name", s(name)}});
        return FakeResponse::json(Json{{"error", false}, {"results", std::move(results)}});
    });
}

} // namespace velmora::demo
