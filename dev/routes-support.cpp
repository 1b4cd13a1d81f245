/*
 * Answers the notification, content request and ticket routes of the demo service from lists held
 * in memory. The inbox and the tickets are process-wide statics, while the requests belong to one
 * installSupportRoutes call and live as long as its handlers do. Each handler checks signedIn
 * before it touches a list. setLongAccountLists sets how many made-up rows the request and ticket
 * lists append to their answers; those rows are computed per request and not stored.
 */
#include "routekit.h"

#include <QDateTime>

#include <algorithm>
#include <memory>

namespace velmora::demo {

using testing::FakeRequest;
using testing::FakeResponse;

namespace {

// --- Notifications page: the demo user's inbox, kept while the service runs.

Json &demoInbox()
{
    // Shared by the whole process, so read marks outlast a single service. is_read is a boolean in
    // some entries and the string "0" in another, so read it through isRead.
    static Json inbox = Json::array({
        {{"id", 11},
         {"title", "قسمت جدید منتشر شد"},
         {"content",
          "<p>قسمت تازه‌ای از <b>سریال نمونه</b> منتشر شد و از همین حالا قابل تماشاست.</p>"},
         {"created_at", "1403/02/18 - 21:40"},
         {"is_read", false}},
        {{"id", 12},
         {"title", "اشتراک شما رو به پایان است"},
         {"content",
          "اشتراک ویژه شما تا یک هفته دیگر تمام می‌شود. برای اینکه تماشای فیلم‌ها و سریال‌ها بدون "
          "وقفه ادامه پیدا کند، می‌توانید از صفحه اشتراک ویژه آن را تمدید کنید. تمدید پیش از پایان "
          "اشتراک، روزهای باقی‌مانده را از بین نمی‌برد و به اشتراک تازه اضافه می‌کند. اگر پرداخت "
          "انجام شد ولی اشتراک فعال نشد، از بخش تیکت‌ها با پشتیبانی در تماس باشید تا پیگیری شود. "
          "فهرست همه پرداخت‌های شما در داشبورد هم دیده می‌شود."},
         {"created_at", "1403/02/15 - 10:05"},
         {"is_read", "0"}},
        {{"id", 13},
         {"title", "پاسخ تیکت"},
         {"content", "به تیکت شما با عنوان «مشکل پخش زیرنویس» پاسخ داده شد."},
         {"created_at", "1403/02/11 - 17:22"},
         {"is_read", true}},
        {{"id", 14},
         {"title", "خوش آمدید"},
         {"content",
          "<p>به <b>ولمورا</b> خوش آمدید. از منوی کناری فیلم‌ها، سریال‌ها و لیست‌های عمومی را ببینید.</p>"},
         {"created_at", "1403/01/02 - 09:00"},
         {"is_read", true}},
    });
    return inbox;
}

// Takes a boolean, a string or a number; null and other types count as unread. The key must be
// present, because operator[] on a const Json object cannot add it. In the inbox as seeded, entry
// 11 (false) and entry 12 ("0") are unread.
bool isRead(const Json &n)
{
    const Json &r = n["is_read"];
    if (r.is_boolean())
        return r.get<bool>();
    if (r.is_string())
        return r != "0" && r != "" && r != "false";
    return r.is_number() && r != 0;
}

void installNotificationRoutes(testing::FakeService &service)
{
    service.route(pathOf("user-notifications"), [](const testing::FakeRequest &request) {
        if (!signedIn(request))
            return testing::FakeResponse::json(Json{{"error", true}, {"message", "ابتدا وارد شوید"}}, 401);
        int unread = 0;
        for (const Json &n : demoInbox())
            unread += isRead(n) ? 0 : 1;
        return testing::FakeResponse::json(Json{{"items", demoInbox()}, {"unread_count", unread}});
    });
    service.route(pathOf("read-notifications"), [](const testing::FakeRequest &request) {
        if (!signedIn(request))
            return testing::FakeResponse::json(Json{{"error", true}, {"message", "ابتدا وارد شوید"}}, 401);
        const Json body = request.json();
        // value() throws on anything but an object, hence the is_object test first.
        const bool all = body.is_object() && body.value("all", false) == true;
        // Null stands for no id and matches no entry. The comparison below goes by JSON type too,
        // so the number 11 matches and the text "11" does not.
        const Json id = body.is_object() && body.contains("id") ? body["id"] : Json();
        // Marking writes a real boolean over whatever form is_read had. An id that matches nothing
        // still gets error false.
        for (Json &n : demoInbox())
            if (all || (!id.is_null() && n["id"] == id))
                n["is_read"] = true;
        return testing::FakeResponse::json(Json{{"error", false}});
    });
}

// Content requests of the demo account, newest first, kept while the service runs.
struct RequestStore
{
    Json items = Json::array({
        Json{{"ID", 3},
             {"type", "serie"},
             {"title", "The Long Road"},
             {"release", "2021"},
             {"created_at", "1403/11/02"},
             {"status", "confirmed"},
             {"message", "سریال اضافه شد؛ فصل دوم هم به زودی."}},
        Json{{"ID", 2},
             {"type", "movie"},
             {"title", "Night Harbour"},
             {"release", ""},
             {"created_at", "1403/10/18"},
             {"status", "pending"}},
        Json{{"ID", 1},
             {"type", "movie"},
             {"title", "Paper Moons"},
             {"release", "1998"},
             {"created_at", "1403/09/30"},
             {"status", "declined"},
             {"message", "نسخه مناسبی پیدا نشد."}},
    });
    qint64 nextId = 4;
};

// The demo user's tickets, kept while the service runs; the support's
// messages carry user id 1.
struct Tickets
{
    Json list = Json::array();
    int nextId = 103;

