/*
 * Checks what the account pages' state classes show, send and do next, without any QML. init()
 * gives each test a fresh fake service, points the session link and the account services at it,
 * and has actions such as signing out written to `calls` in the order they happen. A test usually
 * sets the service's answer, runs a state's coroutine to its end with waitFor(), and compares the
 * request's body, the last toast and `calls`. cleanup() detaches the hooks and fails the test if
 * the service noted a problem.
 */
#include "pages/account/deleteaccountstate.h"
#include "pages/account/newrequeststate.h"
#include "pages/account/profileeditstate.h"
#include "pages/account/profilestate.h"
#include "pages/account/requestsstate.h"

#include "core/base/tasks.h"
#include "core/boot/seams.h"
#include "core/net/request.h"
#include "core/query/querycache.h"
#include "support/waits.h"
#include "ui/toastcontroller.h"

#include "support/answeringdialogs.h"
#include "support/fakeservice.h"
#include "support/pagetestutil.h"
#include "support/testutil.h"

#include <QSignalSpy>
#include <QTest>

using namespace velmora;
using velmora::testing::AnsweringDialogs;
using velmora::testing::FakeRequest;
using velmora::testing::FakeResponse;
using velmora::testing::FakeService;
using velmora::testing::lastToast;

namespace {

// Goes through the same fromJson() as a user from the service, so rows can try missing fields and
// numbers written as text.
UserInfo userOf(const QByteArray &json)
{
    return UserInfo::fromJson(makeRef(Json::parse(json.toStdString())));
}

} // namespace

class TestAccount : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void summary_data();
    void summary();
    void dashboardFollowsTheSession();
    void signOut_data();
    void signOut();
    void editFormFieldsAndSave_data();
    void editFormFieldsAndSave();
    void editFormKeepsTypingForTheSameAccount();
    void deleteAccount_data();
    void deleteAccount();

    void requestRows_data();
    void requestRows();
    void requestList();
    void newRequestFields();
    void newRequestSuccessIsStrict_data();
    void newRequestSuccessIsStrict();
    void sentRequestReloadsTheList_data();
    void sentRequestReloadsTheList();

private:
    std::unique_ptr<FakeService> service;
    std::unique_ptr<SessionLink> link;
    // Read through a hook at the moment a state asks, so a test changes it and then calls sync().
    std::optional<UserInfo> user;
    bool freeMode = false;
    // One text per action, with its argument after a space; comparing the whole list checks the
    // order too.
    QStringList calls;
};

void TestAccount::initTestCase()
{
    // The fake service gets the same key in init(), so both sides sign alike.
    setSigningKey(velmora::testing::testKey);
}

void TestAccount::init()
{
    service = std::make_unique<FakeService>();
    QVERIFY(service->listen());
    service->setSigningKey(velmora::testing::testKey);
    link = std::make_unique<SessionLink>();
    // Looks up `service` on each call, so the URL belongs to the service of the running test.
    link->route = [this](const QString &key) -> std::optional<QString> { return service->url("/r/" + key); };
    link->isLoggedIn = [] { return true; };
    sessionLink = link.get();
    // Answers cached by an earlier test would otherwise stand in for requests this one expects.
    QueryCache::clear();
    user.reset();
    freeMode = false;
    calls.clear();
    AccountServices &s = accountServices();
    // These hooks hold `this` and read the members when called; cleanup() takes them out again.
    s.user = [this] { return user; };
    s.freeMode = [this] { return freeMode; };
    s.refreshUser = [this] { calls << "refresh"; };
    s.signOut = [this] { calls << "signOut"; };
    s.replacePage = [this](const QString &location) { calls << "replace " + location; };
    s.copyText = [this](const QString &text) { calls << "copy " + text; };
    s.route = [this](const QString &key) { return service->url("/r/" + key); };
    toast().clear();
}

void TestAccount::cleanup()
{
    resetAccountServices();
    // The link object itself lives on until the next init() replaces it, so the global pointer is
    // cleared first.
    sessionLink = nullptr;
    QVERIFY2(service->problems().isEmpty(), qPrintable(service->problems().join('\n')));
}

