/*
 * Exercises the VIP page state and the checkout state against a fixture that plays the server, so
 * plan lists, discounts, purchases and payment checks run without a network or a browser. The
 * first tests feed values straight into the formatting, parsing and layout functions. The later
 * ones queue an answer on the shared fixture, drive a state object, then compare its properties
 * with the requests sent, the toasts shown and the addresses passed to the system opener. The
 * answer has to be queued before the call that sends the request, and delayed answers keep a
 * request running while the busy or closed state is examined.
 */
#include "core/system/externalapps.h"
#include "pages/account/checkoutstate.h"
#include "pages/account/vip.h"
#include "pages/account/vippagestate.h"

#include "accountfixture.h"
#include "support/waits.h"

using namespace velmora;
using velmora::testing::AccountFixture;
using velmora::testing::FakeRequest;
using velmora::testing::FakeResponse;
using namespace std::chrono_literals;

namespace {
// Handed to the fixture at each start. The tests then use these same keys to queue answers, count
// requests and read what was sent.
const QStringList vipKeys{"level-data", "use-discount-code", "create-purchase", "pay-verify"};

// Mixes numbers and text for the same fields, so both forms go through the parser. Plan 1 costs
// 150000 with 120000 after discount, plan 2 has no discount price, and plan 3 carries special as a
// boolean. Of the two purchases, one is free and has the status refunded.
const Json levelData{
    {"plans",
     Json::array({Json{{"ID", 1}, {"name", "ماهانه"}, {"time", "30"}, {"price", "150000"}, {"discount_price", 120000}},
                  Json{{"ID", "2"}, {"name", "سالانه"}, {"time", 365}, {"price", 1500000}, {"special", "1"}},
                  Json{{"ID", "3"}, {"name", "هفتگی"}, {"time", "7"}, {"price", "50000"}, {"special", true}}})},
    {"history",
     Json{{"items",
           Json::array({Json{{"ID", 7}, {"price", "120000"}, {"status", "success"}},
                        Json{{"ID", 8}, {"price", 0}, {"status", "refunded"}}})}}},
};

// Finds the role number by searching the role names backwards, so tests can name a column as the
// view does. A name the model lacks yields key 0, which is Qt::DisplayRole, so a misspelt name
// fails on the value and not on the lookup.
QVariant role(RowsModel *model, int row, const char *name)
{
    const QHash<int, QByteArray> names = model->roleNames();
    return model->data(model->index(row), names.key(name));
}
} // namespace

// Qt Test runs the private slots in declaration order and calls a slot ending in _data first to
// fill the rows of its test. init and cleanup surround each row, so rows share no fixture state.
// The class is defined in a source file with Q_OBJECT, which is why the moc output is included at
// the end.
class TestVip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void toman_data();
    void toman();
    void months_data();
    void months();
    void planReading_data();
    void planReading();
    void gridColumns_data();
    void gridColumns();
    void headerLine();

    void plansAndPurchases();
    void guestsAndUsersAreCachedApart();
    void failedFetchOffersRetry();
    void freeModeLeaves();

    void checkoutAmounts();
    void discount_data();
    void discount();
    void discountRequestFailure();
    void removedCodeSendsNoDiscount();
    void paymentOpensTheBrowser();
    void unsafePaymentAddressIsNotOpened();
    void purchaseWithoutGateway();
    void purchaseRefused();
    void focusRefreshesOnlyAfterThePaymentPage();
    void checkResult_data();
    void checkResult();
    void checkWithoutPaymentConfirmsNothing();

private:
    AccountFixture f;
    // Addresses given to shellOpen since the last init, in order.
    QStringList opened;
    ExternalSystem savedSystem;
};

void TestVip::initTestCase()
{
    AccountFixture::initOnce();
    savedSystem = externalSystem();
    // The browser is never started: every address is recorded, and opening fails.
    externalSystem().registeredCommands = [] { return QStringList(); };
    externalSystem().fileExists = [](const QString &) { return false; };
    // Returning false stands for a browser that did not start, so the payment tests also cover
    // that branch. The lambda keeps a pointer to this object, because it appends to the member
    // list.
    externalSystem().shellOpen = [this](const QString &url) {
        opened << url;
        return false;
    };
}

