/*
 * Registers the sign-in, plan and payment handlers, which share one in-memory account state
 * through a shared pointer, so passwords, codes and purchases last no longer than the handlers. A
 * sent code is stored by phone and purpose and used up by the matching verify route. A purchase is
 * recorded as pending, its payment page marks it paid, and the subscription is then written into
 * the account object that the other route groups read. Each successful sign-in hands out the same
 * fixed token, which is what the signed-in check compares.
 */
#include "routekit.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <cstdio>
#include <map>
#include <memory>

// The account routes of the demo service: sign-in by password, SMS code and
// quick-login code, registration and the password reset; the subscription
// plans, a discount code and a payment page on this machine that makes the
// demo account a subscriber. SMS codes and the quick-login code are printed
// to the service's output instead of being sent; passwords and tokens are
// never printed.
namespace velmora::demo {

using testing::FakeRequest;
using testing::FakeResponse;
using testing::FakeService;

namespace {

// A code sent at second 1000 is accepted up to and including second 1120.
constexpr qint64 codeLifetimeSeconds = 120;
// The demo discount code and what it takes off.
const QString discountCode = QStringLiteral("DEMO20");
constexpr int discountPercent = 20;

// An entry stays in the map after use or expiry, which lets the login route tell a stale code from
// a mistyped one.
struct SentCode
{
    QString code;
    qint64 expires = 0; // seconds since the epoch
    bool used = false;
};

// Days and price are copied from the plan when the purchase is made; the payment page works from
// this record and does not look the plan up again.
struct Purchase
{
    int id = 0;
    int planDays = 0;
    qint64 price = 0;
    QString status; // "pending", "success", "failed"
};

struct AccountDemo
{
    QString password = QStringLiteral("demo");
    QString quickCode;
    // By phone and purpose ("login" or "reset").
    std::map<std::pair<QString, QString>, SentCode> codes;
    std::vector<Purchase> purchases;
    // Has to start at the first id for which a payment page is registered below. Free plans take a
    // number from it as well.
    int nextPurchase = 1001;
};

// The id is text because it is compared with a request parameter. A discountPrice equal to price
// means the plan has no reduction, and the amount charged starts from discountPrice in either
// case.
struct PlanDemo
{
    const char *id;
    const char *name;
    int days;
    qint64 price;
    qint64 discountPrice;
    bool special;
};

// The plan list is answered in this order.
const PlanDemo plans[] = {
    {"2", "یک ماهه", 30, 150000, 150000, false},
    {"3", "سه ماهه", 90, 450000, 390000, true},
    {"4", "یک ساله", 365, 1500000, 1200000, false},
    {"1", "آزمایشی", 7, 0, 0, false},
};

// Returns null for an unknown id, which callers must check. The pointer refers to the static table
// and stays valid.
const PlanDemo *findPlan(const QString &id)
{
    for (const PlanDemo &p : plans)
        if (id == QLatin1String(p.id))
            return &p;
    return nullptr;
}

qint64 nowSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

// Read from the shared account on each call, so a changed phone number applies to the next
// sign-in. Gives an empty string when the account has none.
QString demoPhone()
{
    return QString::fromStdString(demoUser().value("phone", std::string()));
}

void print(const QString &line)
{
    std::fprintf(stderr, "velmora-demo-service: %s\n", qPrintable(line));
    std::fflush(stderr);
}

// The common answer shape of the sign-in routes. Entries of extra are written last, so one named
// "error" or "message" would replace the standard value.
FakeResponse answer(bool error, const QString &message, Json extra = Json::object())
{
    Json out{{"error", error}, {"message", s(message)}};
    for (auto &[key, value] : extra.items())
        out[key] = value;
    return FakeResponse::json(out);
}

FakeResponse signedInAnswer()
{
    return answer(false, QStringLiteral("با موفقیت وارد شدید"), Json{{"token", s(demoToken)}});
}

// Four digits, printed instead of an SMS.
QString newCode(AccountDemo &demo, const QString &phone, const QString &purpose)
{
    // The upper bound is exclusive, so codes run from 1000 to 9999 and never start with a zero.
    const QString code = QString::number(QRandomGenerator::global()->bounded(1000, 10000));
    // Overwrites an earlier entry for the same phone and purpose, so only the newest code can be
    // redeemed.
    demo.codes[{phone, purpose}] = SentCode{code, nowSeconds() + codeLifetimeSeconds, false};
    print(QStringLiteral("SMS code for %1 (%2): %3").arg(phone, purpose, code));
    return code;
}

// Whether the code is the one sent to the phone for the purpose and still
// valid; a good code is used up.
bool takeCode(AccountDemo &demo, const QString &phone, const QString &purpose, const QString &code)
{
    // The purpose is part of the key, so a login code cannot reset the password. A wrong guess
    // changes nothing, and the right code still works until it expires.
    auto it = demo.codes.find({phone, purpose});
    if (it == demo.codes.end() || it->second.used || it->second.expires < nowSeconds() || it->second.code != code)
        return false;
    it->second.used = true;
    return true;
}

// Adds the plan's days to the demo account's subscription.
void subscribe(int days)
{
    Json &user = demoUser();
    user["vipUser"] = true;
    QDate from = QDate::currentDate();
    // Has to be read before "vipInfo" is replaced below. The sample account has "expire" but no
    // "end", so its first purchase counts from today.
    const Json &info = user.value("vipInfo", Json::object());
    // The demo keeps the end date as text; a later one than today is extended.
    const QDate until = QDate::fromString(QString::fromStdString(info.value("end", std::string())), Qt::ISODate);
    // With 30 days bought on 1 May and an end date of 20 May, the new end is 19 June; an end date
    // in the past is ignored and the days count from today.
    if (until.isValid() && until > from)
        from = until;
    const QDate end = from.addDays(days);
    // Replaces the whole object. "end" is the key read back by the next purchase, so it must stay
    // an ISO date.
    user["vipInfo"] =
        Json{{"expire", s(end.toString(Qt::ISODate))}, {"end", s(end.toString(Qt::ISODate))}, {"expire_percent", 100}};
}

// Builds a complete page and escapes each text put into it. Without a button the form is left out,
// which is how the plain message pages are made. Title and body go through a single arg() call, so
// a "%1" inside one of them is not substituted again.
QByteArray payPage(const QString &title, const QString &body, const QString &button = {}, const QString &action = {})
{
    QString html = QStringLiteral("<!doctype html><html dir=\"rtl\" lang=\"fa\"><head><meta charset=\"utf-8\">"
                                  "<title>%1</title><style>body{font-family:sans-serif;background:#111;color:#eee;"
                                  "display:flex;justify-content:center;padding-top:80px}main{background:#1c1c1c;"
                                  "padding:32px;border-radius:14px;max-width:420px}button{background:#fb3a3a;"
                                  "color:#fff;border:0;border-radius:8px;padding:10px 24px;font-size:15px}</style>"
                                  "</head><body><main><h2>%1</h2><p>%2</p>")
                       .arg(title.toHtmlEscaped(), body.toHtmlEscaped());
    if (!button.isEmpty())
        html += QStringLiteral("<form method=\"post\" action=\"%1\"><button type=\"submit\">%2</button></form>")
                    .arg(action.toHtmlEscaped(), button.toHtmlEscaped());
    html += QStringLiteral("</main></body></html>");
    return html.toUtf8();
}

} // namespace

void installAccountRoutes(FakeService &service, const QString &base)
{
    // Each handler that needs the state captures this pointer by value, which keeps it alive after
    // this function returns.
    auto demo = std::make_shared<AccountDemo>();
    // Leaves out I, O, 0 and 1, which are easily confused when typed by hand. The terminating zero
    // is part of sizeof, hence the minus 1 below: 32 characters, indices 0 to 31.
    static const char letters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    for (int i = 0; i < 6; ++i)
        demo->quickCode.append(
            QChar::fromLatin1(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]));
    print(QStringLiteral("quick-login code of the demo account: %1").arg(demo->quickCode));