void TestAccount::summary_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("contact");
    QTest::addColumn<QString>("vipTitle");
    QTest::addColumn<QString>("expire");
    QTest::addColumn<double>("progress"); // -1: no bar

    QTest::newRow("nobody") << QByteArray("{}") << ""
                            << ""
                            << ""
                            << "اشتراک ویژه ندارید"
                            << "" << -1.0;
    // An empty display name falls back to the login, the letter is put in upper case, and e-mail
    // and phone are joined by a dot.
    QTest::newRow("login, Latin letter, both lines")
        << QByteArray(R"({"display_name":"","user_login":"kian","user_email":"k@example.invalid","phone":"0912"})")
        << "kian"
        << "K"
        << "k@example.invalid · 0912"
        << "اشتراک ویژه ندارید"
        << "" << -1.0;
    // The first character is U+1D4B6, four bytes in UTF-8 and two units in a QString. Taking one
    // unit as the letter would leave half a pair.
    QTest::newRow("surrogate pair kept whole")
        << QByteArray("{\"display_name\":\"\xF0\x9D\x92\xB6x\",\"phone\":\"0912\"}") << "\U0001D4B6x"
        << "\U0001D4B6"
        << "0912"
        << "اشتراک ویژه ندارید"
        << "" << -1.0;
    // Being VIP is enough for the title; without vipInfo there is neither an expiry line nor a
    // bar.
    QTest::newRow("VIP without info") << QByteArray(R"({"display_name":"سارا","vipUser":true})") << "سارا"
                                      << "س"
                                      << ""
                                      << "اشتراک ویژه فعال است"
                                      << "" << -1.0;
    // 150 percent is held to a full bar, 1.0.
    QTest::newRow("VIP over full") << QByteArray(
        R"({"vipUser":true,"vipInfo":{"expire":"1404/01/01","expire_percent":150}})")
                                   << ""
                                   << ""
                                   << ""
                                   << "اشتراک ویژه فعال است"
                                   << "اعتبار تا 1404/01/01" << 1.0;
    // -5 percent is held to 0.0, which is an empty bar and not a missing one.
    QTest::newRow("VIP below empty") << QByteArray(R"({"vipUser":true,"vipInfo":{"expire_percent":-5}})") << ""
                                     << ""
                                     << ""
                                     << "اشتراک ویژه فعال است"
                                     << "" << 0.0;
    // Both the flag and the percentage may come as text: "true" counts as VIP and "40" gives 0.4.
    QTest::newRow("VIP percent as text") << QByteArray(R"({"vipUser":"true","vipInfo":{"expire_percent":"40"}})") << ""
                                         << ""
                                         << ""
                                         << "اشتراک ویژه فعال است"
                                         << "" << 0.4;
    // The flag decides: expiry and percentage are ignored for a user who isn't VIP.
    QTest::newRow("not VIP with info") << QByteArray(
        R"({"vipUser":false,"vipInfo":{"expire":"x","expire_percent":50}})")
                                       << ""
                                       << ""
                                       << ""
                                       << "اشتراک ویژه ندارید"
                                       << "" << -1.0;
}

void TestAccount::summary()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, name);
    QFETCH(QString, letter);
    QFETCH(QString, contact);
    QFETCH(QString, vipTitle);
    QFETCH(QString, expire);
    QFETCH(double, progress);
    const ProfileSummary s = ProfileSummary::of(userOf(json));
    QCOMPARE(s.name, name);
    QCOMPARE(s.avatarLetter, letter);
    QCOMPARE(s.contactLine, contact);
    QCOMPARE(s.vipTitle, vipTitle);
    QCOMPARE(s.vipButton, s.vip ? QStringLiteral("تمدید اشتراک") : QStringLiteral("خرید اشتراک"));
    QCOMPARE(s.expireLine, expire);
    // The -1 of the data rows means no value at all, while 0.0 needs a value that is zero.
    QCOMPARE(s.progress.has_value(), progress >= 0);
    if (s.progress)
        QCOMPARE(*s.progress, progress);
    QCOMPARE(s.favorites, 0);
}

