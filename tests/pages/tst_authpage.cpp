/*
 * Checks the sign-in page's state object: what it sends for each form, which toast it shows for
 * each answer, and where the router stands afterwards. A test sets the service's answers through
 * the shared fixture, fills in an AuthPageState built on the fixture's session, and runs an
 * action. Actions run in two ways: waitFor() on the returned task when the result is needed at
 * once, or start() and codeCompleted() when the test watches what happens meanwhile. The first
 * three tests cover the text rules by themselves, without a page. The fixture is started and
 * stopped around each test, so answers must be set anew every time.
 */
#include "pages/auth/authpagestate.h"
#include "pages/auth/authrules.h"

#include "accountfixture.h"
#include "support/waits.h"

using namespace velmora;
using velmora::testing::AccountFixture;
using velmora::testing::FakeRequest;
using velmora::testing::FakeResponse;
using namespace std::chrono_literals;

namespace {
// The route keys the fixture is started with; answers are set and requests counted under these
// names.
const QStringList authKeys{"send-otp",       "verify-otp-login",      "verify-otp-reset", "login-with-phone",
                           "authentication", "app-quicklogin-redeem", "register-user",    "forget-password"};
// A successful answer whose token the session accepts. Success in the answer is not enough by
// itself: refusedTokenDoesNotSignIn() sends the same shape with another token and stays signed
// out.
const Json signedInAnswer{{"error", false}, {"token", "good"}};
// The Persian spelling of 09123456789, which is what the service must receive wherever this is
// typed.
const QString persianNumber = QStringLiteral("۰۹۱۲۳۴۵۶۷۸۹");
} // namespace

class TestAuthPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void phoneRules_data();
    void phoneRules();
    void quickCodes_data();
    void quickCodes();
    void codeInputRules_data();
    void codeInputRules();

    void codeSentStartsTheCountdown();
    void validCodeStillHeld_data();
    void validCodeStillHeld();
    void invalidNumberSendsNothing();
    void duplicateEnterSendsOnce();
    void wrongSignInCode_data();
    void wrongSignInCode();
    void signInReturnsWhereTheUserCameFrom_data();
    void signInReturnsWhereTheUserCameFrom();
    void refusedTokenDoesNotSignIn();
    void passwordRoads_data();
    void passwordRoads();
    void emptyCredentialsSendNothing();
    void quickLogin();
    void registration();
    void resetByEmail_data();
    void resetByEmail();
    void resetByCode();
    void modeChangesEmptyTheForms();
    void answerAfterThePageIsGoneChangesNothing();
    void coveredPageDoesNotNavigate_data();
    void coveredPageDoesNotNavigate();
    void signedInUserGoesToTheProfile();
    void supportLink();

private:
    // Holds the service, session, router and recorded toasts. Tests that need other start values
    // stop it and start it again themselves.
    AccountFixture f;
};

void TestAuthPage::initTestCase()
{
    AccountFixture::initOnce();
    // Shortens one step of the resend countdown, so the full 120 steps take about 1.2 seconds. It
    // is set before the first page is made.
    AuthTiming::tick = 10ms;
}

void TestAuthPage::init()
{
    f.start(authKeys);
}

void TestAuthPage::cleanup()
{
    f.stop();
}