void TestVip::init()
{
    // Starts signed in with the token "good". Tests that need a guest or other settings stop the
    // fixture and start it again themselves.
    f.start(vipKeys, "good");
    opened.clear();
}

void TestVip::cleanup()
{
    f.stop();
}

// Expected texts cover three outcomes: a readable amount is grouped by thousands with the currency
// word, zero or an absent value becomes the word for free, and text such as words, Persian digits
// or a negative is shown as it came. 12.5 becomes 13, which tells rounding half up from rounding
// half to even.
void TestVip::toman_data()
{
    QTest::addColumn<Json>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("text") << Json("150000") << "150,000 تومان";
    QTest::newRow("number") << Json(150000) << "150,000 تومان";
    QTest::newRow("grouped") << Json("1,500,000") << "1,500,000 تومان";
    QTest::newRow("half up") << Json(12.5) << "13 تومان";
    QTest::newRow("zero") << Json(0) << "رایگان";
    QTest::newRow("empty") << Json("") << "رایگان";
    QTest::newRow("missing") << Json() << "رایگان";
    QTest::newRow("points as groups") << Json("1.500.000") << "رایگان";
    QTest::newRow("persian digits") << Json("۱۵۰۰۰۰") << "۱۵۰۰۰۰";
    QTest::newRow("negative") << Json("-5") << "-5";
    QTest::newRow("words") << Json("توافقی") << "توافقی";
    // The value exceeds the range of a 64-bit integer, so it has to come back as text and not as
    // an overflowed number.
    QTest::newRow("too long for a whole number") << Json("99999999999999999999999") << "99999999999999999999999";
}

void TestVip::toman()
{
    QFETCH(Json, value);
    QFETCH(QString, text);
    // The qualification is required: inside this class a plain toman means the test slot, which
    // takes no argument. The same holds for months below.
    QCOMPARE(velmora::toman(value), text);
}

// The rows sit on the edges where the unit changes: 27 stays in days and 28 is a month, 359 is
// still 12 months and 360 is a year. Counts round to the nearest unit: 47 / 30 = 1.57 gives 2
// months, and 548 / 365 = 1.501 gives 2 years. Text that is no number counts as 0 days.
void TestVip::months_data()
{
    QTest::addColumn<QString>("days");
    QTest::addColumn<QString>("label");
    QTest::newRow("7") << "7"
                       << "7 روزه";
    QTest::newRow("27") << "27"
                        << "27 روزه";
    QTest::newRow("28") << "28"
                        << "1 ماهه";
    QTest::newRow("30") << "30"
                        << "1 ماهه";
    QTest::newRow("47") << "47"
                        << "2 ماهه";
    QTest::newRow("90") << "90"
                        << "3 ماهه";
    QTest::newRow("359") << "359"
                         << "12 ماهه";
    QTest::newRow("360") << "360"
                         << "1 ساله";
    QTest::newRow("365") << "365"
                         << "1 ساله";
    QTest::newRow("548") << "548"
                         << "2 ساله";
    QTest::newRow("not a number") << "30 days"
                                  << "0 روزه";
}

void TestVip::months()
{
    QFETCH(QString, days);
    QFETCH(QString, label);
    QCOMPARE(velmora::months(days), label);
}

// Pins the defaults of a plan. A missing discount price takes the price, so price 9000 alone gives
// 9000, and without either it is "0". Special is set by 1 or "1" but not by the boolean true.
// Fields of an unusable type, such as an array for time, act as if they were missing.
void TestVip::planReading_data()
{
    QTest::addColumn<Json>("json");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("discountPrice");
    QTest::addColumn<bool>("special");
    QTest::newRow("defaults") << Json::object() << "0"
                              << "0" << false;
    QTest::newRow("discount from price") << Json{{"price", 9000}} << "0"
                                         << "9000" << false;
    QTest::newRow("special text 1") << Json{{"special", "1"}, {"time", 30}} << "30"
                                    << "0" << true;
    QTest::newRow("special number 1") << Json{{"special", 1}} << "0"
                                      << "0" << true;
    QTest::newRow("special true") << Json{{"special", true}} << "0"
                                  << "0" << false;
    QTest::newRow("wrong types read as absent")
        << Json{{"time", Json::array()}, {"price", false}, {"discount_price", Json::object()}} << "0"
        << "0" << false;
}