void TestAccount::dashboardFollowsTheSession()
{
    // Signed in without a user: empty until a refresh brings one.
    ProfileState state;
    // Building the state is what asks for the refresh; nothing else has been called yet.
    QCOMPARE(calls, QStringList({"refresh"}));
    QVERIFY(!state.hasUser());
    user = userOf(R"({"ID":4,"display_name":"سارا","invite_code":"AB12","comments_count":"7","tickets_count":2})");
    freeMode = true;
    // The state keeps its own copy until told, so the new user and free mode show up with this
    // call.
    state.sync();
    QVERIFY(state.hasUser());
    QVERIFY(state.freeMode());
    // comments_count came as the text "7" and tickets_count as a number; requests, absent from the
    // JSON, counts as 0.
    QCOMPARE(state.comments(), 7);
    QCOMPARE(state.tickets(), 2);
    QCOMPARE(state.requests(), 0);
    QCOMPARE(state.user().toMap().value("ID").toLongLong(), 4);
    state.copyInvite();
    QCOMPARE(calls.last(), QStringLiteral("copy AB12"));
    QCOMPARE(lastToast(), QStringLiteral("کد معرف کپی شد"));
}

void TestAccount::signOut_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QStringList>("done");
    // "refresh" comes from building the state. Signing out must come before the move to "/", and
    // cancelling leaves both undone.
    QTest::newRow("confirmed") << true << QStringList({"refresh", "signOut", "replace /"});
    QTest::newRow("cancelled") << false << QStringList({"refresh"});
}

void TestAccount::signOut()
{
    QFETCH(bool, confirm);
    QFETCH(QStringList, done);
    AnsweringDialogs dialogs;
    // Queued before the question is asked, since confirmSignOut() waits for its answer.
    dialogs.confirmAnswers = {confirm};
    ProfileState state;
    velmora::waitFor(state.confirmSignOut());
    QCOMPARE(dialogs.questions.size(), 1);
    QCOMPARE(dialogs.questions.front().title, QStringLiteral("از حساب کاربری خارج می‌شوید؟"));
    QCOMPARE(dialogs.questions.front().confirmLabel, QStringLiteral("خروج"));
    QCOMPARE(calls, done);
}

void TestAccount::editFormFieldsAndSave_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<bool>("saved");
    QTest::newRow("saved") << 200 << QByteArray("{}") << "اطلاعات ذخیره شد" << true;
    QTest::newRow("saved with a message") << 200 << QByteArray(R"({"message":"ok"})") << "ok" << true;
    // A refusal arrives with status 200, so it is the `error` field that tells it from a success.
    QTest::newRow("refused") << 200 << QByteArray(R"({"error":true,"message":"تکرار رمز یکسان نیست"})")
                             << "تکرار رمز یکسان نیست" << false;
    QTest::newRow("refused without a message") << 200 << QByteArray(R"({"error":true})") << defaultErrorText << false;
    // A failed request without a message ends in the same default text as a refusal without one.
    QTest::newRow("failed") << 502 << QByteArray("{}") << defaultErrorText << false;
}

void TestAccount::editFormFieldsAndSave()
{
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(QString, toast);
    QFETCH(bool, saved);
    // Set before submit(), which sends its request to this route.
    service->routeJson("/r/edit-profile", Json::parse(answer.toStdString()), status);
    ProfileEditState form;
    form.setUser(userOf(R"({"ID":4,"display_name":"سارا","first_name":"سارا","phone":"0912"})"));
    // The user has no last name in the JSON, which gives an empty field.
    QCOMPARE(form.lastname(), QString());
    form.setLastname(QStringLiteral(" احمدی "));
    form.setPassword(QStringLiteral("abc"));
    velmora::waitFor(form.submit());
    const FakeRequest *sent = service->lastRequest("/r/edit-profile");
    QVERIFY(sent);
    // Every field as typed, empty ones too, in the form's order; nothing is checked first.
    QCOMPARE(QString::fromUtf8(sent->body),
             QStringLiteral(R"({"displayname":"سارا","firstname":"سارا","lastname":" احمدی ","phone":"0912",)"
                            R"("password":"abc","Rpassword":""})"));
    QCOMPARE(lastToast(), toast);
    // The password is wiped only after a save, so a refused form can be sent again without typing
    // it anew; the other fields stay in both cases.
    QCOMPARE(form.password(), saved ? QString() : QStringLiteral("abc"));
    QCOMPARE(form.lastname(), QStringLiteral(" احمدی "));
    // A save changes the user, so the session is asked to fetch it again; a refusal must not do
    // that.
    QCOMPARE(calls.contains("refresh"), saved);
    QVERIFY(!form.busy());
}