// A mobile number is eleven ASCII digits beginning with 09 after normalising. The rows that fail
// differ from that form in one respect each, and normalising leaves them as typed instead of
// repairing them.
void TestAuthPage::phoneRules_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("normalised");
    QTest::addColumn<bool>("mobile");
    // Blanks and the tab are trimmed at the ends and the Persian digits become ASCII.
    QTest::newRow("persian digits, blanks") << "  " + persianNumber + "\t"
                                            << "09123456789" << true;
    QTest::newRow("ascii") << "09123456789"
                           << "09123456789" << true;
    QTest::newRow("ten digits") << "0912345678"
                                << "0912345678" << false;
    QTest::newRow("no leading 0") << "9123456789"
                                  << "9123456789" << false;
    // The country code is not rewritten to a leading 0, so this form is refused.
    QTest::newRow("country code") << "+989123456789"
                                  << "+989123456789" << false;
    QTest::newRow("twelve digits") << "091234567890"
                                   << "091234567890" << false;
    // Trimming works at the ends; a blank between digits stays and makes the number invalid.
    QTest::newRow("blank inside") << "0912 3456789"
                                  << "0912 3456789" << false;
    // Arabic-Indic digits are different characters from the Persian ones, although several look
    // alike. They are not converted, so the number does not count as a mobile number.
    QTest::newRow("arabic-indic digits stay")
        << QString::fromUtf8("٠٩١٢٣٤٥٦٧٨٩") << QString::fromUtf8("٠٩١٢٣٤٥٦٧٨٩") << false;
}

void TestAuthPage::phoneRules()
{
    QFETCH(QString, typed);
    QFETCH(QString, normalised);
    QFETCH(bool, mobile);
    QCOMPARE(normalizeDigits(typed), normalised);
    QCOMPARE(isMobileNumber(normalizeDigits(typed)), mobile);
}

// A quick login code keeps ASCII letters and digits, in upper case, and drops the rest: "ab-12 cd"
// loses the hyphen and the blank and becomes AB12CD.
void TestAuthPage::quickCodes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("code");
    QTest::newRow("mixed") << "ab-12 cd"
                           << "AB12CD";
    // A short code is returned short, without an error; quickLogin() on the page is what refuses
    // it.
    QTest::newRow("short") << "ab-12"
                           << "AB12";
    // Both the accented letter and the Persian digit are dropped. Unlike in phone numbers, the
    // Persian digit is not converted, otherwise a 1 would appear in the result.
    QTest::newRow("non-ascii letters dropped") << QString::fromUtf8("ä۱b2c3d4") << "B2C3D4";
}

void TestAuthPage::quickCodes()
{
    QFETCH(QString, typed);
    QFETCH(QString, code);
    QCOMPARE(quickLoginCode(typed), code);
}

// The code field keeps at most four digits, and the marked box is the one the next digit goes
// into. Two digits mark index 2, the third box; four digits mark index 3, because there is no
// fifth box to move to.
void TestAuthPage::codeInputRules_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<int>("marked");
    QTest::newRow("empty") << ""
                           << "" << 0;
    QTest::newRow("two") << "12"
                         << "12" << 2;
    QTest::newRow("persian paste") << QStringLiteral("۱۲۳۴") << "1234" << 3;
    // The digits are picked out in order, 1 2 3 4 5, and cut after the fourth, which gives "1234".
    QTest::newRow("letters and blanks between") << "1a 2-3b45"
                                                << "1234" << 3;
    QTest::newRow("fifth digit dropped") << "12345"
                                         << "1234" << 3;
}

void TestAuthPage::codeInputRules()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(int, marked);
    QCOMPARE(codeInputText(typed), kept);
    QCOMPARE(codeInputMarkedBox(int(kept.size())), marked);
}

void TestAuthPage::codeSentStartsTheCountdown()
{
    // This answer names no remaining time, so the countdown starts from the full 120.
    f.answer("send-otp", Json{{"error", false}});
    AuthPageState page(f.session.get(), nullptr);
    page.switchMode(AuthPageState::Otp);
    page.setPhoneText(" " + persianNumber + " ");
    velmora::waitFor(page.sendOtp("login"));
    // The whole form is compared, so an extra or renamed field fails here too.
    QCOMPARE(f.sent("send-otp"), (QMap<QString, QString>{{"phone", "09123456789"}, {"purpose", "login"}}));
    QVERIFY(page.codeSent());
    QCOMPARE(page.phone(), "09123456789");
    QCOMPARE(page.resendWait(), QStringLiteral("ارسال مجدد تا 120 ثانیه دیگر"));
    QVERIFY(f.toasts().isEmpty());
    // One less each tick, then the link again.
    QTRY_VERIFY(page.countdown() < 120);
    // About 1.2 seconds are expected at the shortened tick; the long limit leaves room for a slow
    // machine.
    QTRY_COMPARE_WITH_TIMEOUT(page.countdown(), 0, 20000);
    QCOMPARE(page.resendWait(), QString());
    QVERIFY(velmora::testing::waitPast(AuthTiming::tick * 4)); // the ticks have stopped
    QCOMPARE(page.countdown(), 0);
}