void TestVip::planReading()
{
    QFETCH(Json, json);
    QFETCH(QString, time);
    QFETCH(QString, discountPrice);
    QFETCH(bool, special);
    const Plan p = Plan::fromJson(json);
    QCOMPARE(p.time, time);
    QCOMPARE(p.discountPrice, discountPrice);
    QCOMPARE(p.special, special);
    // A plan has to survive the trip through a variant unchanged. A field added to Plan but left
    // out of one direction shows up here, provided operator== compares it and a row sets it.
    QCOMPARE(Plan::fromVariant(p.toVariant()), p);
}

void TestVip::gridColumns_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("plans");
    QTest::addColumn<int>("columns");
    QTest::addColumn<double>("cardWidth");
    // The 32 is the space between cards: three columns have two gaps of 16, so each card is (1000
    // - 32) / 3, about 322.7 wide.
    QTest::newRow("three at 1000") << 1000.0 << 3 << 3 << (1000.0 - 32) / 3;
    QTest::newRow("three at 400") << 400.0 << 3 << 1 << 400.0;
    QTest::newRow("one, wide") << 1400.0 << 1 << 1 << 1400.0;
    // With no plans the count is still one column, which keeps the card width from being divided
    // by zero.
    QTest::newRow("none") << 1000.0 << 0 << 1 << 1000.0;
}

void TestVip::gridColumns()
{
    QFETCH(double, width);
    QFETCH(int, plans);
    QFETCH(int, columns);
    QFETCH(double, cardWidth);
    QCOMPARE(planColumns(width, plans), columns);
    // Uses the expected column count from the row, so the width is tested apart from the column
    // choice. QCOMPARE compares doubles with a relative tolerance, which the division by three
    // needs.
    QCOMPARE(planCardWidth(width, columns), cardWidth);
}

void TestVip::headerLine()
{
    const QString guest = QStringLiteral(
        "تماشای آنلاین و دانلود همه فیلم‌ها و سریال‌ها با بالاترین کیفیت");
    QCOMPARE(vipHeaderLine(std::nullopt), guest);
    QCOMPARE(vipHeaderLine(UserInfo::fromJson(makeRef(Json{{"vipUser", false}}))), guest);
    // An active subscription with an empty end date gets the sentence without the date in
    // brackets. The next case passes vipUser as the text "1", which has to count as active too.
    QCOMPARE(
        vipHeaderLine(UserInfo::fromJson(makeRef(Json{{"vipUser", true}, {"vipInfo", Json{{"expire", ""}}}}))),
        QStringLiteral(
            "اشتراک شما فعال است. با خرید دوباره، زمان آن تمدید می‌شود."));
    QCOMPARE(
        vipHeaderLine(UserInfo::fromJson(makeRef(Json{{"vipUser", "1"}, {"vipInfo", Json{{"expire", "1404/01/01"}}}}))),
        QStringLiteral(
            "اشتراک شما فعال است (تا 1404/01/01). با خرید دوباره، زمان آن تمدید می‌شود."));
}