void TestAccount::editFormKeepsTypingForTheSameAccount()
{
    ProfileEditState form;
    form.setUser(QVariant(QVariantMap{{"ID", 4}, {"display_name", "سارا"}}));
    form.setDisplayname(QStringLiteral("سارا ج"));
    // The ID is 4.0 after 4 and must still count as the same account. The form is then left alone
    // as a whole: the typed name stays, and the new phone "1" isn't filled in either.
    form.setUser(QVariant(QVariantMap{{"ID", 4.0}, {"display_name", "سارا"}, {"phone", "1"}})); // refreshed
    QCOMPARE(form.displayname(), QStringLiteral("سارا ج"));
    QCOMPARE(form.phone(), QString());
    // A different ID replaces even typed text, so one account's edits can't be saved to another.
    form.setUser(QVariant(QVariantMap{{"ID", 5}, {"display_name", "علی"}})); // another account
    QCOMPARE(form.displayname(), QStringLiteral("علی"));
}

void TestAccount::deleteAccount_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("deleted") << 200 << QByteArray("{}") << "حساب کاربری حذف شد" << true;
    QTest::newRow("deleted with a message") << 200 << QByteArray(R"({"message":"خداحافظ"})") << "خداحافظ" << true;
    // Without a message a refusal is taken for a wrong password, the text shown here.
    QTest::newRow("wrong password") << 200 << QByteArray(R"({"error":true})") << "رمز عبور اشتباه است" << false;
    QTest::newRow("refused with a message") << 200 << QByteArray(R"({"error":true,"message":"نه"})") << "نه" << false;
    // A failed request's own message is shown as well, not just one that came with status 200.
    QTest::newRow("failed") << 500 << QByteArray(R"({"message":"خراب"})") << "خراب" << false;
}

void TestAccount::deleteAccount()
{
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(QString, toast);
    QFETCH(bool, deleted);
    service->routeJson("/r/delete-account", Json::parse(answer.toStdString()), status);
    DeleteAccountState dialog;
    // Connected before the first submit(), so a signal from any of the calls below is counted.
    QSignalSpy closed(&dialog, &DeleteAccountState::deleted);
    velmora::waitFor(dialog.submit()); // no password: nothing
    QVERIFY(service->requests().isEmpty());
    // The leading space is part of the password: it makes the form ready to send and must arrive
    // untrimmed.
    dialog.setPassword(QStringLiteral(" pw"));
    QVERIFY(dialog.canSubmit());
    // The task is kept without waiting, to look at the dialog while its request is under way.
    // submit() runs up to its first wait at once, so canSubmit() is already false on the next
    // line.
    auto task = dialog.submit();
    QVERIFY(!dialog.canSubmit());
    velmora::waitFor(dialog.submit()); // a second Enter while sending
    velmora::waitFor(std::move(task));
    // One request for three calls of submit(): the first had no password and the last found one
    // being sent.
    QCOMPARE(service->requestCount("/r/delete-account"), 1);
    QCOMPARE(QString::fromUtf8(service->lastRequest("/r/delete-account")->body),
             QStringLiteral(R"({"password":" pw"})"));
    QCOMPARE(lastToast(), toast);
    QCOMPARE(closed.count(), deleted ? 1 : 0);
    // On success the session ends before the page is replaced; on failure neither happens, and the
    // user stays where they are.
    QCOMPARE(calls, deleted ? QStringList({"signOut", "replace /"}) : QStringList());
    // Unlike the profile form, this one keeps the password whatever the answer was.
    QCOMPARE(dialog.password(), QStringLiteral(" pw"));
    QVERIFY(!dialog.busy());
}

