/*
 * Runs the real application QML in a window against a scripted boot, and checks what the user sees
 * for each way the boot can end. Each test gives the AppBoot singleton a function that returns the
 * boot() coroutine with a chosen outcome, calls start(), and waits for the phase and the items
 * that follow from it. Items are found by object name and clicked through the window, as a user
 * would. The gate, the storage, the hooks and the external system are shared by the whole process,
 * so init() and cleanup() or the test itself put them back.
 */
#include "app/appboot.h"
#include "app/startoptions.h"
#include "app/startup.h"
#include "core/base/applog.h"
#include "core/base/hooks.h"
#include "core/base/tasks.h"
#include "core/links/mediaactions.h"
#include "core/store/storage.h"
#include "core/system/externalapps.h"
#include "core/system/presence.h"
#include "fakebackend.h"
#include "player/playercontroller.h"
#include "shell/shellcontext.h"
#include "support/qmlwarnings.h"
#include "support/waits.h"
#include "ui/fonts.h"
#include "ui/routerscope.h"
#include "ui/rtl.h"

#include <QCoroTimer>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The QML modules are linked in statically: without these references the linker may drop their
// plugins and the imports would fail.
Q_IMPORT_QML_PLUGIN(Velmora_AppPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_StatePlugin)
Q_IMPORT_QML_PLUGIN(Velmora_UiPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_PagesPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_PlayerPlugin)

using namespace velmora;
using namespace std::chrono_literals;

namespace {

enum class Outcome { Ready, Failed, Unexpected, BlockedWithFeed, BlockedWithSite, BlockedBare, ReadyWithOffer };

// The scripted boot: it either throws the error of the outcome or returns settings for the shell.
// The arguments given to BlockedError decide which button the blocked screen offers.
QCoro::Task<BootResult> boot(Outcome outcome)
{
    // Suspends before any outcome, so start() returns while the phase is still Booting. The checks
    // made right after start() rely on this.
    co_await QCoro::sleepFor(1ms);
    switch (outcome) {
    case Outcome::Ready: break;
    // The tag in the text is there for outcomes(), which expects it on screen as typed and not as
    // bold type.
    case Outcome::Failed: throw BootError(QStringLiteral("اتصال برقرار نشد <b>"));
    case Outcome::Unexpected: throw std::runtime_error("broken");
    // Carries both a site and a feed, so its row also shows that the feed wins: only the install
    // button is expected.
    case Outcome::BlockedWithFeed:
        throw BlockedError(QStringLiteral("عنوان"), QStringLiteral("پیام"), QStringLiteral("https://example.org/app"),
                           QStringLiteral("http://127.0.0.1:9/feed"));
    case Outcome::BlockedWithSite:
        throw BlockedError(QStringLiteral("عنوان"), QStringLiteral("پیام"), QStringLiteral("https://example.org/app"),
                           std::nullopt);
    case Outcome::BlockedBare:
        throw BlockedError(QStringLiteral("عنوان"), QStringLiteral("پیام"), std::nullopt, std::nullopt);
    }
    BootResult result;
    result.settings.appNameFa = QStringLiteral("نام سرویس");
    // updateDialogOpeners() looks for these values again: the feed address as the dialog's
    // endpoint, the offer's address as its siteUrl.
    if (outcome == Outcome::ReadyWithOffer) {
        result.settings.platform = QStringLiteral("windows");
        result.settings.optionalUpdate = true;
        result.settings.optionalUpdateVersion = QStringLiteral("99.0");
        result.settings.optionalUpdateUrl = QStringLiteral("https://example.org/offer");
        result.settings.appRouts.insert(QStringLiteral("windows-update"), QStringLiteral("http://127.0.0.1:9/feed"));
    }
    co_return result;
}

} // namespace

// Lets an Outcome travel in a QVariant, which the test's data columns need. It specialises a Qt
// template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Outcome)

class TestBootGate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void outcomes_data();
    void outcomes();
    void retryShowsTheSpinnerThenTheShell();
    void firstScreensDrawWithoutEffects();
    void sitePageOpensThroughOpenExternal();
    void updateDialogOpeners();
    void playerCoversTheShellAndGivesTheKeysBack();