void TestVip::plansAndPurchases()
{
    f.answer("level-data", levelData);
    VipPageState page(f.session.get(), nullptr);
    // The key carries the signed-in flag, so the cached answer for a guest is not reused for a
    // user.
    QCOMPARE(page.queryKey(), "level-data:true");
    QTRY_COMPARE(page.status(), QueryBuilder::AsyncData);
    QCOMPARE(f.service->lastRequest(f.path("level-data"))->header("Authorization"), "Bearer good");
    RowsModel *plans = page.plans();
    QCOMPARE(plans->count(), 3);
    QCOMPARE(role(plans, 0, "listPrice").toString(), "150,000 تومان");
    QCOMPARE(role(plans, 0, "price").toString(), "120,000 تومان");
    QCOMPARE(role(plans, 0, "monthsLabel").toString(), "1 ماهه");
    // Plan 2 has only a price, so its discount price equals it and the crossed comparison price
    // stays empty.
    QCOMPARE(role(plans, 1, "listPrice").toString(), QString()); // no discount: one price
    QCOMPARE(role(plans, 1, "special").toBool(), true);
    QCOMPARE(role(plans, 2, "special").toBool(), false);
    QCOMPARE(page.planAt(0).value("id").toString(), "1");
    QCOMPARE(page.purchases()->count(), 2);
    QCOMPARE(role(page.purchases(), 0, "entryId").toString(), "#7");
    QCOMPARE(role(page.purchases(), 0, "statusLabel").toString(), "موفق");
    QCOMPARE(role(page.purchases(), 1, "price").toString(), "رایگان");
    // A status without a translation is shown as the server sent it, with a fully transparent
    // colour, so the view paints no badge tone for it.
    QCOMPARE(role(page.purchases(), 1, "statusLabel").toString(), "refunded");
    QCOMPARE(role(page.purchases(), 1, "statusColor").value<QColor>().alpha(), 0);
}

void TestVip::guestsAndUsersAreCachedApart()
{
    // init has already signed in, so the fixture is restarted without a token to begin as a guest.
    f.stop();
    f.start(vipKeys);
    int guestRequests = 0;
    // Answers by the token in the request. Only a signed-in request gets the purchase history, so
    // the purchase count reveals whose answer the page is showing.
    f.handlers["level-data"] = [&](const FakeRequest &r) {
        const bool user = r.header("Authorization") == "Bearer good";
        guestRequests += user ? 0 : 1;
        return FakeResponse::json(user ? levelData : Json{{"plans", levelData["plans"]}});
    };
    VipPageState page(f.session.get(), nullptr);
    QCOMPARE(page.queryKey(), "level-data:false");
    QTRY_COMPARE(page.status(), QueryBuilder::AsyncData);
    QCOMPARE(page.purchases()->count(), 0);
    // Signing in changes the query key, and the live page has to fetch under the new key by
    // itself, without being rebuilt.
    QVERIFY(velmora::waitFor(f.session->signIn("good")));
    QCOMPARE(page.queryKey(), "level-data:true");
    QTRY_COMPARE(page.purchases()->count(), 2);
    // A refreshed user changes the header line, not the plans.
    const int before = f.count("level-data");
    QSignalSpy header(&page, &VipPageState::headerLineChanged);
    velmora::waitFor(f.session->refreshUser());
    QCOMPARE(header.count(), 1);
    // Leaves time for an unwanted second fetch to reach the fixture. Comparing at once would pass
    // even if one were on its way.
    QTest::qWait(30);
    QCOMPARE(f.count("level-data"), before);
    QCOMPARE(guestRequests, 1);
}

void TestVip::failedFetchOffersRetry()
{
    f.handlers["level-data"] = [](const FakeRequest &) { return FakeResponse::empty(500); };
    VipPageState page(f.session.get(), nullptr);
    QTRY_COMPARE(page.status(), QueryBuilder::AsyncError);
    // Replaces the failing handler before retry. The new answer has no plans and a history of the
    // wrong type, and both have to read as empty lists in the data state, not as an error.
    f.answer("level-data", Json{{"history", "none"}});
    page.retry();
    QTRY_COMPARE(page.status(), QueryBuilder::AsyncData);
    QCOMPARE(page.plans()->count(), 0);
    QCOMPARE(page.purchases()->count(), 0);
}

void TestVip::freeModeLeaves()
{
    f.router->push("/vip");
    VipPageState paid(f.session.get(), nullptr);
    paid.leaveIfFree();
    QCOMPARE(f.router->currentLocation(), "/vip");
    f.stop();
    // The mode is set through the start callback, so the fixture has to be restarted to enter it.
    f.start(vipKeys, "good", [](AppSettings &s) { s.freeMode = true; });
    f.router->push("/vip");
    VipPageState page(f.session.get(), nullptr);
    page.leaveIfFree();
    QCOMPARE(f.router->currentLocation(), "/");
    // A depth of 1 shows the VIP page was replaced and not covered, so going back cannot return to
    // it.
    QCOMPARE(f.router->depth(), 1);
}

