/*
 * Answers the reel routes of the demo service from a fixed table of reels and a record of likes
 * and comments held in memory. installReelRoutes seeds one ReelMemory from demoReels and
 * commentsOf, and its handlers share that object, so a like or comment sent to one route shows in
 * the next answer of another. Like counts are stored without the demo account's own like, which is
 * added while an answer is built.
 */
#include "routekit.h"

#include "catalogue.h"

#include <map>
#include <memory>

namespace velmora::demo {

using testing::FakeRequest;
using testing::FakeResponse;

namespace {

struct DemoReel
{
    int id;
    QString title;
    QString caption;
    QString clip;
    int posterOf; // the title whose poster stands in for the thumbnail
    std::vector<int> posts;
    int likes;
    bool commentsOpen;
};

// Built on the first call and then constant, so references into it stay valid. The order here is
// the order of the list pages. Captions and linked posts may be empty, as for reels 3 and 6.
const std::vector<DemoReel> &demoReels()
{
    static const std::vector<DemoReel> reels{
        {1,
         QStringLiteral("پشت صحنه «سکوت کوهستان» &amp; گفتگو با گروه"),
         QStringLiteral(
             "فیلم‌برداری در ارتفاع سه هزار متری، با گروهی کوچک و هوایی که هر ساعت عوض می‌شد. "
             "کارگردان می‌گوید بیشتر نماهای برف را در همان برداشت اول گرفتند، چون فرصتی برای تکرار "
             "نبود و نور کوهستان هیچ‌وقت دوبار یک جور نمی‌تابد."),
         QStringLiteral("reel-1.mp4"),
         101,
         {101},
         128,
         true},
        {2,
         QStringLiteral("یک دقیقه با آخرین قطار"),
         QStringLiteral("سکانس ایستگاه، بدون هیچ کلامی."),
         QStringLiteral("reel-2.mp4"),
         102,
         {102, 201},
         57,
         true},
        {3,
         QStringLiteral("باغ انار: رنگ‌ها"),
         QString(),
         QStringLiteral("film-subtitled.mp4"),
         103,
         {103},
         12,
         false},
        {4,
         QStringLiteral("شب‌های تهران از پشت بام"),
         QStringLiteral("نماهای شب شهر با دوربین روی دست، در سه شب پشت سر هم."),
         QStringLiteral("reel-1.mp4"),
         104,
         {104},
         301,
         true},
        {5,
         QStringLiteral("خانه ساحلی، فصل دوم"),
         QStringLiteral("قسمت تازه این هفته می‌رسد."),
         QStringLiteral("episode-1.mkv"),
         201,
         {201},
         44,
         true},
        {6,
         QStringLiteral("تمرین موسیقی متن"),
         QStringLiteral("ارکستر کوچک، یک برداشت."),
         QStringLiteral("reel-2.mp4"),
         102,
         {},
         9,
         true},
        {7, QStringLiteral("گفتگو با بازیگران"), QString(), QStringLiteral("film.mkv"), 101, {101, 104}, 76, true},
    };
    return reels;
}

constexpr int reelsPerPage = 3;

// What the running service has seen of likes and comments.
struct ReelMemory
{
    std::map<int, int> likes; // reel id to the count without the demo account's like
    std::map<int, bool> liked; // by the demo account
    std::map<int, Json> comments; // reel id to its comments, newest first
    std::map<int, bool> commentLiked; // comment id, by the demo account
    // Must stay above the seeded ids, because commentLiked is keyed by comment id alone. The
    // highest seeded one is 706, from reel 7 with its six comments.
    int nextCommentId = 1000;
};

// Makes the same comments for a reel id each time, by arithmetic alone. Reel 2 gets 3 + 2 % 4 = 5,
// while reels 3 and 6 get none.
Json commentsOf(int reelId)
{
    static const QStringList authors{QStringLiteral("مریم"), QStringLiteral("علی رضایی"), QStringLiteral("سارا"),
                                     QStringLiteral("حامد"), QStringLiteral("نگار")};
    static const QStringList lines{
        QStringLiteral("عالی بود، منتظر نسخه کامل هستم."),
        QStringLiteral("موسیقی این تکه را از کجا می‌شود پیدا کرد؟"),
        QStringLiteral("نور این صحنه فوق‌العاده است."),
        QStringLiteral("کاش زیرنویس انگلیسی هم داشت."),
        QStringLiteral("این را سه بار دیدم!"),
    };
    // The first clip has more comments than one page holds.
    const int count = reelId == 1 ? 26 : reelId % 3 == 0 ? 0 : 3 + reelId % 4;
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        // Reel 1 gets ids 101 to 126 and reel 2 starts at 201. More than 100 comments on one reel
        // would run into the ids of the next.
        const int id = reelId * 100 + i + 1;
        list.push_back(Json{{"id", id},
                            {"author", s(authors[i % authors.size()])},
                            {"avatar", ""},
                            {"content", s(lines[(i + reelId) % lines.size()])},
                            {"date", s(QStringLiteral("%1 ساعت پیش").arg(i + 1))},
                            {"likes", (i * 7 + reelId) % 5},
                            {"liked", false}});
    }
    return list;
}

} // namespace