// The service refuses a new code because an earlier one is still valid. The used flag decides
// whether that earlier code can still help the user.
void TestAuthPage::validCodeStillHeld_data()
{
    QTest::addColumn<bool>("used");
    QTest::newRow("still valid") << false;
    QTest::newRow("used") << true;
}

void TestAuthPage::validCodeStillHeld()
{
    QFETCH(bool, used);
    f.answer("send-otp", Json{{"error", true}, {"message", "کد قبلی معتبر است"}, {"remaining", 45}, {"used", used}});
    AuthPageState page(f.session.get(), nullptr);
    page.switchMode(AuthPageState::Otp);
    page.setPhoneText("09123456789");
    velmora::waitFor(page.sendOtp("login"));
    // An unused code can still be typed in, so the page opens the code step, counts down the 45
    // seconds from the answer and keeps the message to itself. A used one leaves the page on the
    // phone step with the message as a toast.
    QCOMPARE(page.codeSent(), !used);
    QCOMPARE(page.countdown(), used ? 0 : 45);
    QCOMPARE(f.toasts(), used ? QStringList{"کد قبلی معتبر است"} : QStringList{});
}

void TestAuthPage::invalidNumberSendsNothing()
{
    AuthPageState page(f.session.get(), nullptr);
    // Refused on the page itself, so the toast appears without a request being made.
    page.setPhoneText("+989123456789");
    velmora::waitFor(page.sendOtp("login"));
    QCOMPARE(f.count("send-otp"), 0);
    QCOMPARE(f.lastToast(), QStringLiteral("شماره موبایل معتبر نیست"));
    QVERIFY(!page.codeSent());
}

void TestAuthPage::duplicateEnterSendsOnce()
{
    // The delay keeps the first request open while the next two actions are tried.
    f.answer("send-otp", Json{{"error", false}}, 150ms);
    AuthPageState page(f.session.get(), nullptr);
    page.switchMode(AuthPageState::Otp);
    page.setPhoneText("09123456789");
    page.start(AuthPageState::SendLoginCode);
    // start() marks the page busy before it returns. That is what makes the calls right after it
    // do nothing, also when they ask for a different action.
    QVERIFY(page.busy());
    page.start(AuthPageState::SendLoginCode);
    page.start(AuthPageState::ResendLoginCode);
    QTRY_VERIFY(!page.busy());
    QVERIFY(page.codeSent());
    // While the countdown runs the resend link does nothing.
    page.start(AuthPageState::ResendLoginCode);
    // Gives an unwanted request time to reach the service before counting. The wait is far shorter
    // than the countdown of about 1.2 seconds, so the countdown is still running.
    QTest::qWait(30);
    QCOMPARE(f.count("send-otp"), 1);
}

// A refusal without a message gets the fixed text. The resetStage flag, not the error itself,
// sends the user back to the phone step.
void TestAuthPage::wrongSignInCode_data()
{
    QTest::addColumn<Json>("answer");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<bool>("backToPhone");
    QTest::newRow("message") << Json{{"error", true}, {"message", "کد غلط"}} << "کد غلط" << false;
    QTest::newRow("no message") << Json{{"error", true}} << "کد اشتباه است" << false;
    QTest::newRow("reset stage") << Json{{"error", true}, {"resetStage", true}} << "کد اشتباه است" << true;
}

