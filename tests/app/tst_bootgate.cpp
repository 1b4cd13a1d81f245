#include "app/appboot.h"
#include "app/startup.h"
#include "core/mediaactions.h"
#include "fakebackend.h"
#include "player/playercontroller.h"
#include "core/applog.h"
#include "core/presence.h"
#include "core/storage.h"
#include "core/tasks.h"
#include "shell/shellcontext.h"
#include "ui/approuter.h"
#include "ui/fonts.h"

#include <QCoroTimer>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

Q_IMPORT_QML_PLUGIN(Velmora_AppPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_StatePlugin)
Q_IMPORT_QML_PLUGIN(Velmora_UiPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_PagesPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_PlayerPlugin)

using namespace velmora;
using namespace std::chrono_literals;

namespace {

enum class Outcome { Ready, Failed, Unexpected, BlockedWithFeed, BlockedWithSite, BlockedBare };

QCoro::Task<BootResult> boot(Outcome outcome)
{
    co_await QCoro::sleepFor(1ms);
    switch (outcome) {
    case Outcome::Ready:
        break;
    case Outcome::Failed:
        throw BootError(QStringLiteral("اتصال برقرار نشد <b>"));
    case Outcome::Unexpected:
        throw std::runtime_error("broken");
    case Outcome::BlockedWithFeed:
        throw BlockedError(QStringLiteral("عنوان"), QStringLiteral("پیام"), QStringLiteral("https://example.org/app"),
                           QStringLiteral("https://example.org/feed"));
    case Outcome::BlockedWithSite:
        throw BlockedError(QStringLiteral("عنوان"), QStringLiteral("پیام"), QStringLiteral("https://example.org/app"),
                           std::nullopt);
    case Outcome::BlockedBare:
        throw BlockedError(QStringLiteral("عنوان"), QStringLiteral("پیام"), std::nullopt, std::nullopt);
    }
    BootResult result;
    result.settings.appNameFa = QStringLiteral("نام سرویس");
    co_return result;
}

} // namespace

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
    void playerCoversTheShellAndGivesTheKeysBack();

private:
    QQuickItem *item(const char *name) const
    {
        return view->rootObject()->findChild<QQuickItem *>(QString::fromLatin1(name));
    }
    bool shown(const char *name) const
    {
        QQuickItem *found = item(name);
        return found && found->isVisible();
    }
    void click(QQuickItem *target)
    {
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre.toPoint());
    }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<QQuickView> view;
};

void TestBootGate::initTestCase()
{
    registerFonts();
}

void TestBootGate::init()
{
    dir = std::make_unique<QTemporaryDir>();
    AppLog::init(dir->path());
    storage = velmora::waitFor(Storage::open(dir->path(), this));
    AppBoot::instance()->reset();
    view = std::make_unique<QQuickView>();
    view->engine()->addImportPath(QStringLiteral("qrc:/"));
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->resize(1280, 800);
    view->setSource(QUrl(QStringLiteral("qrc:/Velmora/App/VelmoraApp.qml")));
    QCOMPARE(view->status(), QQuickView::Ready);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
}

void TestBootGate::cleanup()
{
    view.reset();
    AppBoot::instance()->reset();
    AppBoot::instance()->setBootFunction({});
    ShellContext::instance()->stop();
    resetPresence();
    delete storage.data();
    AppLog::reset();
    dir.reset();
}

void TestBootGate::outcomes_data()
{
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<AppBoot::Phase>("phase");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    // The one button shown, if any: retry, install or site.
    QTest::addColumn<QString>("button");
    QTest::newRow("ready") << Outcome::Ready << AppBoot::Phase::Ready << "" << "" << "";
    QTest::newRow("boot error") << Outcome::Failed << AppBoot::Phase::Failed << ""
                                << "اتصال برقرار نشد <b>" << "retryButton";
    QTest::newRow("any other error") << Outcome::Unexpected << AppBoot::Phase::Failed << ""
                                     << "خطای غیرمنتظره رخ داد" << "retryButton";
    QTest::newRow("blocked, update feed") << Outcome::BlockedWithFeed << AppBoot::Phase::Blocked << "عنوان"
                                          << "پیام" << "installButton";
    QTest::newRow("blocked, site only") << Outcome::BlockedWithSite << AppBoot::Phase::Blocked << "عنوان"
                                        << "پیام" << "siteButton";
    QTest::newRow("blocked, neither") << Outcome::BlockedBare << AppBoot::Phase::Blocked << "عنوان" << "پیام" << "";
}

