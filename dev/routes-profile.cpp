/*
 * Handles profile edits and account deletion, testing sign-in first and the password fields next.
 * In an edit all checks come before the first write, so a refused request leaves the account as it
 * was. The details live in the Json behind demoUser(), which the list routes also read, so a new
 * display name appears as the owner of the demo's lists.
 */
#include "routekit.h"

namespace velmora::demo {

using testing::FakeRequest;
using testing::FakeResponse;

// The demo account's own details: edits change demoUser() for as long as the
// service runs; a deletion is answered but the account stays, so the demo
// can be signed in again.
void installProfileRoutes(testing::FakeService &service, const QString &base)
{
    (void)base;
    service.route(pathOf("edit-profile"), [](const FakeRequest &request) {
        if (!signedIn(request))
            return FakeResponse::json(Json{{"error", true}, {"message", "ابتدا وارد شوید"}}, 401);
        const QString password = param(request, "password");
        // Two empty fields match and skip the length test, so details can be edited without
        // entering a password.
        if (password != param(request, "Rpassword"))
            return FakeResponse::json(Json{{"error", true}, {"message", "رمز عبور و تکرار آن یکسان نیستند"}});
        if (!password.isEmpty() && password.size() < 4)
            return FakeResponse::json(
                Json{{"error", true}, {"message", "رمز عبور باید دست‌کم ۴ حرف باشد"}});
        // Must be a reference, since edits to a copy would be lost.
        Json &user = demoUser();
        const QString name = param(request, "displayname").trimmed();
        // A blank display name keeps the old one, whereas the fields below are overwritten even
        // when blank.
        if (!name.isEmpty())
            user["display_name"] = s(name);
        user["first_name"] = s(param(request, "firstname").trimmed());
        user["last_name"] = s(param(request, "lastname").trimmed());
        user["phone"] = s(param(request, "phone").trimmed());
        return FakeResponse::json(Json{{"error", false}, {"message", "اطلاعات حساب ذخیره شد"}});
    });
    service.route(pathOf("delete-account"), [](const FakeRequest &request) {
        if (!signedIn(request))
            return FakeResponse::json(Json{{"error", true}, {"message", "ابتدا وارد شوید"}}, 401);
        if (param(request, "password") != u"demo")
            return FakeResponse::json(Json{{"error", true}, {"message", "رمز عبور اشتباه است"}});
        return FakeResponse::json(Json{{"error", false}, {"message", "حساب کاربری حذف شد"}});
    });
}

} // namespace velmora::demo