void TestAuthPage::wrongSignInCode()
{
    QFETCH(Json, answer);
    QFETCH(QString, toast);
    QFETCH(bool, backToPhone);
    f.answer("send-otp", Json{{"error", false}});
    f.answer("verify-otp-login", answer);
    AuthPageState page(f.session.get(), nullptr);
    page.switchMode(AuthPageState::Otp);
    page.setPhoneText("09123456789");
    velmora::waitFor(page.sendOtp("login"));
    page.setCode("123");
    velmora::waitFor(page.verifyLogin()); // fewer than four digits: nothing
    QCOMPARE(f.count("verify-otp-login"), 0);
    page.setCode("1234");
    velmora::waitFor(page.verifyLogin());
    QCOMPARE(f.sent("verify-otp-login"), (QMap<QString, QString>{{"phone", "09123456789"}, {"code", "1234"}}));
    QCOMPARE(f.lastToast(), toast);
    // The refused code is emptied in every row, while the phone number stays so that the user need
    // not type it again.
    QCOMPARE(page.code(), QString());
    QCOMPARE(page.codeSent(), !backToPhone);
    QCOMPARE(page.phoneText(), "09123456789");
    QVERIFY(!f.session->isLoggedIn());
}

// After signing in the user returns to the page below the sign-in page, or to the start page if
// there is none below.
void TestAuthPage::signInReturnsWhereTheUserCameFrom_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("pushed from a page") << QStringList{"/title/5", "/auth"} << "/title/5";
    QTest::newRow("only entry") << QStringList{} << "/";
}

void TestAuthPage::signInReturnsWhereTheUserCameFrom()
{
    QFETCH(QStringList, before);
    QFETCH(QString, after);
    // Replacing instead of pushing makes /auth the single entry, so there is nothing to go back
    // to.
    if (before.isEmpty())
        f.router->replace("/auth");
    for (const QString &l : before)
        f.router->push(l);
    f.answer("send-otp", Json{{"error", false}});
    f.answer("verify-otp-login", signedInAnswer);
    AuthPageState page(f.session.get(), nullptr);
    page.switchMode(AuthPageState::Otp);
    page.setPhoneText("09123456789");
    velmora::waitFor(page.sendOtp("login"));
    page.setCode("1234");
    page.codeCompleted(); // the fourth digit sends at once
    // codeCompleted() hands back nothing to wait on, so the sign-in and the navigation are polled
    // for.
    QTRY_VERIFY(f.session->isLoggedIn());
    QTRY_COMPARE(f.router->currentLocation(), after);
    // The router starts with one entry. Pushing /title/5 and /auth makes three, and leaving the
    // sign-in page makes two; in the other row /auth is replaced by the start page and the depth
    // stays one.
    QCOMPARE(f.router->depth(), 1 + (before.size() > 1 ? 1 : 0));
    QCOMPARE(f.lastToast(), QStringLiteral("با موفقیت وارد شدید"));
    QCOMPARE(f.session->token(), "good");
}

void TestAuthPage::refusedTokenDoesNotSignIn()
{
    // The service reports success, but the session does not accept this token. The page must then
    // show the general failure text and stay where it is.
    f.answer("app-quicklogin-redeem", Json{{"error", false}, {"token", "stale"}});
    f.router->push("/auth");
    AuthPageState page(f.session.get(), nullptr);
    page.setField("quick", "ABC123");
    velmora::waitFor(page.quickLogin());
    QCOMPARE(f.lastToast(), QStringLiteral("ورود انجام نشد، دوباره تلاش کنید"));
    QVERIFY(!f.session->isLoggedIn());
    QCOMPARE(f.router->currentLocation(), "/auth");
}

