/*
 * Checks the decisions behind the shell without drawing it. The plain rules for keys, mouse
 * buttons, account, tooltip and rail are functions of their arguments, so they run as tables or
 * lists of inputs and expected results. The page stack model is fed by a local AppRouter and
 * compared by entry id after each change, including the short time a popped page stays on. The
 * last test works on the shared ShellContext and RouterScope instances, so it has to stop the
 * context before it ends.
 */
#include "shell/pagestackmodel.h"
#include "shell/shellcontext.h"
#include "shell/shellrules.h"
#include "support/metatypes.h"
#include "support/waits.h"
#include "ui/approuter.h"
#include "ui/routerscope.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace velmora;

namespace {
// Goes through fromJson(), so the account tests cover the reading of the JSON fields along with
// the rules built on them.
UserInfo user(const Json &json)
{
    return UserInfo::fromJson(makeRef(json));
}

// The entry ids in row order, root first. Comparing such lists before and after a change shows
// which rows were kept, since a new entry for the same location has another id.
QList<int> ids(const PageStackModel &model)
{
    QList<int> list;
    for (int row = 0; row < model.rowCount(); ++row)
        list << model.data(model.index(row), PageStackModel::EntryIdRole).toInt();
    return list;
}
} // namespace

class TestShellRules : public QObject
{
    Q_OBJECT

private slots:
    void keys_data();
    void keys();
    void backButton_data();
    void backButton();
    void account_data();
    void account();
    void updateTooltip_data();
    void updateTooltip();
    void railEntriesAndFreeMode();
    void pageStackKeepsEntriesThatStay();
    void contextProvidesInboxAndRouter();
};

void TestShellRules::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("action");
    // Actions, keys and modifiers travel through the table as plain ints; keys() casts the
    // modifiers back to their flags and the result to int.
    const int none = int(ShellKeyAction::None), search = int(ShellKeyAction::FocusSearch),
              back = int(ShellKeyAction::Back);
    QTest::newRow("Ctrl+K") << int(Qt::Key_K) << int(Qt::ControlModifier) << search;
    QTest::newRow("Ctrl+K on the keypad") << int(Qt::Key_K) << int(Qt::ControlModifier | Qt::KeypadModifier) << search;
    // Any modifier beyond the expected one turns the shortcut off; only the keypad flag is
    // overlooked.
    QTest::newRow("Ctrl+Shift+K") << int(Qt::Key_K) << int(Qt::ControlModifier | Qt::ShiftModifier) << none;
    QTest::newRow("Ctrl+Alt+K") << int(Qt::Key_K) << int(Qt::ControlModifier | Qt::AltModifier) << none;
    QTest::newRow("Ctrl+Meta+K") << int(Qt::Key_K) << int(Qt::ControlModifier | Qt::MetaModifier) << none;
    QTest::newRow("K") << int(Qt::Key_K) << int(Qt::NoModifier) << none;
    QTest::newRow("Alt+Left") << int(Qt::Key_Left) << int(Qt::AltModifier) << back;
    // Some platforms, macOS among them, set the keypad flag on arrow keys, so an exact comparison
    // of modifiers would miss Alt+Left there.
    QTest::newRow("Alt+Left, keypad flag") << int(Qt::Key_Left) << int(Qt::AltModifier | Qt::KeypadModifier) << back;
    QTest::newRow("Alt+Shift+Left") << int(Qt::Key_Left) << int(Qt::AltModifier | Qt::ShiftModifier) << none;
    QTest::newRow("Ctrl+Alt+Left") << int(Qt::Key_Left) << int(Qt::AltModifier | Qt::ControlModifier) << none;
    QTest::newRow("Left") << int(Qt::Key_Left) << int(Qt::NoModifier) << none;
    QTest::newRow("Alt+Right") << int(Qt::Key_Right) << int(Qt::AltModifier) << none;
    QTest::newRow("browser back") << int(Qt::Key_Back) << int(Qt::NoModifier) << back;
    QTest::newRow("Shift+browser back") << int(Qt::Key_Back) << int(Qt::ShiftModifier) << none;
}

