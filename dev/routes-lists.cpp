/*
 * Serves the user lists of the demo: browsing, saving, creating, editing and deleting them, and
 * changing their titles. One ListStore, filled by makeStore, lives in memory and is shared by the
 * handlers that read or change lists, so a change made by one request is seen by the next.
 * Handlers that change something check sign-in first, then look up the list and its owner, and
 * write only after every check has passed. Answers are built by listJson and postJson, and
 * refusals and confirmations share the same error and message fields.
 */
#include "routekit.h"

#include "catalogue.h"

#include <QSet>

#include <algorithm>
#include <memory>
#include <vector>

namespace velmora::demo {

using testing::FakeRequest;
using testing::FakeResponse;

namespace {

// One user list of the demo service. The demo account owns the lists with
// its id; the others belong to made-up users.
struct DemoList
{
    qint64 id = 0;
    QString title;
    QString description;
    qint64 ownerId = 0;
    // Stays empty for the demo account's lists, because listJson puts the current demoName()
    // there, so a changed display name shows at once.
    QString owner;
    // Title ids in the order they were added; the first four supply the thumbnails.
    std::vector<qint64> posts;
    qint64 otherSaves = 0; // saves by made-up users
    // Kept apart from otherSaves so that saving a list twice cannot raise its count twice.
    bool savedByDemo = false;
};

// Every list the service keeps while it runs.
struct ListStore
{
    std::vector<DemoList> lists;
    // Only ever grows, so the id of a deleted list is not given out again. makeStore replaces the
    // starting value with the first id after its own lists.
    qint64 nextId = 100;