private:
    // The update dialog on screen (the view of UpdateDialog), or null.
    QQuickItem *updateDialog() const
    {
        // Searched from the window's content item, which is above the root object. A card that
        // exists but is hidden counts as no dialog, so null covers both never opened and closed.
        auto *card = view->contentItem()->findChild<QQuickItem *>(QStringLiteral("updateDialog"));
        return card && card->isVisible() ? card->parentItem() : nullptr;
    }
    QQuickItem *item(const char *name) const
    {
        return view->rootObject()->findChild<QQuickItem *>(QString::fromLatin1(name));
    }
    // Visible here includes the ancestors: an item inside a hidden parent is not shown. A missing
    // item is not shown either, so a negative check alone does not prove that the item exists.
    bool shown(const char *name) const
    {
        QQuickItem *found = item(name);
        return found && found->isVisible();
    }
    void click(QQuickItem *target)
    {
        // The centre is worked out from the item's present place and size: an item of 100 by 40 at
        // (10, 20) is clicked at (60, 40). The item must be laid out by then, or the click lands
        // elsewhere.
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre.toPoint());
    }

    // The items under the root (popups' content included) that draw through
    // a shader of their own or an offscreen pass: shader effects, their
    // sources and layers.
    QStringList effects() const
    {
        // Each entry is the chain of class names from the item up through its parents, ended once
        // it reaches 300 characters, so a failed check tells where the effect sits.
        QStringList found;
        for (QQuickItem *i : view->rootObject()->findChildren<QQuickItem *>()) {
            const bool layered = i->property("layer").value<QObject *>()
                && i->property("layer").value<QObject *>()->property("enabled").toBool();
            if (i->inherits("QQuickShaderEffect") || i->inherits("QQuickShaderEffectSource") || layered) {
                QString chain;
                for (QQuickItem *p = i; p && chain.size() < 300; p = p->parentItem())
                    chain += QString::fromLatin1(p->metaObject()->className()) + u' ';
                found << chain;
            }
        }
        return found;
    }

    // The directory holds the log and the storage, so it is made first and removed last.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<QQuickView> view;
};

void TestBootGate::initTestCase()
{
    // Once for the whole run, before init() makes the first view.
    velmora::testing::failOnQmlWarnings();
    registerFonts();
}

// Gives each test an empty data directory and a freshly loaded window. The boot is left to the
// test, which sets its boot function first and then calls start().
void TestBootGate::init()
{
    dir = std::make_unique<QTemporaryDir>();
    AppLog::init(dir->path());
    storage = velmora::waitFor(Storage::open(dir->path(), this));
    // The gate outlives the tests, so it is reset before the QML that shows its phase is loaded.
    AppBoot::instance()->reset();
    view = std::make_unique<QQuickView>();
    view->engine()->addImportPath(QStringLiteral("qrc:/"));
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->resize(1280, 800);
    view->setSource(QUrl(QStringLiteral("qrc:/Velmora/App/VelmoraApp.qml")));
    QCOMPARE(view->status(), QQuickView::Ready);
    view->show();
    // The tests send clicks and keys to this window and wait for its focus and frames, so it has
    // to be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
}

// Takes down what init() and the test set up, users before what they use: the window goes before
// the gate and the shell's context, the storage and the log before their directory.
void TestBootGate::cleanup()
{
    view.reset();
    AppBoot::instance()->reset();
    // Drops the test's function, which may hold a reference to a local of the test that has just
    // ended.
    AppBoot::instance()->setBootFunction({});
    ShellContext::instance()->stop();
    resetPresence();
    delete storage.data();
    AppLog::reset();
    dir.reset();
}

// One row for each way the boot can end. An empty title means that the title is hidden, an empty
// button that none of the three is shown. The ready row leaves all three texts empty because
// outcomes() returns before it reads them.
void TestBootGate::outcomes_data()
{
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<AppBoot::Phase>("phase");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    // The one button shown, if any: retry, install or site.
    QTest::addColumn<QString>("button");
    QTest::newRow("ready") << Outcome::Ready << AppBoot::Phase::Ready << ""
                           << ""
                           << "";
    QTest::newRow("boot error") << Outcome::Failed << AppBoot::Phase::Failed << ""
                                << "اتصال برقرار نشد <b>"
                                << "retryButton";
    // The exception's own text, "broken", is not what the user gets: the row expects a fixed
    // message instead.
    QTest::newRow("any other error") << Outcome::Unexpected << AppBoot::Phase::Failed << ""
                                     << "خطای غیرمنتظره رخ داد"
                                     << "retryButton";
    QTest::newRow("blocked, update feed") << Outcome::BlockedWithFeed << AppBoot::Phase::Blocked << "عنوان"
                                          << "پیام"
                                          << "installButton";
    QTest::newRow("blocked, site only") << Outcome::BlockedWithSite << AppBoot::Phase::Blocked << "عنوان"
                                        << "پیام"
                                        << "siteButton";
    QTest::newRow("blocked, neither") << Outcome::BlockedBare << AppBoot::Phase::Blocked << "عنوان"
                                      << "پیام"
                                      << "";
}

