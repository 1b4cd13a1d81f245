/*
 * Keeps comment threads and star votes in memory and serves them. A thread is created from sample
 * data the first time its title is read or commented on, then changed in place by posting, voting
 * and deleting. Votes and deletions carry only a comment id, so they search the threads created so
 * far. Reading turns the stored tree into a copy that fits the requester, without the private
 * ownership mark.
 */
#include "catalogue.h"
#include "routekit.h"

#include <QHash>

#include <memory>

namespace velmora::demo {

using testing::FakeRequest;
using testing::FakeResponse;

namespace {

constexpr int commentsPerPage = 5;

// The comments of every title, kept while the service runs. A comment's
// "_mine" marks the demo account's own, which it may delete.
struct CommentStore
{
    QHash<qint64, Json> byPost; // post id: the top-level comments, newest first
    // Incremented before use, so the first posted comment gets 1001.
    qint64 nextId = 1000;
    // Votes this service took per title: sum and count of the stars.
    QHash<qint64, std::pair<qint64, qint64>> ratings;
};

// The votes are derived from the id to vary the samples: id 10401 gets 6 likes and 0 dislikes.
// "replies" is always set, even when empty, because the copy made for an answer reads it without a
// check.
Json comment(qint64 id, const char *author, const char *content, const char *time)
{
    return Json{{"comment_ID", std::to_string(id)},
                {"comment_author", author},
                {"comment_content", content},
                {"gravatar", ""},
                {"time", time},
                {"votes", Json{{"like", id % 7}, {"dislike", id % 3}}},
                {"replies", Json::array()}};
}

// The sample thread every title starts with: a reply tree three deep, a
// spoiler, a note from the staff and enough comments for a second page.
Json seedComments(qint64 postId)
{
    // Ids follow from the title: post 1001 gets 100101 to 100111.
    const qint64 b = postId * 100;
    Json first =
        comment(b + 1, "سارا", "فیلم خیلی خوبی بود، بازی‌ها عالی بودند.", "۲ روز");
    Json reply = comment(b + 2, "علی", "موافقم، مخصوصا موسیقی متن.", "۱ روز");
    reply["replyTo"] = "سارا";
    Json deeper = comment(b + 3, "سارا", "آهنگساز همان کار قبلی را هم ساخته بود.", "۲۰ ساعت");
    deeper["replyTo"] = "علی";
    Json deepest = comment(b + 4, "پشتیبانی", "نسخه با کیفیت بالاتر هم اضافه شد.", "۱۰ ساعت");
    deepest["replyTo"] = "سارا";
    deepest["role"] = "editor";
    // Nested from the inside out, because push_back stores a copy: a reply has to be complete
    // before it goes into its parent.
    deeper["replies"].push_back(deepest);
    reply["replies"].push_back(deeper);
    first["replies"].push_back(reply);

    Json spoiler = comment(
        b + 5, "مهدی", "در پایان معلوم می‌شود که راوی از اول خودش بوده است.",
        "۳ روز");
    spoiler["spoile"] = true;
    Json staff = comment(b + 6, "مدیر سایت", "زیرنویس فارسی به روز شد.", "۴ روز");
    staff["role"] = "administrator";

    // Three comments here and five below make eight at the top level: a page of five and one of
    // three.
    Json list = Json::array({first, spoiler, staff});
    const char *names[] = {"نگار", "رضا", "Kian", "مریم", "حسین"};
    for (int i = 0; i < 5; ++i)
        list.push_back(
            comment(b + 7 + i, names[i], "دیدنش را به همه پیشنهاد می‌کنم.", "۱ هفته"));
    return list;
}

// A title whose comments make a long page: 60 top-level comments of one
// line, of a few lines and of twenty lines, spoilers among them, and reply
// trees three deep, all in one page.
constexpr qint64 longThreadPost = 104;
// Also the page size of this title, which is what puts the thread on a single page.
constexpr int longThreadCount = 60;

Json longThread(qint64 postId)
{
    const qint64 b = postId * 100;
    const char *names[] = {"نگار", "رضا", "مریم", "حسین", "سارا", "علی"};
    const char *line =
        "داستان فیلم تا پایان کشش داشت و بازیگران نقش‌هایشان را به خوبی بازی کردند.";
    Json list = Json::array();
    qint64 id = b + 100;
    for (int i = 0; i < longThreadCount; ++i) {
        std::string content;
        // In each group of six, the third comment has 20 lines, the fifth has 4 and the others
        // have one.
        const int lines = i % 6 == 2 ? 20 : i % 6 == 4 ? 4 : 1;
        for (int k = 0; k < lines; ++k)
            content +=
                (k ? "\n" : "") + std::string(lines > 1 ? line : "دیدنش را پیشنهاد می‌کنم.");
        Json c = comment(++id, names[i % 6], "", "۲ روز");
        // Set afterwards because the text is built as a std::string while the helper takes C
        // strings.
        c["comment_content"] = content;
        // Indices 3, 10, 17 and so on up to 59, nine in all.
        c["spoile"] = i % 7 == 3;
        // Indices 1, 6, 11 and so on up to 56: twelve trees, each adding three ids to the running
        // count.
        if (i % 5 == 1) {
            // A reply tree three deep.
            Json reply = comment(++id, names[(i + 1) % 6], "موافقم.", "۱ روز");
            reply["replyTo"] = names[i % 6];
            Json deeper =
                comment(++id, names[(i + 2) % 6], "من هم همین‌طور فکر می‌کنم.", "۲۰ ساعت");
            deeper["replyTo"] = names[(i + 1) % 6];
            Json deepest = comment(++id, "پشتیبانی", "ممنون از نظر شما.", "۱۰ ساعت");
            deepest["replyTo"] = names[(i + 2) % 6];
            deepest["role"] = "editor";
            deeper["replies"].push_back(deepest);
            reply["replies"].push_back(deeper);
            c["replies"].push_back(reply);
        }
        list.push_back(std::move(c));
    }
    return list;
}

// Creates the thread on first use, for any id asked for. The reference points into the hash, so
// use it before another thread is inserted.
Json &commentsOf(CommentStore &store, qint64 postId)
{
    auto it = store.byPost.find(postId);
    if (it == store.byPost.end())
        it = store.byPost.insert(postId, postId == longThreadPost ? longThread(postId) : seedComments(postId));
    return *it;
}

int pageSizeOf(qint64 postId)
{
    return postId == longThreadPost ? longThreadCount : commentsPerPage;
}

// The comment with an id anywhere in the tree, null when there is none.
Json *findComment(Json &list, const std::string &id)
{
    // Searches depth first, each comment before its replies. The result points into the tree and
    // is only good until the arrays around it change.
    for (Json &c : list) {
        if (c.value("comment_ID", std::string()) == id)
            return &c;
        if (Json *found = findComment(c["replies"], id))
            return found;
    }
    return nullptr;
}

bool removeComment(Json &list, const std::string &id)
{
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->value("comment_ID", std::string()) == id) {
            // Takes the whole reply tree below the comment with it. The loop must end here, as
            // erasing invalidates the iterator.
            list.erase(it);
            return true;
        }
        if (removeComment((*it)["replies"], id))
            return true;
    }
    return false;
}