void TestAccount::requestRows_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("release");
    QTest::addColumn<QString>("answer");
    // The year comes as the number 2020 and is shown as text; the manager's answer gets a prefix.
    QTest::newRow("film") << QByteArray(R"({"ID":1,"type":"movie","release":2020,"message":"اضافه شد"})") << "فیلم"
                          << "2020"
                          << "پاسخ مدیر: اضافه شد";
    // Text of nothing but spaces counts as missing: no year, and the line for a request without an
    // answer.
    QTest::newRow("series, blank release and answer")
        << QByteArray(R"({"ID":2,"type":"serie","release":"  ","message":" "})") << "سریال"
        << ""
        << "هنوز پاسخی ثبت نشده است.";
    // A type without a label of its own is shown as the service wrote it.
    QTest::newRow("other type") << QByteArray(R"({"type":"anime"})") << "anime"
                                << ""
                                << "هنوز پاسخی ثبت نشده است.";
    // Odd or missing fields must still give a row that can be shown.
    QTest::newRow("no type") << QByteArray(R"({"ID":true})") << ""
                             << ""
                             << "هنوز پاسخی ثبت نشده است.";
}

void TestAccount::requestRows()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, type);
    QFETCH(QString, release);
    QFETCH(QString, answer);
    const RequestRow row = RequestRow::of(Json::parse(json.toStdString()));
    QCOMPARE(row.typeLabel, type);
    QCOMPARE(row.release, release);
    QCOMPARE(row.answer, answer);
}

void TestAccount::requestList()
{
    Json items = Json::array();
    for (int i = 1; i <= 20; ++i)
        items.push_back(Json{{"ID", i}, {"title", "t"}});
    // 20 rows of a total of 57: the service holds more than it sends, which is what the note is
    // about.
    service->routeJson("/r/user-requests", Json{{"items", items}, {"count", 57}});
    RequestsState list;
    // The list starts loading when it is built, so the test only has to wait.
    QTRY_COMPARE(list.count(), 20);
    QCOMPARE(QString::fromUtf8(service->lastRequest("/r/user-requests")->body), QStringLiteral("{}"));
    // The note names the 20 rows shown, not the total of 57.
    QCOMPARE(list.cappedNote(), QStringLiteral("فقط 20 درخواست آخر نمایش داده می‌شود."));
    const auto expanded = [&list](int row) { return list.data(list.index(row), RequestsState::ExpandedRole).toBool(); };
    // toggle() takes the request's ID as text, not its row. The IDs start at 1, so "3" is row 2.
    list.toggle("3");
    QVERIFY(expanded(2));
    // Opening "5" closes "3": one row is open at a time.
    list.toggle("5");
    QVERIFY(!expanded(2));
    QVERIFY(expanded(4));
    // The same ID a second time closes its row and leaves none open.
    list.toggle("5");
    QVERIFY(!expanded(4));

    // As many as the total, or none at all: no note.
    service->routeJson("/r/user-requests", Json{{"items", items}, {"count", 20}});
    list.retry();
    // Waits on the total, which goes from 57 to 20. The row count is 20 before and after, so
    // waiting on that would end before the reload had come in.
    QTRY_COMPARE(list.total(), 20);
    QVERIFY(list.cappedNote().isEmpty());
    // The answer has no `items` at all, which reads as an empty list. Though 0 is less than the
    // total of 5, there must be no note.
    service->routeJson("/r/user-requests", Json{{"count", 5}});
    list.retry();
    QTRY_COMPARE(list.count(), 0);
    QVERIFY(list.cappedNote().isEmpty());
}

void TestAccount::newRequestFields()
{
    service->routeJson("/r/user-send-request", Json{{"success", true}});
    NewRequestState dialog;
    QCOMPARE(dialog.type(), QStringLiteral("movie"));
    // Spaces alone aren't a name, so the dialog can't be sent.
    dialog.setName(QStringLiteral("   "));
    QVERIFY(!dialog.canSend());
    dialog.setName(QStringLiteral(" Heat "));
    dialog.setType(QStringLiteral("serie"));
    QSignalSpy sent(&dialog, &NewRequestState::sent);
    velmora::waitFor(dialog.submit());
    // The fields are compared in the order sent. The name " Heat " arrives trimmed as "Heat", and
    // the year, never typed, is sent as an empty field instead of being left out.
    const auto fields = service->lastRequest("/r/user-send-request")->formFields();
    QCOMPARE(fields.size(), 3);
    QCOMPARE(fields[0], qMakePair(QStringLiteral("title"), QStringLiteral("Heat")));
    QCOMPARE(fields[1], qMakePair(QStringLiteral("release"), QString()));
    QCOMPARE(fields[2], qMakePair(QStringLiteral("type"), QStringLiteral("serie")));
    QCOMPARE(sent.count(), 1);
    QCOMPARE(lastToast(), QStringLiteral("درخواست ثبت شد"));
}