    // User "demo" (or the demo e-mail address) and its password.
    service.route(pathOf("authentication"), [demo](const FakeRequest &request) {
        const QString name = param(request, "username");
        // The e-mail address comes from the shared account, so an edited one works here at once.
        const bool known = name == u"demo" || name == QString::fromStdString(demoUser().value("user_email", ""));
        if (known && param(request, "password") == demo->password)
            return FakeResponse::json(Json{{"token", s(demoToken)}, {"user_display_name", "کاربر نمایشی"}});
        // The same answer for an unknown name and a wrong password.
        return FakeResponse::json(
            Json{{"code", "incorrect_password"}, {"message", "نام کاربری یا رمز عبور اشتباه است"}}, 403);
    });
    service.route(pathOf("login-with-phone"), [demo](const FakeRequest &request) {
        // Uses the same password as the route above, so a reset changes both.
        if (param(request, "phone") == demoPhone() && param(request, "password") == demo->password)
            return signedInAnswer();
        return answer(true, QStringLiteral("شماره موبایل یا رمز عبور اشتباه است"));
    });
    service.route(pathOf("send-otp"), [demo](const FakeRequest &request) {
        const QString phone = param(request, "phone");
        const QString purpose = param(request, "purpose");
        if (purpose != u"login" && purpose != u"reset")
            return answer(true, QStringLiteral("درخواست نامعتبر است"));
        if (phone != demoPhone())
            return answer(true, QStringLiteral("این شماره در سامانه ثبت نشده است. شماره نمایشی: ") + demoPhone());
        const auto it = demo->codes.find({phone, purpose});
        // An unused code that is still valid blocks a new one. Asked again 50 seconds after
        // sending, the answer says 70 seconds remain. A used code does not block, so a new one can
        // be requested immediately.
        if (it != demo->codes.end() && !it->second.used && it->second.expires > nowSeconds())
            return answer(true, QStringLiteral("کد قبلی هنوز معتبر است"),
                          Json{{"remaining", it->second.expires - nowSeconds()}, {"used", false}});
        newCode(*demo, phone, purpose);
        return answer(false, QStringLiteral("کد ورود ارسال شد"));
    });
    service.route(pathOf("verify-otp-login"), [demo](const FakeRequest &request) {
        const QString phone = param(request, "phone");
        if (!takeCode(*demo, phone, QStringLiteral("login"), param(request, "code"))) {
            // A failed check gives no reason, so the entry is looked up again: missing, used or
            // expired sends the user back a step, while a mistyped code leaves them where they are
            // to try again.
            const auto it = demo->codes.find({phone, QStringLiteral("login")});
            // An expired or used code sends the user back for a new one.
            const bool stale = it == demo->codes.end() || it->second.used || it->second.expires < nowSeconds();
            return answer(true,
                          stale ? QStringLiteral("کد منقضی شده است؛ دوباره درخواست کنید")
                                : QStringLiteral("کد وارد شده اشتباه است"),
                          Json{{"resetStage", stale}});
        }
        return signedInAnswer();
    });
    service.route(pathOf("verify-otp-reset"), [demo](const FakeRequest &request) {
        const QString password = param(request, "password");
        // The password checks come before the code check because a successful code check uses the
        // code up; a typing error in the password must not cost the user the code.
        if (password.size() < 4)
            return answer(true, QStringLiteral("رمز عبور باید دست‌کم 4 حرف باشد"));
        if (password != param(request, "Rpassword"))
            return answer(true, QStringLiteral("تکرار رمز عبور یکسان نیست"));
        if (!takeCode(*demo, param(request, "phone"), QStringLiteral("reset"), param(request, "code")))
            return answer(true, QStringLiteral("کد وارد شده اشتباه است"), Json{{"resetStage", true}});
        // Kept in memory only; a restart brings the initial password back.
        demo->password = password;
        print(QStringLiteral("the demo account's password was changed"));
        return answer(false, QStringLiteral("رمز عبور تغییر کرد"), Json{{"token", s(demoToken)}});
    });
    service.route(pathOf("forget-password"), [](const FakeRequest &request) {
        const QString email = param(request, "email");
        if (email != QString::fromStdString(demoUser().value("user_email", "")))
            return answer(true, QStringLiteral("این ایمیل در سامانه ثبت نشده است"));
        // Nothing is sent and no state changes; the line in the output is the only effect.
        print(QStringLiteral("a password reset e-mail would go to %1").arg(email));
        return answer(false, QStringLiteral("ایمیل بازیابی ارسال شد"));
    });
    service.route(pathOf("app-quicklogin-redeem"), [demo](const FakeRequest &request) {
        // The code is made once at startup and not used up, so it can be redeemed repeatedly. Case
        // matters.
        if (param(request, "code") != demo->quickCode)
            return answer(true, QStringLiteral("کد نامعتبر یا منقضی شده است"));
        return signedInAnswer();
    });
    // The demo has one account: a registration is checked and accepted, and
    // the user then signs in with the demo account.
    service.route(pathOf("register-user"), [](const FakeRequest &request) {
        // The checks run in order and the first failure is answered. Nothing from the form is
        // stored.
        if (param(request, "username").trimmed().isEmpty() || param(request, "email").trimmed().isEmpty())
            return answer(true, QStringLiteral("نام کاربری و ایمیل را وارد کنید"));
        if (param(request, "password").size() < 4)
            return answer(true, QStringLiteral("رمز عبور باید دست‌کم 4 حرف باشد"));
        if (param(request, "password") != param(request, "Rpassword"))
            return answer(true, QStringLiteral("تکرار رمز عبور یکسان نیست"));
        if (param(request, "username") == u"demo")
            return answer(true, QStringLiteral("این نام کاربری قبلا ثبت شده است"));
        return answer(
            false,
            QStringLiteral(
                "ثبت‌نام انجام شد؛ در نسخه نمایشی با حساب demo وارد شوید"));
    });