// The name typed decides the route: a valid mobile number, here in Persian digits, goes to the
// phone route, and other names go to the general one.
void TestAuthPage::passwordRoads_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");
    QTest::newRow("persian mobile") << persianNumber << "login-with-phone";
    QTest::newRow("user name") << "maryam"
                               << "authentication";
    QTest::newRow("e-mail") << "m@example.com"
                            << "authentication";
}

void TestAuthPage::passwordRoads()
{
    QFETCH(QString, name);
    QFETCH(QString, key);
    // Both routes would sign the user in, so a login through the wrong one would also succeed. The
    // request count and the path looked up by key are what tell them apart.
    f.answer("login-with-phone", signedInAnswer);
    // This route's answer carries no error field; the token is enough for success.
    f.answer("authentication", Json{{"token", "good"}});
    AuthPageState page(f.session.get(), nullptr);
    page.setField("username", name);
    page.setField("password", "s3cret pass");
    velmora::waitFor(page.loginWithPassword());
    QVERIFY(f.session->isLoggedIn());
    QCOMPARE(f.count("login-with-phone") + f.count("authentication"), 1);
    const FakeRequest *r = f.service->lastRequest(f.path(key));
    // There is no request to look at if the other route was used, so this check must come before r
    // is used.
    QVERIFY(r);
    if (key == u"login-with-phone") {
        QCOMPARE(f.sent(key), (QMap<QString, QString>{{"phone", "09123456789"}, {"password", "s3cret pass"}}));
    } else {
        // JSON, without the bearer token.
        const Json expected{{"username", name.toStdString()}, {"password", "s3cret pass"}};
        // Compared as text so that a failure prints both bodies.
        QCOMPARE(QString::fromStdString(r->json().dump()), QString::fromStdString(expected.dump()));
        QVERIFY(r->header("Authorization").isEmpty());
    }
}

void TestAuthPage::emptyCredentialsSendNothing()
{
    // The handler would answer with a toast if a request slipped through, so the two checks below
    // support each other.
    f.handlers["authentication"] = [](const FakeRequest &) {
        return FakeResponse::json(Json{{"code", "bad"}, {"message", "رمز غلط است"}}, 403);
    };
    AuthPageState page(f.session.get(), nullptr);
    page.setField("username", "maryam");
    velmora::waitFor(page.loginWithPassword());
    // A name made of blanks counts as empty, even with a password present.
    page.setField("username", "   ");
    page.setField("password", "x");
    velmora::waitFor(page.loginWithPassword());
    QCOMPARE(f.count("authentication"), 0);
    QVERIFY(f.toasts().isEmpty());
    // A refusal shows the service's message; without one, the fixed text.
    page.setField("username", "maryam");
    velmora::waitFor(page.loginWithPassword());
    QCOMPARE(f.lastToast(), QStringLiteral("رمز غلط است"));
    // A refusal with an empty body has no message to show, so the fixed text appears.
    f.handlers["authentication"] = [](const FakeRequest &) { return FakeResponse::empty(403); };
    velmora::waitFor(page.loginWithPassword());
    QCOMPARE(f.lastToast(), QStringLiteral("نام کاربری یا رمز عبور اشتباه است"));
    // A failed login must release the page as well, or the user could not try again.
    QVERIFY(!page.busy());
}

void TestAuthPage::quickLogin()
{
    f.answer("app-quicklogin-redeem", Json{{"error", true}});
    AuthPageState page(f.session.get(), nullptr);
    // Leaves AB12, four characters where six are needed, so the page asks for the full code and
    // sends nothing.
    page.setField("quick", "ab-12");
    velmora::waitFor(page.quickLogin());
    QCOMPARE(f.lastToast(), QStringLiteral("کد را کامل وارد کنید"));
    QCOMPARE(f.count("app-quicklogin-redeem"), 0);
    page.setField("quick", "ab-12 cd");
    velmora::waitFor(page.quickLogin());
    QCOMPARE(f.sent("app-quicklogin-redeem"), (QMap<QString, QString>{{"code", "AB12CD"}}));
    QCOMPARE(f.lastToast(), QStringLiteral("کد نامعتبر یا منقضی شده است"));
    f.answer("app-quicklogin-redeem", signedInAnswer);
    // The code stays in its field after a refusal, so the same input is sent again and this time
    // succeeds.
    velmora::waitFor(page.quickLogin());
    QVERIFY(f.session->isLoggedIn());
}