// The comment as the service answers it: "can_delete" for the signed-in
// owner, the private mark dropped.
Json served(const Json &c, bool signedIn)
{
    // Works on a copy, so the ownership mark stays in the store. Replies are converted the same
    // way at each depth; otherwise the mark would leak out in nested comments.
    Json out = c;
    out["can_delete"] = signedIn && c.value("_mine", false);
    out.erase("_mine");
    Json replies = Json::array();
    for (const Json &r : c["replies"])
        replies.push_back(served(r, signedIn));
    out["replies"] = std::move(replies);
    return out;
}

} // namespace

void installCommentRoutes(testing::FakeService &service, const QString &base)
{
    (void)base;
    auto store = std::make_shared<CommentStore>();
    // The counter sits in a static that can outlive the service, so it holds the store weakly and
    // answers 0 once the handlers have released it.
    accountCounts().comments = [held = std::weak_ptr<CommentStore>(store)] {
        const auto kept = held.lock();
        if (!kept)
            return qint64(0);
        // Captures itself by reference to recurse, which holds because it is only called inside
        // this function. Own replies deep in a thread count too.
        const std::function<qint64(const Json &)> mineIn = [&mineIn](const Json &list) {
            qint64 n = 0;
            for (const Json &c : list) {
                n += c.value("_mine", false) ? 1 : 0;
                if (c.contains("replies"))
                    n += mineIn(c["replies"]);
            }
            return n;
        };
        qint64 total = 0;
        for (const Json &list : kept->byPost)
            total += mineIn(list);
        return total;
    };

    service.route(pathOf("post-comments"), [store](const FakeRequest &request) {
        const qint64 postId = param(request, "postId").toLongLong();
        const Json &list = commentsOf(*store, postId);
        const int page = pageOf(request);
        const size_t perPage = size_t(pageSizeOf(postId));
        Json comments = Json::array();
        // Page 2 of a sample thread starts at index 5 and holds the last three of eight comments;
        // 10 < 8 is false, so has_more is false and next_page is null. A page past the end is
        // empty. The total counts top-level comments only.
        const size_t first = size_t(page - 1) * perPage;
        for (size_t i = first; i < list.size() && i < first + perPage; ++i)
            comments.push_back(served(list[i], signedIn(request)));
        const bool more = first + perPage < list.size();
        Json answer{{"comments", std::move(comments)}, {"total", list.size()}, {"has_more", more}};
        answer["next_page"] = more ? Json(page + 1) : Json(nullptr);
        return FakeResponse::json(answer);
    });

    service.route(pathOf("send-comment"), [store](const FakeRequest &request) {
        const QString content = param(request, "content").trimmed();
        const bool mine = signedIn(request);
        // A signed-in user always posts under the account's display name; the name in the request
        // is used for guests only.
        const QString author = mine ? QString::fromStdString(demoUser().value("display_name", std::string()))
                                    : param(request, "userName").trimmed();
        if (content.isEmpty())
            return FakeResponse::json(Json{{"error", true}, {"message", "متن نظر خالی است"}});
        // The guest's e-mail address must be present but is not stored.
        if (author.isEmpty() || (!mine && param(request, "userEmail").trimmed().isEmpty()))
            return FakeResponse::json(Json{{"error", true}, {"message", "نام و ایمیل را وارد کنید"}});
        Json &list = commentsOf(*store, param(request, "postID").toLongLong());
        Json c = comment(++store->nextId, "", "", "چند ثانیه");
        c["comment_author"] = s(author);
        c["comment_content"] = s(content);
        // Replaces the sample votes the helper derives from the id.
        c["votes"] = Json{{"like", 0}, {"dislike", 0}};
        c["spoile"] = param(request, "spoiler") == u"true";
        c["_mine"] = mine;
        const QString parent = param(request, "parent");
        if (!parent.isEmpty()) {
            Json *to = findComment(list, s(parent));
            if (!to)
                return FakeResponse::json(Json{{"error", true}, {"message", "این نظر دیگر وجود ندارد"}});
            // The parent's author is read before the push below, which moves the finished comment
            // into the parent's replies. Replies are therefore oldest first.
            c["replyTo"] = (*to)["comment_author"];
            (*to)["replies"].push_back(std::move(c));
            return FakeResponse::json(Json{{"error", false}, {"message", "پاسخ شما ثبت شد"}});
        }
        // Top-level comments go in front, keeping the list newest first.
        list.insert(list.begin(), std::move(c));
        return FakeResponse::json(Json{{"error", false}, {"message", "نظر شما ثبت شد"}});
    });

    service.route(pathOf("vote-comment"), [store](const FakeRequest &request) {
        const std::string id = s(param(request, "comment"));
        const QString action = param(request, "action");
        for (Json &list : store->byPost) {
            if (Json *c = findComment(list, id)) {
                Json &votes = (*c)["votes"];
                // Anything other than "dislike" counts as a like.
                const char *side = action == u"dislike" ? "dislike" : "like";
                votes[side] = votes.value(side, 0) + 1;
                return FakeResponse::json(Json{{"votes", votes}});
            }
        }
        return FakeResponse::json(Json{{"error", true}, {"message", "نظر پیدا نشد"}}, 404);
    });

    service.route(pathOf("delete-comment"), [store](const FakeRequest &request) {
        const std::string id = s(param(request, "commentId"));
        for (Json &list : store->byPost) {
            if (Json *c = findComment(list, id)) {
                // Ownership is checked on the found comment before the removal, which would leave
                // this pointer dangling.
                if (!signedIn(request) || !c->value("_mine", false))
                    return FakeResponse::json(Json{{"error", true}, {"message", "اجازه حذف این نظر را ندارید"}});
                removeComment(list, id);
                return FakeResponse::json(Json{{"error", false}, {"message", "نظر حذف شد"}});
            }
        }
        return FakeResponse::json(Json{{"error", true}, {"message", "نظر پیدا نشد"}});
    });

    // The title's rating: the catalogue's average and count with the votes
    // this service took since it started.
    service.route(pathOf("user-postRate"), [store, base](const FakeRequest &request) {
        const qint64 postId = request.queryValue("postID").toLongLong();
        const int rate = request.queryValue("rate").toInt();
        const Title *title = findTitle(postId);
        // Refused votes return here, before anything is added to the sums.
        if (!title || rate < 1 || rate > 5)
            return FakeResponse::json(Json{{"error", true}, {"message", "امتیاز نامعتبر است"}});
        const Json detail = detailJson(*title, base);
        const double average = QString::fromStdString(detail.value("userRate", std::string("0"))).toDouble();
        const qint64 count = QString::fromStdString(detail.value("userRateCount", std::string("0"))).toLongLong();
        // References into the store, so the updates below persist. The first vote for a title
        // starts from zero for both.
        auto &[sum, votes] = store->ratings[postId];
        sum += rate;
        ++votes;
        // An average of 4.0 from 10 votes plus one vote of 5 gives 45 / 11, answered as "4.1". The
        // new vote is already counted, so the divisor is not zero even when the catalogue has no
        // votes.
        const double mean = (average * double(count) + double(sum)) / double(count + votes);
        return FakeResponse::json(Json{{"message", "رأی شما با موفقیت ثبت شد"},
                                       {"rate", s(QString::number(mean, 'f', 1))},
                                       {"rateCount", count + votes}});
    });
}

} // namespace velmora::demo