void TestBootGate::outcomes()
{
    QFETCH(Outcome, outcome);
    QFETCH(AppBoot::Phase, phase);
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(QString, button);

    AppBoot *gate = AppBoot::instance();
    // Captured by value, since the gate keeps the function after this scope.
    gate->setBootFunction([outcome] { return boot(outcome); });
    gate->start();
    // Booting: the logo, the tagline and the spinner.
    QCOMPARE(gate->phase(), AppBoot::Phase::Booting);
    QVERIFY(shown("bootSpinner"));
    QCOMPARE(item("tagline")->property("text").toString(), rtlText(QStringLiteral("مرجع دانلود فیلم و سریال")));
    QVERIFY(!shown("bootPanel"));

    // The first return to the event loop: only now can the boot's sleep end and the outcome
    // arrive.
    QTRY_COMPARE(gate->phase(), phase);
    if (phase == AppBoot::Phase::Ready) {
        QVERIFY(item("appShell"));
        QVERIFY(item("playerLayer"));
        // The boot screen must be gone from the tree, not just hidden, while the shell and the
        // player's layer exist. The name on the home page comes from the boot result's settings,
        // which shows that they reached the shell.
        QVERIFY(!item("bootScreen"));
        QVERIFY(RouterScope::instance()->router());
        QVERIFY(ShellContext::instance()->notifications());
        QCOMPARE(item("homeName")->property("text").toString(), rtlText(QStringLiteral("نام سرویس")));
        return;
    }
    QVERIFY(!shown("bootSpinner"));
    QVERIFY(shown("bootPanel"));
    QCOMPARE(shown("blockedTitle"), !title.isEmpty());
    if (!title.isEmpty())
        QCOMPARE(item("blockedTitle")->property("text").toString(), rtlText(title));
    // Shown as it came: plain text, never markup.
    QCOMPARE(item("bootMessage")->property("text").toString(), rtlText(message));
    QCOMPARE(item("bootMessage")->property("textFormat").toInt(), int(Qt::PlainText));
    const QHash<QString, QString> labels{
        {"retryButton", "تلاش مجدد"}, {"installButton", "نصب نسخه جدید"}, {"siteButton", "دریافت نسخه جدید"}};
    // Goes through all three buttons, so a second one shown by mistake fails too. For the row with
    // neither address the expected name is empty and all three must be hidden. The labels are
    // checked on the hidden buttons as well.
    for (auto it = labels.cbegin(); it != labels.cend(); ++it) {
        QCOMPARE(shown(qPrintable(it.key())), it.key() == button);
        QCOMPARE(item(qPrintable(it.key()))->property("label").toString(), it.value());
    }
    QVERIFY(!item("appShell"));
}

void TestBootGate::retryShowsTheSpinnerThenTheShell()
{
    AppBoot *gate = AppBoot::instance();
    int attempts = 0;
    // The counter is raised after the comparison: the first call sees 0 and fails, the second sees
    // 1 and succeeds.
    gate->setBootFunction([&attempts] { return boot(attempts++ == 0 ? Outcome::Failed : Outcome::Ready); });
    gate->start();
    QTRY_COMPARE(gate->phase(), AppBoot::Phase::Failed);
    QQuickItem *retry = item("retryButton");
    QVERIFY(retry && retry->isVisible());
    click(retry);
    // No wait is needed: the click is handled before click() returns, and the second boot is still
    // in its sleep.
    QCOMPARE(gate->phase(), AppBoot::Phase::Booting);
    QVERIFY(shown("bootSpinner"));
    QVERIFY(!shown("retryButton"));
    QTRY_COMPARE(gate->phase(), AppBoot::Phase::Ready);
    QVERIFY(item("appShell"));
    QCOMPARE(attempts, 2);
    // Once booted there is no way back to the boot screen.
    gate->start();
    QCOMPARE(gate->phase(), AppBoot::Phase::Ready);
    // Still 2: the start() above did not call the boot function a third time.
    QCOMPARE(attempts, 2);
}

void TestBootGate::firstScreensDrawWithoutEffects()
{
    // Under a software renderer every shader and offscreen pass costs a
    // compile before the frame that first shows it: the boot screen and the
    // shell as start-up makes them need none.
    AppBoot *gate = AppBoot::instance();
    gate->setBootFunction([] { return boot(Outcome::Ready); });
    gate->start();
    QVERIFY(shown("bootSpinner"));
    // Looked at twice: here with the boot screen up, and below as soon as the shell exists.
    QVERIFY2(effects().isEmpty(), qPrintable(effects().join(u'\n')));
    QTRY_VERIFY(item("appShell"));
    QVERIFY2(effects().isEmpty(), qPrintable(effects().join(u'\n')));
}