void TestAuthPage::registration()
{
    f.answer("register-user", Json{{"error", false}});
    AuthPageState page(f.session.get(), nullptr);
    page.switchMode(AuthPageState::Register);
    page.setField("username", "maryam");
    // The empty e-mail and the two different passwords are deliberate: both must reach the
    // service, which decides about them. The phone number is the one value changed on the way,
    // from Persian to ASCII digits.
    page.setField("email", "");
    page.setField("phone", persianNumber);
    page.setField("password", "a");
    page.setField("rpassword", "b");
    page.setField("invite", "FRIEND");
    velmora::waitFor(page.registerUser());
    // Sent as typed, nothing checked here.
    QCOMPARE(f.sent("register-user"),
             (QMap<QString, QString>{{"username", "maryam"},
                                     {"email", ""},
                                     {"phone", "09123456789"},
                                     {"password", "a"},
                                     {"Rpassword", "b"},
                                     {"inviteCode", "FRIEND"}}));
    QCOMPARE(f.lastToast(), QStringLiteral("ثبت‌نام انجام شد؛ وارد شوید"));
    // Success leads to the password form with emptied fields, so the user signs in by hand;
    // registering does not do it.
    QCOMPARE(page.mode(), AuthPageState::Password);
    QCOMPARE(page.field("username"), QString());
    f.answer("register-user", Json{{"error", true}});
    page.switchMode(AuthPageState::Register);
    // The form is empty by now, yet it is still sent. A refusal keeps the user on the registration
    // tab.
    velmora::waitFor(page.registerUser());
    QCOMPARE(f.lastToast(), QStringLiteral("ثبت‌نام انجام نشد"));
    QCOMPARE(page.mode(), AuthPageState::Register);
}

// The reset form takes a phone number or an e-mail address in one field. The last row is neither,
// so no request is expected and its answer goes unused.
void TestAuthPage::resetByEmail_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<Json>("answer");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<int>("requests");
    QTest::newRow("sent") << "m@example.com" << Json{{"error", false}} << "ایمیل بازیابی ارسال شد" << 1;
    QTest::newRow("refused with message")
        << "m@example.com" << Json{{"error", true}, {"message", "ایمیل ناشناس"}} << "ایمیل ناشناس" << 1;
    QTest::newRow("refused without message")
        << "m@example.com" << Json{{"error", true}} << "مشکلی پیش آمد! بعدا دوباره امتحان کنید." << 1;
    QTest::newRow("neither") << "maryam" << Json{} << "شماره موبایل یا ایمیل را درست وارد کنید" << 0;
}

void TestAuthPage::resetByEmail()
{
    QFETCH(QString, value);
    QFETCH(Json, answer);
    QFETCH(QString, toast);
    QFETCH(int, requests);
    f.answer("forget-password", answer);
    AuthPageState page(f.session.get(), nullptr);
    page.switchMode(AuthPageState::Reset);
    page.setPhoneText(value);
    velmora::waitFor(page.startReset());
    QCOMPARE(f.count("forget-password"), requests);
    if (requests)
        QCOMPARE(f.sent("forget-password"), (QMap<QString, QString>{{"email", value}}));
    QCOMPARE(f.lastToast(), toast);
    // The e-mail road has no code step; the page stays on its first step whatever the answer.
    QVERIFY(!page.codeSent());
}