void TestShellRules::keys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, action);
    QCOMPARE(int(shellKeyAction(key, Qt::KeyboardModifiers(modifiers))), action);
}

void TestShellRules::backButton_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<bool>("pops");
    // The set of buttons must be Back and nothing else, so Back together with another button does
    // not pop.
    QTest::newRow("back alone") << int(Qt::BackButton) << true;
    QTest::newRow("back with the primary button") << int(Qt::BackButton | Qt::LeftButton) << false;
    QTest::newRow("back with the forward button") << int(Qt::BackButton | Qt::ForwardButton) << false;
    QTest::newRow("primary") << int(Qt::LeftButton) << false;
    QTest::newRow("forward") << int(Qt::ForwardButton) << false;
}

void TestShellRules::backButton()
{
    QFETCH(int, buttons);
    QFETCH(bool, pops);
    QCOMPARE(isBackButtonPress(Qt::MouseButtons(buttons)), pops);
}

void TestShellRules::account_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QByteArray>("userJson");
    QTest::addColumn<bool>("freeMode");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("vip");
    QTest::newRow("signed out") << false << QByteArray() << false << "ورود" << false;
    QTest::newRow("display name") << true << QByteArray(R"({"display_name":"سارا","user_login":"sara"})") << false
                                  << "سارا" << false;
    // A display name of blanks counts as missing, so the label falls through to the login name;
    // with neither, the next row expects the general account label.
    QTest::newRow("login name") << true << QByteArray(R"({"display_name":"  ","user_login":"sara"})") << false << "sara"
                                << false;
    QTest::newRow("no names") << true << QByteArray(R"({"ID":5})") << false << "حساب کاربری" << false;
    // Empty JSON stands for no UserInfo at all: account() then passes an empty optional, unlike
    // the row above, where a user exists but has no names.
    QTest::newRow("no user") << true << QByteArray() << false << "حساب کاربری" << false;
    QTest::newRow("vip") << true << QByteArray(R"({"user_login":"sara","vipUser":true})") << false << "sara" << true;
    // Free mode hides the VIP mark although the user carries the flag; the label stays the same.
    QTest::newRow("vip in free mode") << true << QByteArray(R"({"user_login":"sara","vipUser":true})") << true << "sara"
                                      << false;
}

void TestShellRules::account()
{
    QFETCH(bool, signedIn);
    QFETCH(QByteArray, userJson);
    QFETCH(bool, freeMode);
    QFETCH(QString, label);
    QFETCH(bool, vip);
    std::optional<UserInfo> info;
    if (!userJson.isEmpty())
        info = user(Json::parse(userJson.toStdString()));
    QCOMPARE(accountLabel(signedIn, info), label);
    QCOMPARE(accountIsVip(info, freeMode), vip);
}

void TestShellRules::updateTooltip_data()
{
    // Optionals keep a text that is absent apart from one that is blank; the rows below expect
    // both to be left out.
    QTest::addColumn<std::optional<QString>>("title");
    QTest::addColumn<std::optional<QString>>("content");
    QTest::addColumn<QString>("tooltip");
    const std::optional<QString> none;
    QTest::newRow("both") << std::optional<QString>("نسخه تازه") << std::optional<QString>("رفع اشکال")
                          << "نسخه تازه — رفع اشکال";
    QTest::newRow("title") << std::optional<QString>("نسخه تازه") << none << "نسخه تازه";
    QTest::newRow("content") << none << std::optional<QString>("رفع اشکال") << "رفع اشکال";
    QTest::newRow("neither") << none << none << "";
    // The blank title is dropped together with the dash, so the tooltip does not begin with a
    // separator.
    QTest::newRow("blank title") << std::optional<QString>(" ") << std::optional<QString>("رفع اشکال") << "رفع اشکال";
}