void TestVip::checkoutAmounts()
{
    CheckoutState c(f.session.get(), nullptr);
    c.setPlan(Plan::fromJson(levelData["plans"][0]));
    QCOMPARE(c.headline(), QStringLiteral("اشتراک ماهانه · 1 ماهه"));
    QCOMPARE(c.access(), QStringLiteral("30 روز دسترسی کامل به پخش و دانلود"));
    QCOMPARE(c.amountText(), "120,000 تومان");
    QCOMPARE(c.listPriceText(), "150,000 تومان");
    // Applying needs a code with something other than spaces in it. The blank call below must
    // finish without a request.
    QVERIFY(!c.canApply());
    c.setCode("   ");
    QVERIFY(!c.canApply());
    velmora::waitFor(c.applyCode()); // blank: nothing sent
    QCOMPARE(f.count("use-discount-code"), 0);
    c.setPlan(Plan::fromJson(levelData["plans"][1]));
    QCOMPARE(c.listPriceText(), QString());
}

void TestVip::discount_data()
{
    QTest::addColumn<Json>("answer");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("listPrice");
    QTest::addColumn<QString>("toast");
    QTest::newRow("lower price") << Json{{"success", true}, {"new_price", Json{{"price", 90000}}}} << true
                                 << "90,000 تومان"
                                 << "150,000 تومان"
                                 << "کد تخفیف اعمال شد";
    // A success without a new price still counts as applied, and the amount stays at the plan's
    // own 120,000.
    QTest::newRow("no new price") << Json{{"success", true}, {"msg", "اعمال شد"}} << true << "120,000 تومان"
                                  << "150,000 تومان"
                                  << "اعمال شد";
    QTest::newRow("refused") << Json{{"success", false}} << false << "120,000 تومان"
                             << "150,000 تومان"
                             << "کد تخفیف معتبر نیست";
    // The text "0" reads as a refusal, and a message from the server takes the place of the
    // default toast.
    QTest::newRow("refused with msg") << Json{{"success", "0"}, {"msg", "منقضی"}} << false << "120,000 تومان"
                                      << "150,000 تومان"
                                      << "منقضی";
}

void TestVip::discount()
{
    QFETCH(Json, answer);
    QFETCH(bool, applied);
    QFETCH(QString, amount);
    QFETCH(QString, listPrice);
    QFETCH(QString, toast);
    // The 100 ms delay holds the request open long enough for the busy checks and the second call
    // below.
    f.answer("use-discount-code", answer, 100ms);
    f.answer("create-purchase", Json{{"status", "failed"}});
    CheckoutState c(f.session.get(), nullptr);
    c.setPlan(Plan::fromJson(levelData["plans"][0]));
    c.setCode("  SALE20 ");
    c.startApply();
    QVERIFY(c.busy());
    QVERIFY(!c.canApply());
    c.startApply(); // a second Enter while it runs
    QTRY_VERIFY(!c.busy());
    QCOMPARE(f.count("use-discount-code"), 1);
    // Surrounding spaces are trimmed before sending, and the plan goes along by its id.
    QCOMPARE(f.sent("use-discount-code"), (QMap<QString, QString>{{"code", "SALE20"}, {"plan", "1"}}));
    QCOMPARE(c.applied(), applied);
    QCOMPARE(c.amountText(), amount);
    QCOMPARE(c.listPriceText(), listPrice);
    // Compared before paying, because the failed purchase below can put up a toast of its own.
    QCOMPARE(f.lastToast(), toast);
    velmora::waitFor(c.pay());
    // The code goes with the purchase only if the server accepted it. A refused code still in the
    // box is not sent.
    QCOMPARE(f.sent("create-purchase").value("discount"), applied ? "SALE20" : "");
    QCOMPARE(f.sent("create-purchase").value("subscriptions_id"), "1");
    QCOMPARE(f.sent("create-purchase").value("callback"), f.service->url(f.path("pay-verify")));
}

