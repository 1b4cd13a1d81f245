#include "routekit.h"

#include <memory>

namespace velmora::demo {

using testing::FakeRequest;
using testing::FakeResponse;

namespace {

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
        Json{{"ID", 2}, {"type", "movie"}, {"title", "Night Harbour"}, {"release", ""},
             {"created_at", "1403/10/18"}, {"status", "pending"}},
        Json{{"ID", 1}, {"type", "movie"}, {"title", "Paper Moons"}, {"release", "1998"},
             {"created_at", "1403/09/30"}, {"status", "declined"}, {"message", "نسخه مناسبی پیدا نشد."}},
    });
    qint64 nextId = 4;
};

} // namespace

void installSupportRoutes(testing::FakeService &service, const QString &base)
{
    (void)base;

    // Content requests.
    auto requests = std::make_shared<RequestStore>();
    demoUser()["requests_count"] = requests->items.size();
    service.route(pathOf("user-requests"), [requests](const FakeRequest &request) {
        if (!signedIn(request))
            return FakeResponse::json(Json{{"error", true}, {"message", "ابتدا وارد شوید"}}, 401);
        return FakeResponse::json(Json{{"items", requests->items}, {"count", requests->items.size()}});
    });
    service.route(pathOf("user-send-request"), [requests](const FakeRequest &request) {
        if (!signedIn(request))
            return FakeResponse::json(Json{{"success", false}, {"msg", "ابتدا وارد شوید"}}, 401);
        const QString title = param(request, "title").trimmed();
        const QString type = param(request, "type");
        if (title.isEmpty() || (type != u"movie" && type != u"serie"))
            return FakeResponse::json(Json{{"success", false}, {"msg", "نام و نوع عنوان را وارد کنید"}});
        requests->items.insert(requests->items.begin(),
                               Json{{"ID", requests->nextId++},
                                    {"type", s(type)},
                                    {"title", s(title)},
                                    {"release", s(param(request, "release").trimmed())},
                                    {"created_at", "1403/12/01"},
                                    {"status", "pending"}});
        demoUser()["requests_count"] = requests->items.size();
        return FakeResponse::json(Json{{"success", true}, {"msg", "درخواست شما ثبت شد"}});
    });
}

} // namespace velmora::demo