void TestAuthPage::resetByCode()
{
    f.answer("send-otp", Json{{"error", false}});
    f.answer("verify-otp-reset", Json{{"error", true}, {"message", "کد غلط"}});
    AuthPageState page(f.session.get(), nullptr);
    page.switchMode(AuthPageState::Reset);
    page.setPhoneText(persianNumber);
    velmora::waitFor(page.startReset());
    // The same route serves sign-in and reset; the purpose field tells the service which one is
    // meant.
    QCOMPARE(f.sent("send-otp").value("purpose"), "reset");
    QVERIFY(page.codeSent());
    // The fourth digit sends nothing in this step.
    page.setCode("1234");
    // At sign-in this call submits the code at once. Here the new password has still to be typed,
    // so the code must wait for finishReset().
    page.codeCompleted();
    QTest::qWait(30);
    QCOMPARE(f.count("verify-otp-reset"), 0);
    page.setField("password", "new pass");
    page.setField("rpassword", "new pass");
    velmora::waitFor(page.finishReset());
    QCOMPARE(f.sent("verify-otp-reset"),
             (QMap<QString, QString>{
                 {"phone", "09123456789"}, {"code", "1234"}, {"password", "new pass"}, {"Rpassword", "new pass"}}));
    QCOMPARE(f.lastToast(), QStringLiteral("کد غلط"));
    QCOMPARE(page.code(), "1234"); // kept without resetStage
    // With resetStage the code is emptied, but the page stays on the code step. At sign-in the
    // same flag leads back to the phone number instead.
    f.answer("verify-otp-reset", Json{{"error", true}, {"resetStage", true}});
    velmora::waitFor(page.finishReset());
    QCOMPARE(page.code(), QString());
    QVERIFY(page.codeSent());
    f.answer("verify-otp-reset", Json{{"error", false}});
    velmora::waitFor(page.finishReset());
    QCOMPARE(f.lastToast(), QStringLiteral("رمز عبور تغییر کرد؛ وارد شوید"));
    // A finished reset does not sign the user in; it opens the password form with the fields
    // emptied.
    QCOMPARE(page.mode(), AuthPageState::Password);
    QCOMPARE(page.field("password"), QString());
}

void TestAuthPage::modeChangesEmptyTheForms()
{
    f.answer("send-otp", Json{{"error", false}});
    AuthPageState page(f.session.get(), nullptr);
    QSignalSpy fields(&page, &AuthPageState::fieldsChanged);
    page.setField("username", "maryam");
    page.setField("password", "x");
    page.switchMode(AuthPageState::Register);
    page.switchMode(AuthPageState::Password);
    QCOMPARE(page.field("username"), QString());
    QCOMPARE(page.field("password"), QString());
    // Two setField() and two switchMode() calls have been made, and the signal is expected exactly
    // twice in all.
    QCOMPARE(fields.count(), 2);
    page.switchMode(AuthPageState::Otp);
    page.setPhoneText("09123456789");
    velmora::waitFor(page.sendOtp("login"));
    page.setCode("12");
    // "تغییر شماره" keeps the code and the countdown.
    page.changeNumber();
    QVERIFY(!page.codeSent());
    QCOMPARE(page.code(), "12");
    QVERIFY(page.countdown() > 0);
    // Asks for a code again because changeNumber() has already left the code step; without this
    // the codeSent() check after the tab click would prove nothing.
    velmora::waitFor(page.sendOtp("login"));
    // The selected tab again: back to the phone step, the code emptied.
    page.switchMode(AuthPageState::Otp);
    QVERIFY(!page.codeSent());
    QCOMPARE(page.code(), QString());
    QCOMPARE(page.phoneText(), "09123456789");
    // The countdown belongs to the code already sent, so leaving the step must not reset it;
    // otherwise a new code could be asked for too early.
    QVERIFY(page.countdown() > 0);
}