void TestVip::discountRequestFailure()
{
    f.answer("use-discount-code", Json{{"success", true}});
    CheckoutState c(f.session.get(), nullptr);
    c.setPlan(Plan::fromJson(levelData["plans"][0]));
    c.setCode("A");
    velmora::waitFor(c.applyCode());
    QVERIFY(c.applied());
    // Applied: the code is not sent again until it is removed.
    f.handlers["use-discount-code"] = [](const FakeRequest &) { return FakeResponse::empty(502); };
    velmora::waitFor(c.applyCode());
    QCOMPARE(f.count("use-discount-code"), 1);
    c.removeCode();
    velmora::waitFor(c.applyCode());
    QCOMPARE(f.lastToast(), QStringLiteral("خطا در اعمال کد تخفیف"));
    QVERIFY(!c.applied());
    // A discount answer for a closed dialog is dropped.
    f.answer("use-discount-code", Json{{"success", true}}, 150ms);
    toast().clear();
    auto closed = std::make_unique<CheckoutState>(f.session.get(), nullptr);
    closed->setCode("A");
    closed->startApply();
    // The third request: one applied, one answered with 502, and this one. The call made while the
    // code was applied sent nothing. Waiting for it ensures the dialog is destroyed with the
    // request under way.
    QTRY_COMPARE(f.count("use-discount-code"), 3);
    closed.reset();
    // Longer than the 150 ms answer delay, so the late answer has arrived before the toasts are
    // checked.
    QTest::qWait(300);
    QVERIFY(f.toasts().isEmpty());
}

void TestVip::removedCodeSendsNoDiscount()
{
    f.answer("use-discount-code", Json{{"success", true}, {"new_price", Json{{"price", "1,000"}}}});
    f.answer("create-purchase", Json{{"status", "failed"}, {"message", "درگاه در دسترس نیست"}});
    CheckoutState c(f.session.get(), nullptr);
    c.setPlan(Plan::fromJson(levelData["plans"][0]));
    c.setCode("A");
    velmora::waitFor(c.applyCode());
    QCOMPARE(c.amountText(), "1,000 تومان");
    // Removing the code drops the discounted price as well, so the amount returns from 1,000 to
    // the plan's 120,000 and the purchase goes out without a discount.
    c.removeCode();
    QCOMPARE(c.code(), "A"); // the box keeps its text
    QCOMPARE(c.amountText(), "120,000 تومان");
    velmora::waitFor(c.pay());
    QCOMPARE(f.sent("create-purchase").value("discount"), "");
    QCOMPARE(f.lastToast(), QStringLiteral("درگاه در دسترس نیست"));
    QVERIFY(!c.paymentOpened());
}

void TestVip::paymentOpensTheBrowser()
{
    f.answer("create-purchase", Json{{"status", "success"}, {"created", Json{{"url", "https://pay.example/p 1"}}}});
    CheckoutState c(f.session.get(), nullptr);
    c.setPlan(Plan::fromJson(levelData["plans"][0]));
    c.startPay();
    c.startPay(); // busy: ignored
    QTRY_VERIFY(c.paymentOpened());
    QTRY_VERIFY(!c.busy());
    QCOMPARE(f.count("create-purchase"), 1);
    // The browser failed to start; the dialog waits for the payment anyway.
    QCOMPARE(opened, QStringList{"https://pay.example/p%201"});
    // A purchase answer for a closed dialog still opens the page.
    auto closed = std::make_unique<CheckoutState>(f.session.get(), nullptr);
    f.answer("create-purchase", Json{{"status", "success"}, {"created", Json{{"url", "https://pay.example/2"}}}},
             150ms);
    closed->startPay();
    // The purchase must have reached the server before the dialog goes away. Otherwise the test
    // would cover a request that was never made.
    QTRY_COMPARE(f.count("create-purchase"), 2);
    closed.reset();
    QTRY_COMPARE(opened.size(), 2);
}