    Tickets()
    {
        // Pushed newest first, the order that user-send-ticket keeps by inserting at the front.
        // nextId must stay above the IDs used here.
        list.push_back(ticket(102, "مشکل در پخش قسمت سوم", "answered", "1403/02/11",
                              {{42, "قسمت سوم فصل دوم پخش نمی‌شود و خطا می‌دهد."},
                               {1, "سلام، لینک قسمت اصلاح شد. لطفا دوباره امتحان کنید."}}));
        list.push_back(ticket(101, "تمدید اشتراک", "closed", "1403/01/20",
                              {{42, "اشتراک من تمدید شد اما هنوز فعال نیست."},
                               {1, "اشتراک شما فعال شد. از صبر شما سپاسگزاریم."},
                               {42, "ممنون، درست شد."}}));
    }

    // Gives each message the date of the ticket. ID is a number, which find relies on, while the
    // user ids are text.
    static Json ticket(int id, const std::string &title, const std::string &status, const std::string &date,
                       const std::vector<std::pair<int, std::string>> &messages)
    {
        Json list = Json::array();
        for (const auto &[user, content] : messages)
            list.push_back(Json{{"user_id", std::to_string(user)}, {"content", content}, {"created_at", date}});
        return Json{{"ID", id},           {"title", title},  {"status", status},
                    {"created_at", date}, {"user_id", "42"}, {"messages", std::move(list)}};
    }