void TestShellRules::updateTooltip()
{
    QFETCH(std::optional<QString>, title);
    QFETCH(std::optional<QString>, content);
    QFETCH(QString, tooltip);
    // The qualifier is needed: inside this class the bare name finds the test slot, which hides
    // the function under test.
    QCOMPARE(velmora::updateTooltip(OptionalUpdate{"2.0.0", "https://example.org", title, content}), tooltip);
}

void TestShellRules::railEntriesAndFreeMode()
{
    auto locations = [](bool freeMode) {
        QStringList list;
        for (const RailEntry &e : railEntries(freeMode))
            list << e.to;
        return list;
    };
    QCOMPARE(locations(false),
             (QStringList{"/", "/movies", "/series", "/reels", "/categories", "/collections", "/lists", "/watchlist",
                          "/downloads", "/vip", "/profile", "/settings"}));
    // Free mode takes out /vip alone and keeps the order of the rest, 11 entries instead of 12.
    QCOMPARE(locations(true),
             (QStringList{"/", "/movies", "/series", "/reels", "/categories", "/collections", "/lists", "/watchlist",
                          "/downloads", "/profile", "/settings"}));
    QStringList badged;
    for (const RailEntry &e : railEntries(false))
        if (e.downloads)
            badged << e.to;
    QCOMPARE(badged, QStringList{"/downloads"});
}

// Pages are keyed by entry id: only entries that are new get rows, only
// entries that left lose theirs, and the model never resets for a stack change.
void TestShellRules::pageStackKeepsEntriesThatStay()
{
    AppRouter router;
    PageStackModel model;
    // Watches the model's signals and indexes through every change below, and reports a broken one
    // as a test failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRouter(&router);
    // The spies start after setRouter(), so they count only what the stack changes cause.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // A new router already holds its root entry, which has id 0.
    QCOMPARE(ids(model), QList<int>{0});
    QVERIFY(model.data(model.index(0), PageStackModel::IsTopRole).toBool());

    router.push("/movies");
    router.push("/series");
    const QList<int> three = ids(model);
    QCOMPARE(three.size(), 3);
    QVERIFY(!model.data(model.index(1), PageStackModel::IsTopRole).toBool());
    QVERIFY(model.data(model.index(2), PageStackModel::IsTopRole).toBool());

    // A replace keeps the depth but makes a new entry, so the top row gets a new id while the two
    // beneath keep theirs.
    router.replace("/reels");
    QCOMPARE(ids(model).mid(0, 2), three.mid(0, 2));
    QVERIFY(ids(model)[2] != three[2]);
    QCOMPARE(model.data(model.index(2), PageStackModel::LocationRole).toUrl(), QUrl("/reels"));

    // A pop keeps the page that left as the last row while it fades out,
    // flagged as leaving; the page beneath is the top at once.
    const int reels = ids(model)[2];
    router.pop();
    QCOMPARE(ids(model), (QList<int>{three[0], three[1], reels}));
    QVERIFY(model.data(model.index(1), PageStackModel::IsTopRole).toBool());
    QVERIFY(!model.data(model.index(2), PageStackModel::IsTopRole).toBool());
    QVERIFY(model.data(model.index(2), PageStackModel::LeavingRole).toBool());
    QVERIFY(!model.data(model.index(1), PageStackModel::LeavingRole).toBool());
    // The leave ends on a timer, so this waits for it. The checks above must run first, before the
    // event loop gets a chance to remove the row.
    QTRY_COMPARE(ids(model), three.mid(0, 2));
    QVERIFY(model.data(model.index(1), PageStackModel::IsTopRole).toBool());

    // Another change ends a leave at once: the leaving row goes first.
    router.push("/reels");
    router.pop();
    // Two entries plus the leaving /reels make 3 rows. The next pop removes /reels and lets
    // /movies leave in turn, so there are 2 rows, of which one is an entry.
    QCOMPARE(model.rowCount(), 3);
    router.pop();
    QCOMPARE(ids(model), (QList<int>{three[0], three[1]}));
    QVERIFY(model.data(model.index(1), PageStackModel::LeavingRole).toBool());
    QVERIFY(model.data(model.index(0), PageStackModel::IsTopRole).toBool());
    router.push("/movies");
    // The push ends the leave of the old /movies row. The new entry has the same location but
    // takes no row over: the count stays 2 and the id differs.
    QCOMPARE(model.rowCount(), 2);
    QVERIFY(!model.data(model.index(0), PageStackModel::IsTopRole).toBool());
    QVERIFY(model.data(model.index(1), PageStackModel::IsTopRole).toBool());
    QVERIFY(ids(model)[1] != three[1]);
    router.pop();
    QTRY_COMPARE(model.rowCount(), 1);

    // Without a leave time a pop removes the row at once.
    model.setLeaveMs(0);
    router.push("/movies");
    router.pop();
    QCOMPARE(model.rowCount(), 1);
    // Back to the usual leave time after the immediate pop.
    model.setLeaveMs(ShellRules::pageFadeOutMs);

    // Beyond the cap the oldest entry above the root goes; the rest stay.
    for (int i = 0; i < AppRouter::maxEntries; ++i)
        router.push(QStringLiteral("/title/%1").arg(i));
    // The root and maxEntries pushes are one more than the cap, so one entry goes: /title/0, the
    // oldest above the root. Nothing is leaving here, so the rows must match the router's entries
    // one to one.
    QCOMPARE(model.rowCount(), AppRouter::maxEntries);
    QList<int> routerIds;
    for (const RouterEntry &e : router.entries())
        routerIds << e.id;
    QCOMPARE(ids(model), routerIds);
    QCOMPARE(ids(model).first(), 0);
    QCOMPARE(resets.count(), 0);
    QVERIFY(removed.count() >= 2);
}