    service.route(pathOf("level-data"), [demo](const FakeRequest &request) {
        Json list = Json::array();
        for (const PlanDemo &p : plans) {
            Json plan{{"ID", p.id}, {"name", p.name}, {"time", std::to_string(p.days)}, {"price", p.price}};
            // Sent only when it differs: plan "3" lists 450000 with 390000, while plan "2" has no
            // discount_price.
            if (p.discountPrice != p.price)
                plan["discount_price"] = p.discountPrice;
            if (p.special)
                plan["special"] = "1";
            list.push_back(std::move(plan));
        }
        Json items = Json::array();
        // Signed-out clients still get the plans, with an empty history. The reverse walk puts the
        // newest purchase first.
        if (signedIn(request)) {
            for (auto it = demo->purchases.rbegin(); it != demo->purchases.rend(); ++it)
                items.push_back(Json{{"ID", it->id}, {"price", it->price}, {"status", s(it->status)}});
        }
        return FakeResponse::json(Json{{"plans", std::move(list)}, {"history", Json{{"items", std::move(items)}}}});
    });
    service.route(pathOf("use-discount-code"), [](const FakeRequest &request) {
        const PlanDemo *plan = findPlan(param(request, "plan"));
        if (!plan)
            return FakeResponse::json(Json{{"success", false}, {"msg", "پلن پیدا نشد"}});
        if (param(request, "code").compare(discountCode, Qt::CaseInsensitive) != 0)
            return FakeResponse::json(Json{{"success", false}, {"msg", "کد تخفیف معتبر نیست"}});
        // A preview that stores nothing: plan "3" gives 390000 * 80 / 100 = 312000. Multiplying
        // first matters, since 80 / 100 is 0 in integers. Creating a purchase repeats this
        // formula, so the two must change together.
        const qint64 price = plan->discountPrice * (100 - discountPercent) / 100;
        return FakeResponse::json(Json{{"success", true},
                                       {"msg", s(QStringLiteral("%1 درصد تخفیف اعمال شد").arg(discountPercent))},
                                       {"new_price", Json{{"price", price}}}});
    });
    service.route(pathOf("create-purchase"), [demo, base](const FakeRequest &request) {
        if (!signedIn(request))
            return FakeResponse::json(Json{{"status", "error"}, {"message", "ابتدا وارد حساب کاربری شوید"}}, 401);
        const PlanDemo *plan = findPlan(param(request, "subscriptions_id"));
        if (!plan)
            return FakeResponse::json(Json{{"status", "error"}, {"message", "پلن پیدا نشد"}});
        // The amount is worked out from the plan and the code; no price is taken from the request.
        qint64 price = plan->discountPrice;
        const QString discount = param(request, "discount");
        if (!discount.isEmpty()) {
            if (discount.compare(discountCode, Qt::CaseInsensitive) != 0)
                return FakeResponse::json(Json{{"status", "error"}, {"message", "کد تخفیف معتبر نیست"}});
            price = price * (100 - discountPercent) / 100;
        }
        // True for plan "1", with or without a discount code. There is no payment page in this
        // case: the record is stored as paid and the status is "ok" without an address, where a
        // purchase to be paid answers "success" with one.
        if (price == 0) {
            // Nothing to pay: active at once.
            demo->purchases.push_back(Purchase{demo->nextPurchase++, plan->days, 0, QStringLiteral("success")});
            subscribe(plan->days);
            return FakeResponse::json(Json{{"status", "ok"}, {"message", "اشتراک شما فعال شد!"}});
        }
        // Taken once, because the record and the payment address must carry the same number.
        const int id = demo->nextPurchase++;
        demo->purchases.push_back(Purchase{id, plan->days, price, QStringLiteral("pending")});
        return FakeResponse::json(
            Json{{"status", "success"},
                 {"created", Json{{"id", id}, {"url", s(base + QStringLiteral("/pay/") + QString::number(id))}}}});
    });
    service.route(pathOf("pay-verify"), [](const FakeRequest &) {
        return FakeResponse::html(payPage(QStringLiteral("پرداخت"), QStringLiteral("به برنامه برگردید.")), 200);
    });
    // The bank gateway's stand-in: a page per purchase whose button pays it.
    for (int id = 1001; id < 1101; ++id) {
        // Paths are registered up front, 1001 to 1100, before such purchases exist; the handler
        // looks its purchase up when the request comes.
        const QString path = QStringLiteral("/pay/") + QString::number(id);
        service.route(path, [demo, id, path](const FakeRequest &request) {
            // Searched afresh by id on each request, since an iterator kept from earlier would not
            // survive the vector growing. An id not yet given out ends in the 404 page.
            auto it = std::find_if(demo->purchases.begin(), demo->purchases.end(),
                                   [id](const Purchase &p) { return p.id == id; });
            if (it == demo->purchases.end())
                return FakeResponse::html(payPage(QStringLiteral("پرداخت"), QStringLiteral("این خرید پیدا نشد.")), 404);
            // Only a POST on a pending purchase pays it. Opening the page does not, and a repeated
            // POST finds "success" and does not add the days twice.
            if (request.method == "POST" && it->status == u"pending") {
                it->status = QStringLiteral("success");
                subscribe(it->planDays);
                print(QStringLiteral("purchase %1 was paid").arg(id));
            }
            // Also reached right after the payment above, so the POST itself answers with the
            // success page.
            if (it->status == u"success")
                return FakeResponse::html(
                    payPage(
                        QStringLiteral("پرداخت موفق"),
                        QStringLiteral(
                            "اشتراک شما فعال شد. به برنامه برگردید؛ وضعیت خودکار بررسی می‌شود.")),
                    200);
            // Still unpaid: the form posts back to this same path.
            return FakeResponse::html(payPage(QStringLiteral("درگاه پرداخت نمایشی"),
                                              QStringLiteral("مبلغ %1 تومان").arg(it->price), QStringLiteral("پرداخت"),
                                              path),
                                      200);
        });
    }
}

} // namespace velmora::demo