void installReelRoutes(testing::FakeService &service, const QString &base)
{
    // Held by shared_ptr because the handlers capture it by value and run after this function has
    // returned.
    auto memory = std::make_shared<ReelMemory>();
    // A key in likes is what toggle-reel-like takes as proof that a reel exists, so each reel
    // needs its entry here.
    for (const DemoReel &r : demoReels()) {
        memory->likes[r.id] = r.likes;
        memory->comments[r.id] = commentsOf(r.id);
    }
    // The count includes the demo account's like even for a request that is not signed in, while
    // the liked flag also needs the sign-in. With its seed of 128, a liked reel 1 shows 129 to
    // both, but liked is true just for the signed-in one.
    auto reelJson = [base, memory](const DemoReel &r, bool signedIn) {
        Json posts = Json::array();
        for (int id : r.posts) {
            if (const Title *t = findTitle(id))
                posts.push_back(Json{{"id", id}, {"title", s(QStringLiteral("دانلود فیلم ") + t->title)}});
        }
        const bool liked = signedIn && memory->liked[r.id];
        const Title *poster = findTitle(r.posterOf);
        return Json{{"id", r.id},
                    {"title", s(r.title)},
                    {"caption", s(r.caption)},
                    {"videoUrl", s(base + QStringLiteral("/media/") + r.clip)},
                    {"thumbnail", poster ? s(base + posterPath(*poster)) : ""},
                    {"posts", std::move(posts)},
                    {"likes", memory->likes[r.id] + (memory->liked[r.id] ? 1 : 0)},
                    {"liked", liked},
                    {"commentsCount", memory->comments[r.id].size()},
                    {"commentsOpen", r.commentsOpen}};
    };

    service.route(pathOf("reels-list"), [reelJson](const FakeRequest &request) {
        // Raised to at least 1, since a negative page - 1 would turn into a huge size_t below.
        const int page = std::max(1, pageOf(request));
        const auto &all = demoReels();
        Json reels = Json::array();
        // Page 3 starts at 6 and holds one reel, and 6 + 3 < 7 fails, so has_more is false. A page
        // past the end gives an empty array.
        const size_t first = size_t(page - 1) * reelsPerPage;
        for (size_t i = first; i < all.size() && i < first + reelsPerPage; ++i)
            reels.push_back(reelJson(all[i], signedIn(request)));
        return FakeResponse::json(
            Json{{"reels", std::move(reels)}, {"page", page}, {"has_more", first + reelsPerPage < all.size()}});
    });

    service.route(pathOf("toggle-reel-like"), [memory](const FakeRequest &request) {
        if (!signedIn(request))
            return FakeResponse::json(Json{{"error", true}, {"message", "برای لایک کردن ابتدا وارد شوید"}});
        const int id = param(request, "id").toInt();
        // Checked before liked[id], which would create an entry for the unknown id. Text that is
        // no number becomes 0, which no reel uses.
        if (!memory->likes.count(id))
            return FakeResponse::json(Json{{"error", true}, {"message", "ریلز پیدا نشد"}});
        // A new map entry starts as false, so the first call likes the reel. Reel 3 goes from 12
        // to 13, and back to 12 on the second call.
        bool &liked = memory->liked[id];
        liked = !liked;
        return FakeResponse::json(
            Json{{"error", false}, {"liked", liked}, {"likes", memory->likes[id] + (liked ? 1 : 0)}});
    });

    service.route(pathOf("reel-comments"), [memory](const FakeRequest &request) {
        const int id = param(request, "reel_id").toInt();
        const int page = std::max(1, pageOf(request));
        const int perPage = std::clamp(param(request, "per_page").toInt(), 1, 50);
        Json out = Json::array();
        const Json &all = memory->comments[id];
        // Reel 1 with 10 per page: page 3 starts at 20 and holds the last six of the 26 seeded
        // comments. As 30 < 26 fails, next_page is left out.
        const size_t first = size_t(page - 1) * size_t(perPage);
        for (size_t i = first; i < all.size() && i < first + size_t(perPage); ++i) {
            // A copy, so that adding the demo account's like does not change the stored count and
            // pile up with each request.
            Json c = all[i];
            const int commentId = c["id"].get<int>();
            if (signedIn(request) && memory->commentLiked[commentId]) {
                c["liked"] = true;
                c["likes"] = c["likes"].get<int>() + 1;
            }
            out.push_back(std::move(c));
        }
        Json answer{{"comments", std::move(out)}};
        if (first + size_t(perPage) < all.size())
            answer["next_page"] = page + 1;
        return FakeResponse::json(answer);
    });

    service.route(pathOf("send-reel-comment"), [memory](const FakeRequest &request) {
        if (!signedIn(request))
            return FakeResponse::json(Json{{"error", true}, {"message", "برای نظر دادن وارد شوید"}});
        const int id = param(request, "reel_id").toInt();
        const QString content = param(request, "content").trimmed();
        if (!memory->comments.count(id) || content.isEmpty())
            return FakeResponse::json(Json{{"error", true}, {"message", "نظر خالی است"}});
        Json &list = memory->comments[id];
        // New comments go to the front to keep the list newest first, which moves the older ones
        // one place along the pages.
        list.insert(list.begin(),
                    Json{{"id", memory->nextCommentId++},
                         {"author", demoUser().value("display_name", std::string("demo"))},
                         {"avatar", ""},
                         {"content", s(content)},
                         {"date", "همین الان"},
                         {"likes", 0},
                         {"liked", false}});
        return FakeResponse::json(Json{{"error", false}, {"message", "نظر شما ثبت شد"}});
    });

    service.route(pathOf("toggle-reel-comment-like"), [memory](const FakeRequest &request) {
        if (!signedIn(request))
            return FakeResponse::json(Json{{"error", true}, {"message", "برای لایک ابتدا وارد شوید"}});
        // Flips the flag alone. reel-comments adds the one like when it next builds a page, so the
        // stored number stays as seeded.
        bool &liked = memory->commentLiked[param(request, "id").toInt()];
        liked = !liked;
        return FakeResponse::json(Json{{"error", false}});
    });
}

} // namespace velmora::demo