void TestBootGate::outcomes()
{
    QFETCH(Outcome, outcome);
    QFETCH(AppBoot::Phase, phase);
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(QString, button);

    AppBoot *gate = AppBoot::instance();
    gate->setBootFunction([outcome] { return boot(outcome); });
    gate->start();
    // Booting: the logo, the tagline and the spinner.
    QCOMPARE(gate->phase(), AppBoot::Phase::Booting);
    QVERIFY(shown("bootSpinner"));
    QCOMPARE(item("tagline")->property("text").toString(), QStringLiteral("مرجع دانلود فیلم و سریال"));
    QVERIFY(!shown("bootPanel"));

    QTRY_COMPARE(gate->phase(), phase);
    if (phase == AppBoot::Phase::Ready) {
        QVERIFY(item("appShell"));
        QVERIFY(item("playerLayer"));
        QVERIFY(!item("bootScreen"));
        QVERIFY(RouterScope::instance()->router());
        QVERIFY(ShellContext::instance()->notifications());
        QCOMPARE(item("homeName")->property("text").toString(), QStringLiteral("نام سرویس"));
        return;
    }
    QVERIFY(!shown("bootSpinner"));
    QVERIFY(shown("bootPanel"));
    QCOMPARE(shown("blockedTitle"), !title.isEmpty());
    if (!title.isEmpty())
        QCOMPARE(item("blockedTitle")->property("text").toString(), title);
    // Shown as it came: plain text, never markup.
    QCOMPARE(item("bootMessage")->property("text").toString(), message);
    QCOMPARE(item("bootMessage")->property("textFormat").toInt(), int(Qt::PlainText));
    const QHash<QString, QString> labels{{"retryButton", "تلاش مجدد"},
                                         {"installButton", "نصب نسخه جدید"},
                                         {"siteButton", "دریافت نسخه جدید"}};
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
    gate->setBootFunction([&attempts] { return boot(attempts++ == 0 ? Outcome::Failed : Outcome::Ready); });
    gate->start();
    QTRY_COMPARE(gate->phase(), AppBoot::Phase::Failed);
    QQuickItem *retry = item("retryButton");
    QVERIFY(retry && retry->isVisible());
    click(retry);
    QCOMPARE(gate->phase(), AppBoot::Phase::Booting);
    QVERIFY(shown("bootSpinner"));
    QVERIFY(!shown("retryButton"));
    QTRY_COMPARE(gate->phase(), AppBoot::Phase::Ready);
    QVERIFY(item("appShell"));
    QCOMPARE(attempts, 2);
    // Once booted there is no way back to the boot screen.
    gate->start();
    QCOMPARE(gate->phase(), AppBoot::Phase::Ready);
    QCOMPARE(attempts, 2);
}

void TestBootGate::playerCoversTheShellAndGivesTheKeysBack()
{
    PlayerController::setDefaultBackendFactory(
        [](const PlayerConfig &config) { return std::make_unique<testing::FakeBackend>(config); });
    startup::fillPlayHooks();
    AppBoot *gate = AppBoot::instance();
    gate->setBootFunction([] { return boot(Outcome::Ready); });
    gate->start();
    QTRY_COMPARE(gate->phase(), AppBoot::Phase::Ready);
    QTRY_VERIFY(item("shortcutHolder")->hasActiveFocus());

    // The trailer hook: one item, no history.
    QVERIFY(MediaActions::playTrailer(QStringLiteral("http://127.0.0.1:9/t.mp4"), QStringLiteral("باغ انار")));
    PlayerController *player = PlayerController::instance();
    QTRY_VERIFY(player->active());
    QCOMPARE(player->title(), QStringLiteral("تریلر باغ انار"));
    QVERIFY(!player->request()->history);
    QVERIFY(shown("playerView"));
    QVERIFY(!shown("appShell"));
    QTRY_VERIFY(item("playerFocus")->hasActiveFocus());
    // Escape belongs to the player now, and closes it.
    QTest::keyClick(view.get(), Qt::Key_Escape);
    QTRY_VERIFY(!player->active());
    QVERIFY(shown("appShell"));
    QTRY_VERIFY(item("shortcutHolder")->hasActiveFocus());

    // The play hook, and the start option's request.
    const PlayRequest request = startup::startPlayRequest(QStringLiteral("http://127.0.0.1:9/media/film.mkv"));
    QCOMPARE(request.title, QStringLiteral("film.mkv"));
    QVERIFY(!request.history);
    QVERIFY(MediaActions::play(request));
    QTRY_VERIFY(player->active());
    velmora::waitFor(startup::closePlayer());
    QVERIFY(!player->active());
    MediaActions::onPlay = nullptr;
    MediaActions::onPlayTrailer = nullptr;
}

QTEST_MAIN(TestBootGate)
#include "tst_bootgate.moc"