void TestVip::unsafePaymentAddressIsNotOpened()
{
    // The status is success, so the scheme of the address alone decides here: a file address must
    // not reach the opener, and the user sees the general error instead.
    f.answer("create-purchase", Json{{"status", "success"}, {"created", Json{{"url", "file:///C:/Windows/x.exe"}}}});
    CheckoutState c(f.session.get(), nullptr);
    velmora::waitFor(c.pay());
    QVERIFY(opened.isEmpty());
    QVERIFY(!c.paymentOpened());
    QCOMPARE(f.lastToast(), QStringLiteral("مشکلی پیش آمد!"));
}

void TestVip::purchaseWithoutGateway()
{
    // The status "ok" with no address means the purchase is complete without a payment page, so
    // the dialog asks to close. Compare purchaseRefused, where "success" without an address is an
    // error.
    f.answer("create-purchase", Json{{"status", "ok"}});
    f.user = Json{{"isLogin", true}, {"vipUser", true}, {"vipInfo", Json{{"expire", "1405/01/01"}}}};
    VipPageState page(f.session.get(), nullptr);
    CheckoutState c(f.session.get(), nullptr);
    QSignalSpy close(&c, &CheckoutState::closeRequested);
    velmora::waitFor(c.pay());
    // Takes the first toast, so the activation message has to come before any other.
    QCOMPARE(f.toasts().first(), QStringLiteral("اشتراک شما فعال شد!"));
    QCOMPARE(close.count(), 1);
    QVERIFY(page.headerLine().startsWith(QStringLiteral("اشتراک شما فعال است")));
}

void TestVip::purchaseRefused()
{
    f.handlers["create-purchase"] = [](const FakeRequest &) {
        // The message in the body is used even with a 503 status, and its tags are stripped before
        // it is shown.
        return FakeResponse::json(Json{{"message", "<b>سرور</b> مشغول است"}}, 503);
    };
    CheckoutState c(f.session.get(), nullptr);
    velmora::waitFor(c.pay());
    QCOMPARE(f.lastToast(), QStringLiteral("سرور مشغول است"));
    f.answer("create-purchase", Json{{"status", "success"}});
    velmora::waitFor(c.pay());
    QCOMPARE(f.lastToast(), QStringLiteral("مشکلی پیش آمد!"));
    QVERIFY(!c.paymentOpened());
    // A failed purchase has to release the busy flag, or the dialog could not be used to try
    // again.
    QVERIFY(!c.busy());
}

void TestVip::focusRefreshesOnlyAfterThePaymentPage()
{
    f.answer("create-purchase", Json{{"status", "success"}, {"created", Json{{"url", "https://pay.example/1"}}}});
    CheckoutState c(f.session.get(), nullptr);
    // Before a payment page has opened, regaining focus must not read the user. The 50 ms wait
    // gives a wrong request time to appear.
    c.windowFocused();
    QTest::qWait(50);
    QCOMPARE(f.count("userinfo"), 0);
    velmora::waitFor(c.pay());
    QVERIFY(c.paymentOpened());
    f.user["vipUser"] = true;
    c.windowFocused();
    QTRY_COMPARE(f.count("userinfo"), 1);
    // Waits until the first refresh has landed in the session, so the next focus event starts a
    // new one. The second count shows that focus keeps refreshing after the subscription is
    // active.
    QTRY_VERIFY(f.session->user() && f.session->user()->vipUser());
    c.windowFocused();
    QTRY_COMPARE(f.count("userinfo"), 2);
    // These refreshes are silent, unlike checkResult, which reports its outcome in a toast.
    QVERIFY(f.toasts().isEmpty());
}

