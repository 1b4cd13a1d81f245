/*
 * Serves the detail answer of one title and the shelf of titles related to it. Both routes look
 * the title up with findTitle, and an id that finds nothing gives an empty posts array rather than
 * an error.
 */
#include "catalogue.h"
#include "routekit.h"

namespace velmora::demo {

void installTitleRoutes(testing::FakeService &service, const QString &base)
{
    using testing::FakeRequest;
    using testing::FakeResponse;

    service.route(pathOf("post-single"), [base](const FakeRequest &request) {
        const Title *t = findTitle(param(request, "id").toLongLong());
        if (!t)
            return FakeResponse::json(Json{{"posts", Json::array()}});
        Viewer viewer;
        viewer.signedIn = signedIn(request);
        // A guest gets false for vip and inWatchList, whatever the demo account holds.
        viewer.vip = viewer.signedIn && demoUser().value("vipUser", false);
        viewer.inWatchList = viewer.signedIn && watchlist().count(t->id) > 0;
        return FakeResponse::json(Json{{"posts", Json::array({detailJson(*t, base, viewer)})}});
    });
    service.route(pathOf("related-posts"), [base](const FakeRequest &request) {
        const Title *t = findTitle(param(request, "parent").toLongLong());
        Json posts = Json::array();
        if (t) {
            for (const Title &other : titles()) {
                if (other.id != t->id && other.genreId == t->genreId)
                    posts.push_back(summaryJson(other, base));
                // Tested after each title, so the shelf ends at twelve of the same genre, in
                // catalogue order.
                if (posts.size() == 12)
                    break;
            }
        }
        return FakeResponse::json(Json{{"posts", std::move(posts)}});
    });
}

} // namespace velmora::demo
