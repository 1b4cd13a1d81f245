/*
 * Puts the demo service together: the settings answer with its home blocks and route table, the
 * media and poster routes, and the groups of routes from the other installers. installRoutes is
 * the entry point and works in a set order, with the sample catalogue mounted first and the demo's
 * own routes added after it. The keyed routes and the URLs published in the settings both come
 * from pathOf, so a key leads to the same path on either side.
 */
#include "routes.h"

#include "routekit.h"

#include "support/sampleroutes.h"

#include <QDir>
#include <QFile>

#include <map>
#include <memory>
#include <optional>

namespace velmora::demo {

using testing::FakeRequest;
using testing::FakeResponse;
using testing::FakeService;

// appSettingsJson publishes a URL for exactly these keys. A new route needs its key here as well
// as a handler, or the settings will not mention it.
const QStringList &routeKeys()
{
    static const QStringList keys{
        // boot and session
        "app-setting",
        "userinfo",
        "user-status",
        // notifications, shared requests, update feed, downloads
        "user-notifications",
        "read-notifications",
        "toggleto-watchlist",
        "windows-update",
        "post-single",
        // sign-in
        "authentication",
        "send-otp",
        "verify-otp-login",
        "verify-otp-reset",
        "login-with-phone",
        "app-quicklogin-redeem",
        "register-user",
        "forget-password",
        // browsing, home, search
        "categories-list",
        "collections",
        "posts-list",
        "user-watchlist",
        "popular-posts",
        "search-options-loader",
        "search-tax-names",
        // reels
        "reels-list",
        "reel-comments",
        "send-reel-comment",
        "toggle-reel-like",
        "toggle-reel-comment-like",
        // lists
        "user-lists",
        "all-public-lists",
        "saved-public-lists",
        "public-list-posts",
        "search-posts-for-list",
        "add-post-to-list",
        "remove-post-from-list",
        "create-user-list",
        "update-list-info",
        "delete-user-list",
        "save-public-list",
        "unsave-public-list",
        // title page
        "related-posts",
        "related-lists",
        "user-postRate",
        "post-comments",
        "send-comment",
        "delete-comment",
        "vote-comment",
        // subscription, profile, support
        "level-data",
        "create-purchase",
        "pay-verify",
        "use-discount-code",
        "edit-profile",
        "delete-account",
        "user-tickets",
        "user-ticket",
        "user-ticket-replay",
        "user-send-ticket",
        "user-requests",
        "user-send-request",
    };
    return keys;
}

QString routeUrl(const QString &base, const QString &key)
{
    return base + pathOf(key);
}

// The answer is an array holding one object, not the object itself.
Json directoryJson(const QString &base)
{
    return Json::array({Json{{"apiUrl", s(base)}, {"apiServiceUrl", s(base + QStringLiteral("/api"))}}});
}

// The nine fixed blocks are sent whatever count says, so count matters only above nine.
Json homeBlocksJson(const QString &base, int count)
{
    // One block of every kind the home page knows (routes-home.cpp answers the shelves).
    const std::string shelfUrl = s(base + routePrefix + QStringLiteral("home-posts"));
    Json blocks = Json::array({
        Json{{"component", "notificationHome"},
             {"text", "به نسخه نمایشی خوش آمدید؛ همه عناوین این صفحه نمونه هستند."},
             {"link", "https://example.com/news"}},
        Json{{"component", "PostsSlider"},
             {"title", "فیلم‌های تازه"},
             {"url", shelfUrl},
             {"taxonomy", "category"},
             {"term_id", 27},
             {"per_page", 12}},
        Json{{"component", "PlayedList"}},
        Json{{"component", "PostsSlider"},
             {"title", "سریال‌ها"},
             {"url", shelfUrl},
             {"taxonomy", "category"},
             {"term_id", 28},
             {"per_page", 24}},
        Json{{"component", "BannerPost"},
             {"title", "خانه ساحلی"},
             {"image", s(base + QStringLiteral("/posters/201.png"))},
             {"imdb_score", "8.1"},
             {"postId", 201}},
        Json{{"component", "CollectionsSlider"}},
        Json{{"component", "HomeSearch"}},
        Json{
            {"component", "PostsSlider"}, {"title", "درام"}, {"url", shelfUrl}, {"taxonomy", "genre"}, {"term_id", 11}},
        Json{{"component", "notificationHome"},
             {"text",
              "برنامه‌های تازه هر هفته به این فهرست اضافه می‌شوند."}},
    });
    // The rest: a banner every tenth, a notice every tenth, short shelves of
    // the films, the series and a genre between them.
    static const int terms[] = {27, 28, 11};
    // Starts at 9, after the fixed blocks. i = 13 is a banner for title 201, 17 a notice and 23 a
    // banner for title 101. The shelf at 10 uses term 28 with "category" and the one at 11 term 11
    // with "genre"; both values are picked by i % 3, so terms and the taxonomy test must change
    // together.
    for (int i = int(blocks.size()); i < count; ++i) {
        // Titles count from 1, so the block at i = 13 is shown as 14.
        const std::string n = std::to_string(i + 1);
        if (i % 10 == 3)
            blocks.push_back(Json{{"component", "BannerPost"},
                                  {"title", "ویژه " + n},
                                  {"image", s(base + QStringLiteral("/posters/%1.png").arg(i % 20 < 10 ? 101 : 201))},
                                  {"imdb_score", "7.9"},
                                  {"postId", i % 20 < 10 ? 101 : 201}});
        else if (i % 10 == 7)
            blocks.push_back(Json{{"component", "notificationHome"}, {"text", "خبر شماره " + n + " نسخه نمایشی"}});
        else
            blocks.push_back(Json{{"component", "PostsSlider"},
                                  {"title", "قفسه " + n},
                                  {"url", shelfUrl},
                                  {"taxonomy", i % 3 < 2 ? "category" : "genre"},
                                  {"term_id", terms[i % 3]},
                                  {"per_page", 3}});
    }
    return blocks;
}

Json appSettingsJson(const QString &base, const UpdateDemo &update, int homeBlocks)
{
    Json routes = Json::object();
    for (const QString &key : routeKeys())
        routes[s(key)] = s(routeUrl(base, key));
    Json blocks = homeBlocksJson(base, homeBlocks);
    Json settings{
        {"appName", "Velmora"},
        {"appNameFa", "ولمورا"},
        {"platform", "windows"},
        {"minVersion", "0.0.1"},
        {"tempDown", false},
        {"tempMessageUrl", ""},
        {"tmpDownMessageTitle", ""},
        {"tmpDownMessageContent", ""},
        {"optionalUpdate", false},
        {"optionalUpdateVersion", ""},
        {"optionalUpdateTitle", ""},
        {"optionalUpdateContent", ""},
        {"optionalUpdateUrl", ""},
        {"announcement",
         Json{
             {"enabled", true},
             {"id", "demo-1"},
             {"displayCount", 3},
             {"title", "به نسخه نمایشی خوش آمدید"},
             {"content",
              "این سرویس نمایشی روی همین رایانه اجرا می‌شود و فقط چند عنوان نمونه دارد."},
             {"image", ""},
             {"buttonText", "باشه"},
             {"buttonUrl", ""}}},
        {"vipMessage", "برای تماشای همه عناوین اشتراک تهیه کنید."},
        {"downloadMessage", "لینک‌ها فقط برای حساب شما معتبرند."},
        {"supportTelegram", "https://t.me/example_support"},
        {"supportLabel", "پشتیبانی"},
        {"freeMode", false},
        {"homePostsList", std::move(blocks)},
        {"appRouts", std::move(routes)},
    };
    // Runs last, after the plain defaults above are in place, so they cannot overwrite what it
    // sets.
    applyUpdateSettings(settings, update, base);
    return settings;
}

void installRoutes(FakeService &service, const QString &base, const UpdateDemo &update, const QString &mediaFolder,
                   int homeBlocks)
{
    // The lists, filters, watch list and inbox of the sample catalogue; the
    // demo's own titles answer the post lists below. One catalogue per service,
    // kept as long as the process runs (the service's handlers refer to it).
    static std::map<FakeService *, std::unique_ptr<testing::SampleCatalogue>> catalogues;
    // Keyed by the service's address, so a second install on the same service replaces its
    // catalogue and leaves those of other services alone. The new catalogue is built before the
    // old one is destroyed, and mount() follows at once.
    auto &catalogue = catalogues[&service];
    catalogue = std::make_unique<testing::SampleCatalogue>(service);
    catalogue->mount();

    for (const QString &path : {QStringLiteral("/api"), QStringLiteral("/directory")})
        service.routeJson(path, directoryJson(base));
    // Built now and fixed from here on: a change of update or homeBlocks needs a new install.
    service.routeJson(settingsPath, appSettingsJson(base, update, homeBlocks));

    // Sign-in is looked up per request, so signing in or out changes the next answer. A guest gets
    // isLogin false and no other field.
    service.route(pathOf("userinfo"), [](const FakeRequest &request) {
        return FakeResponse::json(signedIn(request) ? userInfoAnswer() : Json{{"isLogin", false}});
    });
    service.route(pathOf("user-status"), [](const FakeRequest &) {
        return FakeResponse::json(Json{{"success", true}});
    });
    installUpdateRoutes(service, base, pathOf("windows-update"), update);
    service.route(pathOf("popular-posts"), [base](const FakeRequest &request) {
        Json page = postsPage(base, {}, pageOf(request));
        // The hero asks for "per_page" 8.
        const int perPage = param(request, "per_page").toInt();
        // The size test keeps begin() + perPage inside the array. With 20 posts and per_page 8,
        // the posts at 8 to 19 are erased; 0 or text that is no number leaves the page whole.
        if (perPage > 0 && page["posts"].size() > size_t(perPage))
            page["posts"].erase(page["posts"].begin() + perPage, page["posts"].end());
        return FakeResponse::json(page);
    });
    // Without a folder no media routes are added here, though the reels still name their /media/
    // URLs.
    if (!mediaFolder.isEmpty()) {
        for (const QString &name : mediaFiles) {
            const QString path = QDir(mediaFolder).filePath(name);
            const QByteArray type = name.endsWith(u".srt") ? QByteArray("application/x-subrip")
                : name.endsWith(u".mp4")                   ? QByteArray("video/mp4")
                                                           : QByteArray("video/x-matroska");
            // Read once, on the first request.
            auto bytes = std::make_shared<std::optional<QByteArray>>();
            // bytes is a shared pointer so that copies of the handler share one buffer, and
            // because the handler's call operator is const and could not fill an optional captured
            // by value.
            service.route(QStringLiteral("/media/") + name, [path, type, bytes](const FakeRequest &request) {
                // An unset optional, not empty data, marks an unread file, so an empty file is
                // read once too. Changes on disk after the first read are not seen.
                if (!*bytes) {
                    QFile file(path);
                    // A failed open answers 404 and leaves the optional unset, so the next request
                    // tries again and finds a file put there meanwhile.
                    if (!file.open(QIODevice::ReadOnly))
                        return FakeResponse::empty(404);
                    *bytes = file.readAll();
                }
                return FakeResponse::bytes(request, **bytes, type);
            });
        }
    }
    // Each handler keeps a reference to its title, so the container behind titles() must outlive
    // the service and never move its elements.
    for (const Title &t : titles()) {
        service.route(posterPath(t), [&t](const FakeRequest &) {
            FakeResponse r;
            r.headers.append({QByteArray("Content-Type"), QByteArray("image/png")});
            // Called for each request; nothing is cached here.
            r.body = posterPng(t);
            return r;
        });
    }
    installDiscoveryRoutes(service, base);
    installHomeRoutes(service, base);
    installListRoutes(service, base);
    installTitleRoutes(service, base);
    installCommentRoutes(service, base);
    // Installing again gives the reels and the content requests a fresh start, since each install
    // makes its own store, while the inbox and the tickets keep their changes.
    installReelRoutes(service, base);
    installAccountRoutes(service, base);
    installSupportRoutes(service, base);
    installProfileRoutes(service, base);
}

} // namespace velmora::demo