    // Compares the ID as decimal text, so "0102" does not find ticket 102. The pointer leads into
    // list and must not be used after a ticket is inserted or removed; null means no match.
    Json *find(const QString &id)
    {
        for (Json &t : list)
            if (QString::number(t["ID"].get<int>()) == id)
                return &t;
        return nullptr;
    }
};

Tickets &tickets()
{
    static Tickets all;
    return all;
}

// The pairs of a form-encoded text ("+" a space, "%XX" a byte).
QList<QPair<QString, QString>> formPairs(const QString &text)
{
    // The plus signs are replaced before the percent decoding, so that an encoded plus survives:
    // "a+b%2Bc" becomes "a b+c".
    auto decode = [](QString part) {
        return QString::fromUtf8(QByteArray::fromPercentEncoding(part.replace(u'+', u' ').toUtf8()));
    };
    QList<QPair<QString, QString>> out;
    // Split before decoding, so an encoded "&" or "=" stays part of its value. Empty parts are
    // skipped.
    for (const QString &pair : text.split(u'&', Qt::SkipEmptyParts)) {
        // The first "=" separates, so "a=b=c" gives "a" and "b=c". Without one, eq is -1 and
        // left(-1) returns the whole text as the key, with a null value.
        const qsizetype eq = pair.indexOf(u'=');
        out.append({decode(pair.left(eq)), eq < 0 ? QString() : decode(pair.mid(eq + 1))});
    }
    return out;
}

int &longListCount()
{
    static int count = 0;
    return count;
}

const char *const longStatuses[] = {"pending", "answered", "closed", "progress"};

// The made-up tickets and requests of a long list, older than the demo's own.
Json longTicket(int i)
{
    const std::string n = std::to_string(i + 1);
    // The row follows from i alone, so repeated requests agree. For i = 13 that is ID 4987, status
    // "answered" (13 % 4 = 1) and date 1402/2/14, with no zero padding.
    return Json{
        {"ID", 5000 - i},
        {"title",
         i % 3 == 0 ? "درخواست بازگشت وجه اشتراک شماره " + n + " که دو بار پرداخت شد" : "مشکل در پخش قسمت " + n},
        {"status", longStatuses[i % 4]},
        {"created_at", "1402/" + std::to_string(1 + i % 12) + "/" + std::to_string(1 + i % 28)}};
}

Json longRequest(int i)
{
    const std::string n = std::to_string(i + 1);
    // For i = 4 this is a movie from 1994 with ID 4996, pending since 4 % 3 = 1. Where i divides
    // by 3, the release is empty.
    Json r{{"ID", 5000 - i},
           {"type", i % 2 ? "serie" : "movie"},
           {"title", "Request Title " + n},
           {"release", i % 3 ? std::to_string(1990 + i % 30) : ""},
           {"created_at", "1402/" + std::to_string(1 + i % 12) + "/" + std::to_string(1 + i % 28)},
           {"status",
            i % 3 == 0       ? "confirmed"
                : i % 3 == 1 ? "pending"
                             : "declined"}};
    // Pending rows get no message key at all, as in the seeded requests.
    if (i % 3 != 1)
        r["message"] = i % 2 ? "نسخه مناسبی پیدا نشد." : "عنوان اضافه شد و از صفحه خودش قابل تماشاست.";
    return r;
}

std::string nowStamp()
{
    return s(QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm")));
}

} // namespace

// Takes effect on the next request, since the handlers read the number each time. A negative count
// becomes 0.
void setLongAccountLists(int count)
{
    longListCount() = std::max(0, count);
}

void installSupportRoutes(testing::FakeService &service, const QString &base)
{
    (void)base;
    // Notifications page.
    installNotificationRoutes(service);

    // Content requests.
    auto requests = std::make_shared<RequestStore>();
    // Holds the store weakly, so this callback does not keep the list alive once the handlers that
    // own it are gone; the count is then 0. The made-up long rows are not counted.
    accountCounts().requests = [store = std::weak_ptr<RequestStore>(requests)] {
        const auto held = store.lock();
        return held ? qint64(held->items.size()) : 0;
    };
    accountCounts().tickets = [] { return qint64(tickets().list.size()); };
    service.route(pathOf("user-requests"), [requests](const FakeRequest &request) {
        if (!signedIn(request))
            return FakeResponse::json(Json{{"error", true}, {"message", "ابتدا وارد شوید"}}, 401);
        // A copy, so the made-up rows appended below do not pile up in the store.
        Json items = requests->items;
        for (int i = 0; i < longListCount(); ++i)
            items.push_back(longRequest(i));
        // Taken before the move in the next line, which leaves items without its rows.
        const auto count = items.size();
        return FakeResponse::json(Json{{"items", std::move(items)}, {"count", count}});
    });
    service.route(pathOf("user-send-request"), [requests](const FakeRequest &request) {
        if (!signedIn(request))
            return FakeResponse::json(Json{{"success", false}, {"msg", "ابتدا وارد شوید"}}, 401);
        const QString title = param(request, "title").trimmed();
        const QString type = param(request, "type");
        if (title.isEmpty() || (type != u"movie" && type != u"serie"))
            return FakeResponse::json(Json{{"success", false}, {"msg", "نام و نوع عنوان را وارد کنید"}});
        // The front is the newest place. The first request sent gets ID 4 and starts as pending.
        requests->items.insert(requests->items.begin(),
                               Json{{"ID", requests->nextId++},
                                    {"type", s(type)},
                                    {"title", s(title)},
                                    {"release", s(param(request, "release").trimmed())},
                                    {"created_at", "1403/12/01"},
                                    {"status", "pending"}});
        return FakeResponse::json(Json{{"success", true}, {"msg", "درخواست شما ثبت شد"}});
    });

    // Tickets: the list, one ticket, a new ticket (its fields as one query
    // string in "data_form") and a reply.
    service.route(pathOf("user-tickets"), [](const FakeRequest &request) {
        if (!signedIn(request))
            return signInFirst();
        Json items = Json::array();
        for (const Json &t : tickets().list)
            items.push_back(
                Json{{"ID", t["ID"]}, {"title", t["title"]}, {"status", t["status"]}, {"created_at", t["created_at"]}});
        for (int i = 0; i < longListCount(); ++i)
            items.push_back(longTicket(i));
        return FakeResponse::json(Json{{"items", std::move(items)}});
    });
    service.route(pathOf("user-ticket"), [](const FakeRequest &request) {
        if (!signedIn(request))
            return signInFirst();
        const Json *t = tickets().find(param(request, "id"));
        // An unknown id gets an empty ticket object, not an error.
        if (!t)
            return FakeResponse::json(Json{{"ticket", Json::object()}});
        return FakeResponse::json(
            Json{{"ticket",
                  {{"info", {{"title", (*t)["title"]}, {"status", (*t)["status"]}, {"user_id", (*t)["user_id"]}}},
                   {"messages", (*t)["messages"]}}}});
    });
    service.route(pathOf("user-send-ticket"), [](const FakeRequest &request) {
        if (!signedIn(request))
            return signInFirst();
        QString title, department, content;
        // Other keys are ignored, and a repeated key keeps its last value.
        for (const auto &[key, value] : formPairs(param(request, "data_form"))) {
            if (key == u"title")
                title = value;
            else if (key == u"department")
                department = value;
            else if (key == u"content")
                content = value;
        }
        // Lengths are measured after trimming, but the title and content are stored as sent.
        if (title.trimmed().size() < 3 || content.trimmed().size() < 3 || (department != u"1" && department != u"2"))
            return FakeResponse::json(Json{{"success", false}, {"msg", "عنوان و متن پیام را کامل بنویسید"}});
        Tickets &all = tickets();
        // The first new ticket gets 103. The answer carries it as ticket.info.ID.
        const int id = all.nextId++;
        Json ticket = Tickets::ticket(id, s(title), "pending", nowStamp(), {{42, s(content)}});
        all.list.insert(all.list.begin(), ticket);
        return FakeResponse::json(
            Json{{"success", true}, {"msg", "تیکت ثبت شد"}, {"ticket", {{"info", {{"ID", id}}}}}});
    });
    service.route(pathOf("user-ticket-replay"), [](const FakeRequest &request) {
        if (!signedIn(request))
            return signInFirst();
        // Points into the shared list, so the changes below are made in place. The tests go from
        // unknown to closed to empty, so an empty reply to a closed ticket reports it as closed. A
        // stored reply sets the status back to "pending", even from "answered".
        Json *t = tickets().find(param(request, "id"));
        const QString content = param(request, "content").trimmed();
        if (!t)
            return FakeResponse::json(Json{{"status", "error"}, {"msg", "تیکت پیدا نشد"}});
        if ((*t)["status"] == "closed")
            return FakeResponse::json(Json{{"status", "error"}, {"msg", "این تیکت بسته شده است"}});
        if (content.isEmpty())
            return FakeResponse::json(Json{{"status", "error"}, {"msg", "متن پاسخ خالی است"}});
        (*t)["messages"].push_back(Json{{"user_id", "42"}, {"content", s(content)}, {"created_at", nowStamp()}});
        (*t)["status"] = "pending";
        return FakeResponse::json(Json{{"status", "ok"}, {"msg", "پاسخ ثبت شد"}});
    });
}

} // namespace velmora::demo
