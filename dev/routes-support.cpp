#include "routekit.h"

#include <QDateTime>

namespace velmora::demo {

using testing::FakeRequest;
using testing::FakeResponse;

namespace {

FakeResponse signInFirst()
{
    return FakeResponse::json(Json{{"code", "rest_forbidden"}, {"message", "ابتدا وارد حساب کاربری شوید"}}, 401);
}

// The demo user's tickets, kept while the service runs; the support's
// messages carry user id 1.
struct Tickets
{
    Json list = Json::array();
    int nextId = 103;

    Tickets()
    {
        list.push_back(ticket(102, "مشکل در پخش قسمت سوم", "answered", "1403/02/11",
                              {{42, "قسمت سوم فصل دوم پخش نمی شود و خطا می دهد."},
                               {1, "سلام، لینک قسمت اصلاح شد. لطفا دوباره امتحان کنید."}}));
        list.push_back(ticket(101, "تمدید اشتراک", "closed", "1403/01/20",
                              {{42, "اشتراک من تمدید شد اما هنوز فعال نیست."},
                               {1, "اشتراک شما فعال شد. از صبر شما سپاسگزاریم."},
                               {42, "ممنون، درست شد."}}));
    }

    static Json ticket(int id, const std::string &title, const std::string &status, const std::string &date,
                       const std::vector<std::pair<int, std::string>> &messages)
    {
        Json list = Json::array();
        for (const auto &[user, content] : messages)
            list.push_back(Json{{"user_id", std::to_string(user)}, {"content", content}, {"created_at", date}});
        return Json{{"ID", id},           {"title", title},  {"status", status},
                    {"created_at", date}, {"user_id", "42"}, {"messages", std::move(list)}};
    }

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
    auto decode = [](QString part) {
        return QString::fromUtf8(QByteArray::fromPercentEncoding(part.replace(u'+', u' ').toUtf8()));
    };
    QList<QPair<QString, QString>> out;
    for (const QString &pair : text.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(u'=');
        out.append({decode(pair.left(eq)), eq < 0 ? QString() : decode(pair.mid(eq + 1))});
    }
    return out;
}

std::string now()
{
    return s(QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm")));
}

} // namespace

void installSupportRoutes(testing::FakeService &service, const QString &base)
{
    (void)base;
    // Tickets: the list, one ticket, a new ticket (its fields as one query
    // string in "data_form") and a reply.
    service.route(pathOf("user-tickets"), [](const FakeRequest &request) {
        if (!signedIn(request))
            return signInFirst();
        Json items = Json::array();
        for (const Json &t : tickets().list)
            items.push_back(
                Json{{"ID", t["ID"]}, {"title", t["title"]}, {"status", t["status"]}, {"created_at", t["created_at"]}});
        return FakeResponse::json(Json{{"items", std::move(items)}});
    });
    service.route(pathOf("user-ticket"), [](const FakeRequest &request) {
        if (!signedIn(request))
            return signInFirst();
        const Json *t = tickets().find(param(request, "id"));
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
        for (const auto &[key, value] : formPairs(param(request, "data_form"))) {
            if (key == u"title")
                title = value;
            else if (key == u"department")
                department = value;
            else if (key == u"content")
                content = value;
        }
        if (title.trimmed().size() < 3 || content.trimmed().size() < 3 || (department != u"1" && department != u"2"))
            return FakeResponse::json(Json{{"success", false}, {"msg", "عنوان و متن پیام را کامل بنویسید"}});
        Tickets &all = tickets();
        const int id = all.nextId++;
        Json ticket = Tickets::ticket(id, s(title), "pending", now(), {{42, s(content)}});
        all.list.insert(all.list.begin(), ticket);
        return FakeResponse::json(
            Json{{"success", true}, {"msg", "تیکت ثبت شد"}, {"ticket", {{"info", {{"ID", id}}}}}});
    });
    service.route(pathOf("user-ticket-replay"), [](const FakeRequest &request) {
        if (!signedIn(request))
            return signInFirst();
        Json *t = tickets().find(param(request, "id"));
        const QString content = param(request, "content").trimmed();
        if (!t)
            return FakeResponse::json(Json{{"status", "error"}, {"msg", "تیکت پیدا نشد"}});
        if ((*t)["status"] == "closed")
            return FakeResponse::json(Json{{"status", "error"}, {"msg", "این تیکت بسته شده است"}});
        if (content.isEmpty())
            return FakeResponse::json(Json{{"status", "error"}, {"msg", "متن پاسخ خالی است"}});
        (*t)["messages"].push_back(Json{{"user_id", "42"}, {"content", s(content)}, {"created_at", now()}});
        (*t)["status"] = "pending";
        return FakeResponse::json(Json{{"status", "ok"}, {"msg", "پاسخ ثبت شد"}});
    });
}

} // namespace velmora::demo