// Each row gives the user before and after the payment and whether that proves a purchase. Proof
// is a subscription that is new, ends later, or gained an end date. An unchanged, earlier or
// missing end proves nothing: 1404/12/29 to 1404/12/30 counts as paid, 1405/01/29 to 1404/12/29
// does not.
void TestVip::checkResult_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("paid");
    const QByteArray none = R"({"isLogin": true, "vipUser": false})";
    const QByteArray until1404 = R"({"isLogin": true, "vipUser": true, "vipInfo": {"expire": "1404/12/29"}})";
    const QByteArray until1405 = R"({"isLogin": true, "vipUser": true, "vipInfo": {"expire": "1405/01/29"}})";
    QTest::newRow("first purchase") << none << until1404 << true;
    QTest::newRow("first purchase, not paid") << none << none << false;
    // A renewal: the subscription was there before the payment.
    QTest::newRow("renewal, not paid") << until1404 << until1404 << false;
    QTest::newRow("renewal") << until1404 << until1405 << true;
    QTest::newRow("renewal, a day later")
        << until1404 << QByteArray(R"({"isLogin": true, "vipUser": "1", "vipInfo": {"expire": "1404/12/30"}})") << true;
    QTest::newRow("end earlier") << until1405 << until1404 << false;
    QTest::newRow("end dropped") << until1404 << QByteArray(R"({"isLogin": true, "vipUser": true})") << false;
    QTest::newRow("end appeared") << QByteArray(R"({"isLogin": true, "vipUser": true})") << until1404 << true;
    QTest::newRow("ISO ends")
        << QByteArray(R"({"isLogin": true, "vipUser": true, "vipInfo": {"expire": "2027-01-15T10:00:00"}})")
        << QByteArray(R"({"isLogin": true, "vipUser": true, "vipInfo": {"expire": "2027-02-14T10:00:00"}})") << true;
    QTest::newRow("subscription gone") << until1404 << none << false;
}

// The check after the payment page opened says the subscription is active
// only when the user read again shows the purchase took effect.
void TestVip::checkResult()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(bool, paid);
    f.user = Json::parse(before.toStdString());
    // The session must hold the earlier user before pay is called, since that is the state later
    // checks are measured against.
    QVERIFY(velmora::waitFor(f.session->refreshUser()).has_value());
    f.answer("create-purchase", Json{{"status", "success"}, {"created", Json{{"url", "https://pay.example/1"}}}});
    CheckoutState c(f.session.get(), nullptr);
    QSignalSpy close(&c, &CheckoutState::closeRequested);
    velmora::waitFor(c.pay());
    QVERIFY(c.paymentOpened());
    f.user = Json::parse(after.toStdString());
    velmora::waitFor(c.checkResult());
    QCOMPARE(f.lastToast(),
             paid ? QStringLiteral("اشتراک شما فعال است") : QStringLiteral("پرداخت هنوز تایید نشده است"));
    QCOMPARE(close.count(), paid ? 1 : 0);
    // The gateway opened again after the user was read again: still measured
    // against the subscription before the first payment.
    velmora::waitFor(c.pay());
    velmora::waitFor(c.checkResult());
    // The spy's count accumulates, so a paid row expects a second close request. Had the second
    // payment taken the already renewed user as its starting point, nothing would have changed and
    // the count would stay at 1.
    QCOMPARE(close.count(), paid ? 2 : 0);
    // Signed out elsewhere: no user comes back.
    f.session->signOut();
    QVERIFY(!c.signedIn());
    velmora::waitFor(c.checkResult());
    QCOMPARE(f.lastToast(), QStringLiteral("پرداخت هنوز تایید نشده است"));
}

void TestVip::checkWithoutPaymentConfirmsNothing()
{
    // The server reports an active subscription, but no payment was started in this dialog. An
    // active subscription alone must not be reported as a successful purchase.
    f.user = Json{{"isLogin", true}, {"vipUser", true}, {"vipInfo", Json{{"expire", "1404/12/29"}}}};
    CheckoutState c(f.session.get(), nullptr);
    QSignalSpy close(&c, &CheckoutState::closeRequested);
    velmora::waitFor(c.checkResult());
    QCOMPARE(f.lastToast(), QStringLiteral("پرداخت هنوز تایید نشده است"));
    QCOMPARE(close.count(), 0);
}

// Runs with a QCoreApplication, so no display is needed. The tests therefore work on the state
// objects and create no widgets.
QTEST_GUILESS_MAIN(TestVip)
#include "tst_vip.moc"