void TestBootGate::sitePageOpensThroughOpenExternal()
{
    // A machine with no browser to find: openExternal ends at the shell.
    QStringList opened;
    ExternalSystem &system = externalSystem();
    system.registeredCommands = [] { return QStringList(); };
    system.fileExists = [](const QString &) { return false; };
    system.environment = [](const QString &) { return std::optional<QString>(); };
    system.shellOpen = [&opened](const QString &target) {
        opened << target;
        return true;
    };

    AppBoot *gate = AppBoot::instance();
    gate->setBootFunction([] { return boot(Outcome::BlockedWithSite); });
    gate->start();
    QTRY_COMPARE(gate->phase(), AppBoot::Phase::Blocked);
    QQuickItem *site = item("siteButton");
    QVERIFY(site && site->isVisible());
    click(site);
    QTRY_COMPARE(opened, QStringList{QStringLiteral("https://example.org/app")});

    // What openExternal refuses never reaches the shell.
    gate->openSite(QStringLiteral("file:///C:/Windows/System32/calc.exe"));
    // The scheme ends in U+017F, the long s, which case folding turns into a plain s. Compared
    // without regard to case it could pass for https, so it must be refused like the file address
    // before it.
    gate->openSite(QStringLiteral("http\u017F://example.org/"));
    // Lets events already queued run before the count, which must still be the one from the click.
    QTest::qWait(0);
    QCOMPARE(opened.size(), 1);
    // The replaced shellOpen refers to the local list, so it must not stay in place after this
    // test.
    externalSystem() = platformExternalSystem();
}

void TestBootGate::updateDialogOpeners()
{
    // The blocked screen's "نصب نسخه جدید": required, with the blocked result's values.
    AppBoot *gate = AppBoot::instance();
    gate->setBootFunction([] { return boot(Outcome::BlockedWithFeed); });
    gate->start();
    QTRY_COMPARE(gate->phase(), AppBoot::Phase::Blocked);
    click(item("installButton"));
    // The dialog opens over the blocked screen with the values of the BlockedError: its feed, its
    // site and its title.
    QTRY_VERIFY(updateDialog());
    QQuickItem *dialog = updateDialog();
    QCOMPARE(dialog->property("endpoint").toString(), QStringLiteral("http://127.0.0.1:9/feed"));
    QCOMPARE(dialog->property("siteUrl").toString(), QStringLiteral("https://example.org/app"));
    QCOMPARE(dialog->property("title").toString(), QStringLiteral("عنوان"));
    QVERIFY(dialog->property("required").toBool());
    QTest::keyClick(view.get(), Qt::Key_Escape);
    // A required dialog ignores Escape. There is no change to wait for, so a short fixed time
    // gives a wrong close the chance to show.
    QTest::qWait(50);
    QVERIFY(updateDialog());
    // Nothing is unblocked.
    QCOMPARE(gate->phase(), AppBoot::Phase::Blocked);

    // Booted with an offer: the title bar's pill and the settings page's hook.
    view.reset();
    // The same order as between two tests: the old window is gone before the gate is reset, and
    // the new one loads with the gate at its beginning. The storage and the log stay open.
    gate->reset();
    view = std::make_unique<QQuickView>();
    view->engine()->addImportPath(QStringLiteral("qrc:/"));
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->resize(1280, 800);
    view->setSource(QUrl(QStringLiteral("qrc:/Velmora/App/VelmoraApp.qml")));
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    gate->setBootFunction([] { return boot(Outcome::ReadyWithOffer); });
    gate->start();
    QTRY_VERIFY(shown("updateButton"));
    // Clicked where a frame has laid the bar out.
    QSignalSpy frames(view.get(), &QQuickWindow::frameSwapped);
    QVERIFY(frames.wait(20000));
    click(item("updateButton"));
    QTRY_VERIFY(updateDialog());
    dialog = updateDialog();
    QCOMPARE(dialog->property("endpoint").toString(), QStringLiteral("http://127.0.0.1:9/feed"));
    QCOMPARE(dialog->property("siteUrl").toString(), QStringLiteral("https://example.org/offer"));
    QVERIFY(!dialog->property("required").toBool());
    // An offered update is not required, so here Escape does close the dialog. It also has to be
    // gone before the next opener is tried, or the old dialog would be taken for the new one.
    QTest::keyClick(view.get(), Qt::Key_Escape);
    QTRY_VERIFY(!updateDialog());

    // Emptied first, so that the check below proves that fillSettingsHooks() set it.
    onShowUpdate = nullptr;
    startup::fillSettingsHooks();
    QVERIFY(onShowUpdate);
    // Any item of the running shell will do as the context: it leads to the engine and the window.
    onShowUpdate(item("appShell"));
    QTRY_VERIFY(updateDialog());
    dialog = updateDialog();
    QCOMPARE(dialog->property("endpoint").toString(), QStringLiteral("http://127.0.0.1:9/feed"));
    QCOMPARE(dialog->property("siteUrl").toString(), QStringLiteral("https://example.org/offer"));
    QVERIFY(!dialog->property("required").toBool());
    // The hooks are global and would outlive this test and its window.
    onShowUpdate = nullptr;
    onInstallUpdate = nullptr;
}