    // The pointer leads into the vector, so adding or erasing a list can invalidate it. Handlers
    // look the list up anew for each request and do not keep the pointer. An unknown id gives
    // null.
    DemoList *find(qint64 id)
    {
        auto it = std::find_if(lists.begin(), lists.end(), [id](const DemoList &l) { return l.id == id; });
        return it == lists.end() ? nullptr : &*it;
    }
};

// The refusal text in create-user-list spells this number out, so the two must change together.
constexpr int maxOwnLists = 20;

// Ownership is decided by comparing this with ownerId. It is read from demoUser() each time, and
// falls back to 0 when there is no ID.
qint64 demoId()
{
    return demoUser().value("ID", 0);
}

QString demoName()
{
    return QString::fromStdString(demoUser().value("display_name", std::string("demo")));
}

// Gives fewer than count ids when the catalogue ends first, and none when from lies past its end.
std::vector<qint64> firstTitles(size_t from, size_t count)
{
    std::vector<qint64> out;
    const auto &all = titles();
    for (size_t i = from; i < all.size() && out.size() < count; ++i)
        out.push_back(all[i].id);
    return out;
}

// Builds the same 31 lists on each call: ids 1 to 30 for the made-up users, then 31 for the demo
// account, which leaves nextId at 32.
std::shared_ptr<ListStore> makeStore()
{
    auto store = std::make_shared<ListStore>();
    const QStringList names{"مریم", "علی", "سارا", "رضا", "نگار", "امید"};
    const QStringList themes{"بهترین‌های دهه",
                             "برای آخر هفته",
                             "فیلم‌های خانوادگی",
                             "سریال‌های کوتاه",
                             "پیشنهاد دوستان",
                             "هیجان‌انگیز",
                             "کلاسیک‌ها",
                             "دیدنی‌های امسال"};
    qint64 id = 1;
    for (int i = 0; i < 30; ++i) {
        DemoList l;
        l.id = id++;
        // The eight themes repeat, so from the ninth list on the index is added to tell them
        // apart: i = 9 gives the second theme followed by 9.
        l.title =
            themes[i % themes.size()] + (i >= themes.size() ? QStringLiteral(" ") + QString::number(i) : QString());
        l.description = i % 3 == 0
            ? QStringLiteral("چند عنوان که دیدنشان را پیشنهاد می‌کنم.")
            : QString();
        // The owner id and name use the same remainder, so they stay paired: i = 7 gives owner
        // 1001 and the second name.
        l.ownerId = 1000 + i % names.size();
        l.owner = names[i % names.size()];
        // Sizes run from 0 to 6, so some lists are empty: i = 5 takes five titles from position
        // 15, and i = 7 takes none.
        l.posts = firstTitles(size_t(i * 3), size_t(i % 7));
        l.otherSaves = (i * 5) % 13;
        store->lists.push_back(std::move(l));
    }
    DemoList mine;
    mine.id = id++;
    mine.title = QStringLiteral("دیدنی‌های من");
    mine.description = QStringLiteral("عنوان‌هایی که می‌خواهم ببینم");
    mine.ownerId = demoId();
    mine.posts = firstTitles(0, 3);
    store->lists.push_back(std::move(mine));
    store->nextId = id;
    return store;
}

// The caller says whether the visitor is signed in. This affects only is_saved; save_count
// includes the demo account's save for signed-out visitors too.
Json listJson(const DemoList &l, const QString &base, bool signedIn)
{
    Json thumbs = Json::array();
    // Only the first four ids are looked at, so one without a title leaves fewer thumbnails
    // instead of drawing in the fifth.
    for (size_t i = 0; i < l.posts.size() && i < 4; ++i)
        if (const Title *t = findTitle(l.posts[i]))
            thumbs.push_back(s(base + posterPath(*t)));
    const bool saved = signedIn && l.savedByDemo;
    return Json{{"id", l.id},
                {"title", s(l.title)},
                {"description", s(l.description)},
                {"count", l.posts.size()},
                {"owner", s(l.ownerId == demoId() ? demoName() : l.owner)},
                {"thumbnails", std::move(thumbs)},
                {"save_count", l.otherSaves + (l.savedByDemo ? 1 : 0)},
                {"is_saved", saved}};
}

// Here title carries the Latin name, and the catalogue's own title goes into fa_title.
Json postJson(const Title &t, const QString &base)
{
    return Json{{"id", t.id},
                {"title", s(t.latinName)},
                {"fa_title", s(t.title)},
                {"thumbnail", s(base + posterPath(t))},
                {"imdb", s(t.imdbScore)}};
}

// No status code is passed, so the error field is what tells the client of the refusal.
FakeResponse refusal(const QString &message)
{
    return FakeResponse::json(Json{{"error", true}, {"message", s(message)}});
}

// The extra fields are written last, so one named error or message would replace the standard
// value.
FakeResponse done(const QString &message, Json extra = Json::object())
{
    Json out{{"error", false}, {"message", s(message)}};
    for (auto &[k, v] : extra.items())
        out[k] = v;
    return FakeResponse::json(out);
}

const QString signInFirstText = QStringLiteral("ابتدا وارد حساب کاربری شوید");

// One page of lists, 24 a page unless asked otherwise.
FakeResponse listsPage(const FakeRequest &request, const std::vector<const DemoList *> &lists, const QString &base)
{
    bool ok = false;
    int perPage = param(request, "per_page").toInt(&ok);
    // A missing, unparsable or non-positive size falls back to 24, which also keeps the division
    // below from dividing by zero.
    if (!ok || perPage <= 0)
        perPage = 24;
    const int page = pageOf(request);
    Json out = Json::array();
    // The page number has to be at least 1 here, because the subtraction is converted to an
    // unsigned type.
    const size_t first = size_t(page - 1) * size_t(perPage);
    for (size_t i = first; i < lists.size() && i < first + size_t(perPage); ++i)
        out.push_back(listJson(*lists[i], base, signedIn(request)));
    // Rounds up: 31 lists at 24 a page give (31 + 23) / 24 = 2. No lists at all still count as one
    // page.
    const int totalPages = std::max<int>(1, int((lists.size() + size_t(perPage) - 1) / size_t(perPage)));
    return FakeResponse::json(Json{{"lists", std::move(out)}, {"total_pages", totalPages}});
}

} // namespace

void installListRoutes(testing::FakeService &service, const QString &base)
{
    // Each handler that needs the store holds a shared pointer to it, which keeps it alive after
    // this function returns. Installing the routes again starts from a fresh store.
    std::shared_ptr<ListStore> store = makeStore();

    service.route(pathOf("user-lists"), [store, base](const FakeRequest &r) {
        if (!signedIn(r))
            return refusal(signInFirstText);
        Json out = Json::array();
        for (const DemoList &l : store->lists)
            if (l.ownerId == demoId())
                out.push_back(listJson(l, base, true));
        return FakeResponse::json(Json{{"lists", std::move(out)}});
    });
    service.route(pathOf("all-public-lists"), [store, base](const FakeRequest &r) {
        std::vector<const DemoList *> all;
        for (const DemoList &l : store->lists)
            all.push_back(&l);
        return listsPage(r, all, base);
    });
    service.route(pathOf("saved-public-lists"), [store, base](const FakeRequest &r) {
        if (!signedIn(r))
            return refusal(signInFirstText);
        std::vector<const DemoList *> saved;
        for (const DemoList &l : store->lists)
            if (l.savedByDemo)
                saved.push_back(&l);
        return listsPage(r, saved, base);
    });
    // Registers two routes that differ only in the flag, captured by value because the loop
    // variable is gone when a request arrives.
    for (const bool save : {true, false}) {
        service.route(pathOf(save ? "save-public-list" : "unsave-public-list"), [store, save](const FakeRequest &r) {
            if (!signedIn(r))
                return refusal(signInFirstText);
            DemoList *l = store->find(param(r, "list_id").toLongLong());
            if (!l)
                return refusal(QStringLiteral("لیست پیدا نشد"));
            if (l->ownerId == demoId())
                return refusal(QStringLiteral("لیست خودتان را نمی‌توانید ذخیره کنید"));
            // Sets the flag instead of flipping it, so repeating a request changes nothing and
            // returns the same count.
            l->savedByDemo = save;
            return done(save ? QStringLiteral("لیست ذخیره شد")
                             : QStringLiteral("لیست از ذخیره‌ها حذف شد"),
                        Json{{"save_count", l->otherSaves + (save ? 1 : 0)}});
        });
    }
    service.route(pathOf("create-user-list"), [store](const FakeRequest &r) {
        if (!signedIn(r))
            return refusal(signInFirstText);
        // Trimmed before it is measured, so a title of blanks is refused as too short.
        const QString title = param(r, "title").trimmed();
        if (title.size() < 2)
            return refusal(QStringLiteral("عنوان لیست کوتاه است"));
        const auto own = std::count_if(store->lists.begin(), store->lists.end(),
                                       [](const DemoList &l) { return l.ownerId == demoId(); });
        if (own >= maxOwnLists)
            return refusal(QStringLiteral("حداکثر ۲۰ لیست می‌توانید بسازید"));
        DemoList l;
        l.id = store->nextId++;
        l.title = title;
        l.description = param(r, "description").trimmed();
        l.ownerId = demoId();
        store->lists.push_back(std::move(l));
        return done(QStringLiteral("لیست ساخته شد"));
    });
    service.route(pathOf("update-list-info"), [store](const FakeRequest &r) {
        if (!signedIn(r))
            return refusal(signInFirstText);
        DemoList *l = store->find(param(r, "list_id").toLongLong());
        // Someone else's list gets the same answer as one that does not exist.
        if (!l || l->ownerId != demoId())
            return refusal(QStringLiteral("لیست پیدا نشد"));
        const QString title = param(r, "title").trimmed();
        if (title.size() < 2)
            return refusal(QStringLiteral("عنوان لیست کوتاه است"));
        l->title = title;
        // Replaced along with the title, so an empty description clears the old one.
        l->description = param(r, "description").trimmed();
        return done(QStringLiteral("لیست ذخیره شد"));
    });
    service.route(pathOf("delete-user-list"), [store](const FakeRequest &r) {
        if (!signedIn(r))
            return refusal(signInFirstText);
        const qint64 id = param(r, "list_id").toLongLong();
        DemoList *l = store->find(id);
        if (!l || l->ownerId != demoId())
            return refusal(QStringLiteral("لیست پیدا نشد"));
        // Compares with the copied id, because l points into the vector whose elements move during
        // the erase.
        std::erase_if(store->lists, [id](const DemoList &x) { return x.id == id; });
        return done(QStringLiteral("لیست حذف شد"));
    });
    // Open to signed-out visitors and to lists of any owner; sign-in only affects is_saved.
    service.route(pathOf("public-list-posts"), [store, base](const FakeRequest &r) {
        const DemoList *l = store->find(param(r, "list_id").toLongLong());
        if (!l)
            return refusal(QStringLiteral("این لیست وجود ندارد"));
        Json posts = Json::array();
        for (qint64 id : l->posts)
            if (const Title *t = findTitle(id))
                posts.push_back(postJson(*t, base));
        Json out = listJson(*l, base, signedIn(r));
        // Starts from the shared list fields and drops the two this answer leaves out. The count
        // stays the number of stored ids, which can exceed the posts sent if an id has no title.
        out.erase("thumbnails");
        out.erase("id");
        out["error"] = false;
        out["owner_id"] = l->ownerId;
        out["posts"] = std::move(posts);
        return FakeResponse::json(out);
    });
    for (const bool add : {true, false}) {
        service.route(pathOf(add ? "add-post-to-list" : "remove-post-from-list"), [store, add](const FakeRequest &r) {
            if (!signedIn(r))
                return refusal(signInFirstText);
            DemoList *l = store->find(param(r, "list_id").toLongLong());
            if (!l || l->ownerId != demoId())
                return refusal(QStringLiteral("لیست پیدا نشد"));
            const qint64 post = param(r, "post_id").toLongLong();
            const bool there = std::find(l->posts.begin(), l->posts.end(), post) != l->posts.end();
            // Adding needs a known title that is not yet in the list, which keeps each id there
            // once. Removing asks only that the id is there, so an entry whose title is unknown
            // can still be taken out.
            if (add) {
                if (!findTitle(post))
                    return refusal(QStringLiteral("عنوان پیدا نشد"));
                if (there)
                    return refusal(QStringLiteral("این عنوان در لیست هست"));
                l->posts.push_back(post);
                return done(QStringLiteral("به لیست اضافه شد"));
            }
            if (!there)
                return refusal(QStringLiteral("این عنوان در لیست نیست"));
            std::erase(l->posts, post);
            return done(QStringLiteral("از لیست حذف شد"));
        });
    }
    service.route(pathOf("search-posts-for-list"), [base](const FakeRequest &r) {
        const QString q = param(r, "query").trimmed();
        Json posts = Json::array();
        // A query under two characters gets an empty result, not an error.
        if (q.size() >= 2) {
            for (const Title &t : titles()) {
                if (t.title.contains(q, Qt::CaseInsensitive) || t.latinName.contains(q, Qt::CaseInsensitive))
                    posts.push_back(postJson(t, base));
                // Checked after each title, so the search ends as soon as the twelfth match is in.
                if (posts.size() >= 12)
                    break;
            }
        }
        return FakeResponse::json(Json{{"posts", std::move(posts)}});
    });
    service.route(pathOf("related-lists"), [store, base](const FakeRequest &r) {
        const qint64 post = param(r, "post_id").toLongLong();
        Json out = Json::array();
        for (const DemoList &l : store->lists)
            if (std::find(l.posts.begin(), l.posts.end(), post) != l.posts.end())
                out.push_back(listJson(l, base, signedIn(r)));
        return FakeResponse::json(Json{{"lists", std::move(out)}});
    });
}

} // namespace velmora::demo
