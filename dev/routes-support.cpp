#include "routekit.h"

namespace velmora::demo {

namespace {

// --- Notifications page: the demo user's inbox, kept while the service runs.

Json &demoInbox()
{
    static Json inbox = Json::array({
        {{"id", 11},
         {"title", "قسمت جدید منتشر شد"},
         {"content", "<p>قسمت تازه ای از <b>سریال نمونه</b> منتشر شد و از همین حالا قابل تماشاست.</p>"},
         {"created_at", "1403/02/18 - 21:40"},
         {"is_read", false}},
        {{"id", 12},
         {"title", "اشتراک شما رو به پایان است"},
         {"content",
          "اشتراک ویژه شما تا یک هفته دیگر تمام می شود. برای اینکه تماشای فیلم ها و سریال ها بدون "
          "وقفه ادامه پیدا کند، می توانید از صفحه اشتراک ویژه آن را تمدید کنید. تمدید پیش از پایان "
          "اشتراک، روزهای باقی مانده را از بین نمی برد و به اشتراک تازه اضافه می کند. اگر پرداخت "
          "انجام شد ولی اشتراک فعال نشد، از بخش تیکت ها با پشتیبانی در تماس باشید تا پیگیری شود. "
          "فهرست همه پرداخت های شما در داشبورد هم دیده می شود."},
         {"created_at", "1403/02/15 - 10:05"},
         {"is_read", "0"}},
        {{"id", 13},
         {"title", "پاسخ تیکت"},
         {"content", "به تیکت شما با عنوان «مشکل پخش زیرنویس» پاسخ داده شد."},
         {"created_at", "1403/02/11 - 17:22"},
         {"is_read", true}},
        {{"id", 14},
         {"title", "خوش آمدید"},
         {"content", "<p>به <b>ولمورا</b> خوش آمدید. از منوی کناری فیلم ها، سریال ها و لیست های عمومی را ببینید.</p>"},
         {"created_at", "1403/01/02 - 09:00"},
         {"is_read", true}},
    });
    return inbox;
}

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
        const bool all = body.is_object() && body.value("all", false) == true;
        const Json id = body.is_object() && body.contains("id") ? body["id"] : Json();
        for (Json &n : demoInbox())
            if (all || (!id.is_null() && n["id"] == id))
                n["is_read"] = true;
        return testing::FakeResponse::json(Json{{"error", false}});
    });
}

} // namespace

void installSupportRoutes(testing::FakeService &service, const QString &base)
{
    (void)base;
    // Notifications page.
    installNotificationRoutes(service);
}

} // namespace velmora::demo
