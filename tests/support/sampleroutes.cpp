/*
 * Plays a small catalogue service on top of FakeService: mount binds each path to a handler, and
 * the handlers build their JSON from the catalogue's fields at the time of the request. Posts are
 * generated from their index, while the watchlist and the notifications are state that the toggle
 * and read routes change and later answers reflect. A test can therefore change a field between
 * requests and see the next answer follow it.
 */
#include "support/sampleroutes.h"

namespace velmora::testing {

namespace {

bool signedIn(const FakeRequest &request)
{
    // "Bearer " is 7 characters long, so a longer header means that some token follows; its value
    // is not compared with anything.
    return request.header("Authorization").startsWith("Bearer ") && request.header("Authorization").size() > 7;
}

FakeResponse refused()
{
    return FakeResponse::json({{"code", "rest_forbidden"}, {"message", "ابتدا وارد حساب کاربری شوید"}}, 401);
}

Json terms(const QString &tax)
{
    const auto list = [](std::initializer_list<std::pair<int, const char *>> items) {
        Json out = Json::array();
        // The count is derived from the id, so it can be predicted: term 11 reports 33.
        for (const auto &[id, name] : items)
            out.push_back({{"term_id", id}, {"name", name}, {"count", id * 3}});
        return out;
    };
    if (tax == QLatin1String("genre"))
        return list({{11, "اکشن"}, {12, "درام"}, {13, "کمدی"}, {14, "علمی تخیلی"}, {15, "ترسناک"}});
    if (tax == QLatin1String("release"))
        return list({{2024, "2024"}, {2023, "2023"}, {2022, "2022"}, {2021, "2021"}});
    if (tax == QLatin1String("country"))
        return list({{31, "ایران"}, {32, "آمریکا"}, {33, "ژاپن"}, {34, "کره جنوبی"}});
    return Json::array();
}

} // namespace

SampleCatalogue::SampleCatalogue(FakeService &service) : service_(service)
{
    notifications = Json::array({
        {{"id", 1},
         {"title", "خوش آمدید"},
         {"content", "<p>به <b>ولمورا</b> خوش آمدید</p>"},
         {"created_at", "1403/01/02"},
         {"is_read", true}},
        {{"id", 2},
         {"title", "قسمت جدید"},
         {"content", "قسمت تازه‌ای از سریال نمونه منتشر شد"},
         {"created_at", "1403/01/05"},
         {"is_read", false}},
        {{"id", 3},
         {"title", "اشتراک"},
         {"content", "اشتراک شما تا یک هفته دیگر تمام می‌شود"},
         {"created_at", "1403/01/07"},
         {"is_read", "0"}},
    });
}

QString SampleCatalogue::routePath(const QString &key)
{
    return QStringLiteral("/wp-json/velmora/v1/") + key;
}

QString SampleCatalogue::routeUrl(const QString &key) const
{
    return service_.url(routePath(key));
}

QMap<QString, QString> SampleCatalogue::routes() const
{
    QMap<QString, QString> out;
    // These keys must match the ones mount registers, or a client would be sent to a path without
    // a handler.
    for (const char *key : {"posts-list", "popular-posts", "user-watchlist", "collections", "search-options-loader",
                            "toggleto-watchlist", "user-notifications", "read-notifications"})
        out.insert(QLatin1String(key), routeUrl(QLatin1String(key)));
    return out;
}

// The same index gives the same post. Index 7 has year 2007 and score "7.5" (5 + 7 % 5); index 5
// has score "N/A", and the year wraps back to 2000 at index 25.
Json SampleCatalogue::samplePost(int index)
{
    const QString n = QString::number(index);
    return {
        {"ID", postIdOf(index)},
        {"post_title", ("دانلود فیلم Sample " + n).toStdString()},
        {"movie_name", ("فیلم نمونه " + n).toStdString()},
        {"short_title", ("Sample " + n).toStdString()},
        {"thumbnail", ""},
        {"year", std::to_string(2000 + index % 25)},
        {"imdb_score", index % 5 == 0 ? "N/A" : std::to_string(5 + index % 5) + ".5"},
        {"quality_info", "1080p"},
    };
}

// Applied to the list answers and their refusals; toggleWatchlist and readNotifications answer
// without it.
FakeResponse SampleCatalogue::delayed(FakeResponse response) const
{
    response.headDelay = delay;
    return response;
}

// Filters first and cuts the page afterwards, so found_posts counts all matches and not just those
// on the page. Only the watchlist needs a signed-in request.
FakeResponse SampleCatalogue::postsPage(const FakeRequest &request, bool watchlistOnly)
{
    if (watchlistOnly && !signedIn(request))
        return delayed(refused());
    const QString search = request.queryValue(QStringLiteral("s"));
    std::vector<Json> all;
    for (int i = 1; i <= postCount; ++i) {
        Json p = samplePost(i);
        const qint64 id = postIdOf(i);
        if (watchlistOnly && !watchlist.contains(id))
            continue;
        // Matches post_title only, ignoring case: "sample 1" finds post 1 and also 10 to 19, as
        // far as postCount reaches.
        if (!search.isEmpty()
            && !QString::fromStdString(p["post_title"].get<std::string>()).contains(search, Qt::CaseInsensitive))
            continue;
        p["in_watchlist"] = watchlist.contains(id);
        all.push_back(std::move(p));
    }
    bool ok = false;
    int page = request.queryValue(QStringLiteral("page")).toInt(&ok);
    // A page that is absent, not a number or below 1 is served as the first.
    if (!ok || page < 1)
        page = 1;
    Json posts = Json::array();
    // With perPage 10, page 2 covers indexes 10 to 19. A page past the end skips the loop and
    // answers with an empty list.
    const size_t first = size_t(page - 1) * size_t(perPage);
    for (size_t i = first; i < all.size() && i < first + size_t(perPage); ++i)
        posts.push_back(all[i]);
    Json answer = {{"posts", posts}, {"page_title", "فیلم‌ها"}};
    if (reportTotal)
        answer["found_posts"] = all.size();
    return delayed(FakeResponse::json(answer));
}

FakeResponse SampleCatalogue::notificationsAnswer() const
{
    int unread = 0;
    for (const Json &n : notifications) {
        const Json &r = n["is_read"];
        // The flag may be a boolean, a string or a number; "0", "" and 0 mean unread. With the
        // constructor's three entries (true, false, "0") the unread count is 2.
        const bool read = r.is_boolean() ? r.get<bool>() : (r.is_string() ? r != "0" && r != "" : r != 0);
        unread += read ? 0 : 1;
    }
    Json answer = {{"items", notifications}, {"unread_count", unread}};
    if (!unreadLabel.isEmpty())
        answer["unread_label"] = unreadLabel.toStdString();
    return delayed(FakeResponse::json(answer));
}

FakeResponse SampleCatalogue::readNotifications(const FakeRequest &request)
{
    if (!signedIn(request))
        return refused();
    const Json body = request.json();
    const bool all = body.is_object() && body.value("all", false) == true;
    // Stays null when the body names no id, and the loop then matches nothing by id. The
    // comparison is typed, so an id sent as the string "2" does not match the number 2.
    const Json id = body.is_object() && body.contains("id") ? body["id"] : Json();
    for (Json &n : notifications)
        if (all || (!id.is_null() && n["id"] == id))
            n["is_read"] = true;
    // An id that matches no notification gets this same answer.
    return FakeResponse::json({{"error", false}});
}

FakeResponse SampleCatalogue::toggleWatchlist(const FakeRequest &request)
{
    if (!signedIn(request))
        return refused();
    bool ok = false;
    const qint64 id = request.queryValue(QStringLiteral("PostId")).toLongLong(&ok);
    // A bad id is reported through the error field in the body, unlike a missing sign-in, which
    // gets a 401.
    if (!ok || id <= 0)
        return FakeResponse::json({{"error", true}, {"message", "شناسه نامعتبر است"}});
    // Taken before the set changes, because the answer below needs to know which way the toggle
    // went: the first call for an id adds it and reports true, the second removes it and reports
    // false.
    const bool added = !watchlist.contains(id);
    if (added)
        watchlist.insert(id);
    else
        watchlist.remove(id);
    return FakeResponse::json({{"error", false},
                               {"message", added ? "به لیست تماشا اضافه شد" : "از لیست تماشا حذف شد"},
                               {"inWatchList", added}});
}

// The handlers capture this, so the catalogue must stay alive for as long as the service may call
// them.
void SampleCatalogue::mount()
{
    service_.route(routePath(QStringLiteral("posts-list")),
                   [this](const FakeRequest &r) { return postsPage(r, false); });
    service_.route(routePath(QStringLiteral("popular-posts")),
                   [this](const FakeRequest &r) { return postsPage(r, false); });
    service_.route(routePath(QStringLiteral("user-watchlist")),
                   [this](const FakeRequest &r) { return postsPage(r, true); });
    service_.route(routePath(QStringLiteral("collections")), [this](const FakeRequest &) {
        Json list = Json::array();
        // Gives ids 501 to 510 with counts 2 to 20.
        for (int i = 1; i <= 10; ++i)
            list.push_back({{"term_id", 500 + i},
                            {"name", ("مجموعه " + std::to_string(i))},
                            {"count", i * 2},
                            {"thumbnail", ""},
                            {"cover_title", ""}});
        return delayed(FakeResponse::json({{"collections", list}}));
    });
    service_.route(routePath(QStringLiteral("search-options-loader")), [this](const FakeRequest &r) {
        return delayed(FakeResponse::json(terms(r.queryValue(QStringLiteral("tax")))));
    });
    service_.route(routePath(QStringLiteral("toggleto-watchlist")),
                   [this](const FakeRequest &r) { return toggleWatchlist(r); });
    // Sign-in is checked here because notificationsAnswer does not see the request.
    service_.route(routePath(QStringLiteral("user-notifications")),
                   [this](const FakeRequest &r) { return signedIn(r) ? notificationsAnswer() : delayed(refused()); });
    service_.route(routePath(QStringLiteral("read-notifications")),
                   [this](const FakeRequest &r) { return readNotifications(r); });
}

} // namespace velmora::testing