void TestAccount::newRequestSuccessIsStrict_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("toast");
    // Success is `true` or the text "true" and nothing else: 1, "1" and a missing field are
    // refusals, even with status 200.
    QTest::newRow("true") << 200 << QByteArray(R"({"success":true,"msg":"ثبت شد"})") << true << "ثبت شد";
    // A `msg` of spaces counts as none, so the standard text is shown in its place.
    QTest::newRow("text true") << 200 << QByteArray(R"({"success":"true","msg":" "})") << true << "درخواست ثبت شد";
    QTest::newRow("one") << 200 << QByteArray(R"({"success":1})") << false << "ثبت درخواست ممکن نشد";
    QTest::newRow("text one") << 200 << QByteArray(R"({"success":"1","msg":"تکراری"})") << false << "تکراری";
    QTest::newRow("missing") << 200 << QByteArray("{}") << false << "ثبت درخواست ممکن نشد";
    // A failed request is explained by `message`, where the answers above use `msg`.
    QTest::newRow("failed") << 503 << QByteArray(R"({"message":"خراب"})") << false << "خراب";
}

void TestAccount::newRequestSuccessIsStrict()
{
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(bool, success);
    QFETCH(QString, toast);
    service->routeJson("/r/user-send-request", Json::parse(answer.toStdString()), status);
    NewRequestState dialog;
    dialog.setName(QStringLiteral("Heat"));
    dialog.setYear(QStringLiteral(" 1995 "));
    QSignalSpy sent(&dialog, &NewRequestState::sent);
    velmora::waitFor(dialog.submit());
    // The dialog tells of a sent request only on success, since that signal stands for a request
    // the service took.
    QCOMPARE(sent.count(), success ? 1 : 0);
    QCOMPARE(lastToast(), toast);
    // The name stays after either outcome, so a refused request can be sent again as it is.
    QCOMPARE(dialog.name(), QStringLiteral("Heat"));
    QVERIFY(!dialog.busy());
}

void TestAccount::sentRequestReloadsTheList_data()
{
    QTest::addColumn<bool>("answered");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<int>("fetches");
    // Two fetches: the one made when the list is built and the reload after sending. The other
    // rows stay at one.
    QTest::newRow("sent") << true << true << 2;
    QTest::newRow("cancelled") << true << false << 1;
    // No answer is queued for the form, which stands for a dialog closed without a result; the
    // list must treat it like a cancelled one.
    QTest::newRow("closed") << false << false << 1;
}

void TestAccount::sentRequestReloadsTheList()
{
    QFETCH(bool, answered);
    QFETCH(bool, sent);
    QFETCH(int, fetches);
    service->routeJson("/r/user-requests", Json{{"items", Json::array()}, {"count", 0}});
    AnsweringDialogs dialogs;
    if (answered)
        dialogs.formAnswers = {QVariantMap{{"sent", sent}}};
    RequestsState list;
    // The first load has to be over before the dialog is asked for, or a reload could join it and
    // the count would stay at one.
    QTRY_COMPARE(list.query()->state(), QueryBuilder::AsyncData);
    velmora::waitFor(list.askNewRequest());
    QCOMPARE(dialogs.forms.size(), 1);
    QVERIFY(dialogs.forms.front().toString().endsWith("/NewRequestDialog.qml"));
    // The state may still be the one from before the reload, so the request count below is waited
    // for too.
    QTRY_COMPARE(list.query()->state(), QueryBuilder::AsyncData);
    QTRY_COMPARE(service->requestCount("/r/user-requests"), fetches);
    // The reload the service has seen may still be on its way back: the next
    // case's list would join it instead of asking its own service.
    QTRY_VERIFY(!QueryCache::isRunning(list.query()->queryKey()));
}

// Runs on a QCoreApplication, so the tests need no display; nothing here may create a window.
QTEST_GUILESS_MAIN(TestAccount)
#include "tst_account.moc"