void TestAuthPage::answerAfterThePageIsGoneChangesNothing()
{
    // The answer is held back so that the page can be destroyed while its request is open.
    f.answer("verify-otp-login", signedInAnswer, 150ms);
    f.answer("send-otp", Json{{"error", false}});
    f.router->push("/auth");
    auto page = std::make_unique<AuthPageState>(f.session.get(), nullptr);
    page->switchMode(AuthPageState::Otp);
    page->setPhoneText("09123456789");
    velmora::waitFor(page->sendOtp("login"));
    page->setCode("1234");
    page->start(AuthPageState::VerifyLogin);
    // Waits until the service has the request. Destroying the page earlier could stop it from
    // being sent, and the test would pass without covering the late answer.
    QTRY_COMPARE(f.count("verify-otp-login"), 1);
    page.reset();
    // Well beyond the 150 ms delay, so the answer has had time to arrive and be ignored.
    QTest::qWait(400);
    QVERIFY(!f.session->isLoggedIn());
    QCOMPARE(f.router->currentLocation(), "/auth");
}

// Covers both ways of leaving the sign-in page, going back to the page below and replacing the
// single entry; neither may touch a page opened on top.
void TestAuthPage::coveredPageDoesNotNavigate_data()
{
    QTest::addColumn<QStringList>("below");
    QTest::newRow("pushed from a page") << QStringList{"/title/5"};
    QTest::newRow("only entry") << QStringList{};
}

// The answer arrives after another page was opened over the sign-in page: the
// user signs in, and the page on top stays.
void TestAuthPage::coveredPageDoesNotNavigate()
{
    QFETCH(QStringList, below);
    for (const QString &l : below)
        f.router->push(l);
    if (below.isEmpty())
        f.router->replace("/auth");
    else
        f.router->push("/auth");
    f.answer("app-quicklogin-redeem", signedInAnswer);
    AuthPageState page(f.session.get(), nullptr);
    page.setField("quick", "ABC123");
    // The task is kept instead of waited for, so that /vip can be pushed before the answer is
    // handled.
    auto login = page.quickLogin();
    f.router->push("/vip");
    // Measured with /vip on top. The same depth and location afterwards show that nothing was
    // popped, pushed or replaced.
    const int depth = f.router->depth();
    velmora::waitFor(std::move(login));
    QVERIFY(f.session->isLoggedIn());
    QCOMPARE(f.lastToast(), QStringLiteral("با موفقیت وارد شدید"));
    QCOMPARE(f.router->currentLocation(), "/vip");
    QCOMPARE(f.router->depth(), depth);

    // Nor does the signed-in check of a page that is not on top.
    page.leaveIfSignedIn();
    QCOMPARE(f.router->currentLocation(), "/vip");
    QCOMPARE(f.router->depth(), depth);
}

void TestAuthPage::signedInUserGoesToTheProfile()
{
    // init() started the fixture signed out. It is stopped and started again with an accepted
    // token, so the session is signed in before the page exists.
    f.stop();
    f.start(authKeys, "good");
    f.router->push("/auth");
    AuthPageState page(f.session.get(), nullptr);
    page.leaveIfSignedIn();
    QCOMPARE(f.router->currentLocation(), "/profile");
    // The starting entry and /profile: the profile replaces /auth, so going back does not lead to
    // the sign-in form.
    QCOMPARE(f.router->depth(), 2);
}

void TestAuthPage::supportLink()
{
    // Without a support address in the settings the link is empty.
    AuthPageState none(f.session.get(), nullptr);
    QCOMPARE(none.supportUrl(), QString());
    f.stop();
    // Settings are handed over when the fixture starts, so changing one takes a restart. The empty
    // token keeps the user signed out, and the function fills in the support address.
    f.start(authKeys, {}, [](AppSettings &s) { s.supportTelegram = "https://t.me/help"; });
    AuthPageState page(f.session.get(), nullptr);
    QCOMPARE(page.supportUrl(), "https://t.me/help");
    QCOMPARE(page.supportLabel(), QStringLiteral("پشتیبانی"));
}

QTEST_GUILESS_MAIN(TestAuthPage)
#include "tst_authpage.moc"
