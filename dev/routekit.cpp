/*
 * Holds the state and helpers that the route groups share. The watch list, the account and its
 * counters are function-local statics handed out by reference, so a change made by one route is
 * seen by the next request to another. Request helpers turn a request into parameters, a page
 * number and a sign-in check, and the list helper turns a filter and a page into an answer.
 */
#include "routekit.h"

#include "catalogue.h"

namespace velmora::demo {

using testing::FakeRequest;

const QString settingsPath = QStringLiteral("/wp-json/wp/v2/app-setting");
const QString routePrefix = QStringLiteral("/wp-json/velmora/v1/");

std::set<qint64> &watchlist()
{
    static std::set<qint64> ids{1001, 1003, 1006, 1010, 1015, 1021};
    return ids;
}

AccountCounts &accountCounts()
{
    static AccountCounts counts;
    return counts;
}

Json userInfoAnswer()
{
    // A copy, so the live counts go into this answer and not into the shared account.
    Json user = demoUser();
    const AccountCounts &counts = accountCounts();
    const auto put = [&user](const char *key, const std::function<qint64()> &count) {
        // A counter that no route group has set leaves the sample number from the account in
        // place.
        if (count)
            user[key] = count();
    };
    put("favorite_count", counts.favorites);
    put("comments_count", counts.comments);
    put("tickets_count", counts.tickets);
    put("requests_count", counts.requests);
    return user;
}

bool inTerm(const Title &title, const QString &termId)
{
    if (termId == u"27")
        return !title.isSerial();
    if (termId == u"28")
        return title.isSerial();
    return termId == QString::number(title.genreId);
}

QString pathOf(const QString &key)
{
    return key == u"app-setting" ? settingsPath : routePrefix + key;
}

testing::FakeResponse signInFirst()
{
    return testing::FakeResponse::json(Json{{"code", "rest_forbidden"}, {"message", "ابتدا وارد حساب کاربری شوید"}},
                                       401);
}

bool signedIn(const FakeRequest &request)
{
    // The whole header has to match, including the "Bearer " prefix; a missing or different token
    // counts as signed out.
    return request.header("Authorization") == "Bearer " + demoToken.toUtf8();
}

Json &demoUser()
{
    static Json user{
        {"ID", 42},
        {"isLogin", true},
        {"user_login", "demo"},
        {"display_name", "کاربر نمایشی"},
        {"first_name", "کاربر"},
        {"last_name", "نمایشی"},
        {"phone", "09120000000"},
        {"user_email", "demo@example.invalid"},
        {"invite_code", "DEMO42"},
        {"vipUser", true},
        {"vipInfo", Json{{"expire", "1404/12/29"}, {"expire_percent", 64.5}}},
        {"requests_count", 1},
        {"tickets_count", 0},
        {"comments_count", 3},
        {"favorite_count", 2},
    };
    return user;
}

// A request parameter from the JSON body, a form field or the query.
QString param(const FakeRequest &request, const QString &name)
{
    // The JSON body wins over form fields, and those over the query.
    const Json body = request.json();
    if (body.is_object() && body.contains(s(name))) {
        const Json &v = body[s(name)];
        // Strings come without quotes, other values as their JSON text: 5 gives "5", true gives
        // "true".
        return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString::fromStdString(v.dump());
    }
    for (const auto &[k, v] : request.formFields()) {
        if (k == name)
            return v;
    }
    return request.queryValue(name);
}

Json postsPage(const QString &base, const QString &genre, int page)
{
    std::vector<const Title *> matching;
    for (const Title &t : titles()) {
        if (genre.isEmpty() || inTerm(t, genre))
            matching.push_back(&t);
    }
    Json posts = Json::array();
    // Page 2 starts at index 20 and ends at 39. A page past the end gives no posts but still the
    // full found_posts.
    const size_t first = size_t(std::max(0, page - 1)) * postsPerPage;
    for (size_t i = first; i < matching.size() && i < first + postsPerPage; ++i)
        posts.push_back(summaryJson(*matching[i], base));
    return Json{{"posts", std::move(posts)}, {"found_posts", matching.size()}, {"page_title", "همه عناوین"}};
}

int pageOf(const FakeRequest &request)
{
    // Missing, non-numeric, zero or negative pages all become 1.
    bool ok = false;
    const int page = param(request, "page").toInt(&ok);
    return ok && page > 0 ? page : 1;
}

} // namespace velmora::demo