void TestShellRules::contextProvidesInboxAndRouter()
{
    ShellContext *context = ShellContext::instance();
    // Before start() there is no session, and the getters have to answer without one: the sign-in
    // label and the built-in name.
    QCOMPARE(context->session(), nullptr);
    QCOMPARE(context->accountLabel(), QStringLiteral("ورود"));
    QCOMPARE(context->appNameFa(), QStringLiteral("ولمورا"));

    BootResult result;
    result.settings.appNameFa = QStringLiteral("نام سرویس");
    // Free mode is set together with a VIP user, so the accountVip() check below shows which of
    // the two wins.
    result.settings.freeMode = true;
    result.token = QStringLiteral("token");
    result.user = user(Json{{"display_name", "سارا"}, {"vipUser", true}});
    // The context hands back this very pointer, so the session, a local, has to outlive its use:
    // stop() comes before the end of the test.
    Session session(std::move(result));
    context->start(&session);
    QCOMPARE(context->session(), &session);
    QVERIFY(context->notifications());
    QVERIFY(RouterScope::instance()->router());
    QCOMPARE(context->accountLabel(), QStringLiteral("سارا"));
    QVERIFY(!context->accountVip()); // free mode
    QVERIFY(context->freeMode());
    QCOMPARE(context->appNameFa(), QStringLiteral("نام سرویس"));
    QVERIFY(!context->hasUpdate());

    // Made after start(), so only the sign-out is counted. The session is still set at that point;
    // the label changes because it is no longer signed in.
    QSignalSpy account(context, &ShellContext::accountChanged);
    session.signOut();
    QCOMPARE(account.count(), 1);
    QCOMPARE(context->accountLabel(), QStringLiteral("ورود"));

    context->stop();
    QCOMPARE(context->session(), nullptr);
    QCOMPARE(context->notifications(), nullptr);
    // start() brought up the shared router as well, and stop() takes it down with the session and
    // the notifications.
    QCOMPARE(RouterScope::instance()->router(), nullptr);
}

QTEST_MAIN(TestShellRules)
#include "tst_shellrules.moc"