// Plays twice, once through the trailer hook and once through the play hook, and follows the
// keyboard focus from the shell to the player and back.
void TestBootGate::playerCoversTheShellAndGivesTheKeysBack()
{
    // Set before anything is played, so that the player gets a fake backend and no real playback
    // starts.
    PlayerController::setDefaultBackendFactory(
        [](const PlayerConfig &config) { return std::make_unique<testing::FakeBackend>(config); });
    startup::fillPlayHooks();
    AppBoot *gate = AppBoot::instance();
    gate->setBootFunction([] { return boot(Outcome::Ready); });
    gate->start();
    QTRY_COMPARE(gate->phase(), AppBoot::Phase::Ready);
    // The starting point for the focus: the same item must have it again once the player has
    // closed.
    QTRY_VERIFY(item("shortcutHolder")->hasActiveFocus());

    // The trailer hook: one item, no history.
    QVERIFY(MediaActions::playTrailer(QStringLiteral("http://127.0.0.1:9/t.mp4"), QStringLiteral("باغ انار")));
    PlayerController *player = PlayerController::instance();
    QTRY_VERIFY(player->active());
    // The hook is given only the film's name; the word for trailer is put before it.
    QCOMPARE(player->title(), QStringLiteral("تریلر باغ انار"));
    QVERIFY(!player->request()->history);
    QVERIFY(shown("playerView"));
    // The shell is hidden, not destroyed: after the player closes, the same lookup finds it
    // visible again.
    QVERIFY(!shown("appShell"));
    QTRY_VERIFY(item("playerFocus")->hasActiveFocus());
    // Escape belongs to the player now, and closes it.
    QTest::keyClick(view.get(), Qt::Key_Escape);
    QTRY_VERIFY(!player->active());
    QVERIFY(shown("appShell"));
    QTRY_VERIFY(item("shortcutHolder")->hasActiveFocus());

    // The play hook, and the start option's request.
    const PlayRequest request = startup::startPlayRequest(QStringLiteral("http://127.0.0.1:9/media/film.mkv"));
    // The title is the last part of the address's path.
    QCOMPARE(request.title, QStringLiteral("film.mkv"));
    QCOMPARE(request.items.first().url, QStringLiteral("http://127.0.0.1:9/media/film.mkv"));
    // A path on the demo service, as the screenshot script passes it; a
    // file of this machine stays a file.
    const PlayRequest onService = startup::startPlayRequest(QStringLiteral("/media/film.mkv"), quint16(9));
    // A path and a port make a full address on the local host: with port 9 the result equals the
    // address written out in full above.
    QCOMPARE(onService.items.first().url, QStringLiteral("http://127.0.0.1:9/media/film.mkv"));
    QCOMPARE(onService.title, QStringLiteral("film.mkv"));
    const QString here = QCoreApplication::applicationFilePath();
    // This program's own file surely exists. It is passed with a port too, and must still come
    // back unchanged.
    QCOMPARE(startup::startPlayRequest(here, quint16(9)).items.first().url, here);
    QVERIFY(!request.history);
    QVERIFY(MediaActions::play(request));
    QTRY_VERIFY(player->active());
    // Waits for the closing itself, so the next check needs no retry: the player must be inactive
    // by the time the task ends.
    velmora::waitFor(startup::closePlayer());
    QVERIFY(!player->active());
    // Static hooks, emptied so that later code in this process does not start the player through
    // them.
    MediaActions::onPlay = nullptr;
    MediaActions::onPlayTrailer = nullptr;
}

QTEST_MAIN(TestBootGate)
#include "tst_bootgate.moc"
