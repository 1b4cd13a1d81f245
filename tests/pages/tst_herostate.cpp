/*
 * Exercises the carousel state of the home page's hero without a view: the timer that moves its
 * index, and the watchlist toggle with its toasts. The interval between advances is a static
 * shared by the HeroState objects; it is shortened for the run, and a test that needs a long one
 * sets it back. init makes a new fake service and a session link whose callbacks read the
 * fixture's members, so a test can log out by changing a flag. toggleWatchlist returns a task: the
 * saved flag changes at the call, and waiting for the task brings the answer's effect.
 */
#include "pages/home/herostate.h"
#include "pages/home/homeherostate.h"

#include "core/base/appinfo.h"
#include "core/base/tasks.h"
#include "core/net/request.h"
#include "support/waits.h"
#include "ui/toastcontroller.h"

#include "support/fakeservice.h"
#include "support/pagetestutil.h"
#include "support/testutil.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace velmora;
using velmora::testing::FakeRequest;
using velmora::testing::FakeResponse;
using velmora::testing::FakeService;
using velmora::testing::lastToast;

namespace {

// IDs count from 1 while savedFrom is a zero-based position. posts(3, 1) gives ID 1 unsaved and
// IDs 2 and 3 saved; the default of 1000 lies past the short lists used here, so none is saved.
std::vector<Post> posts(int count, int savedFrom = 1000)
{
    std::vector<Post> out;
    for (int i = 0; i < count; ++i)
        out.push_back(Post::fromJson(makeRef(Json{{"ID", i + 1}, {"in_watchlist", i >= savedFrom}})));
    return out;
}

} // namespace

class TestHeroState : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void onePostHasNoTimer();
    void advancesAndWraps();
    void pauseSkipsTicks();
    void pickRestartsThePeriod();
    void newListKeepsOrResetsTheIndex();
    void toggleAsGuest();
    void toggleFlipsAtOnce();
    void failedToggleRevertsTheFlag();
    void lateFailureAfterTheViewIsGone();

private:
    // The link's callbacks read this pointer and loggedIn through the fixture, so both are
    // declared where they outlive or accompany the link.
    std::unique_ptr<FakeService> service;
    std::unique_ptr<SessionLink> link;
    bool loggedIn = true;
};

void TestHeroState::initTestCase()
{
    // At 40 ms several advances fit into a short test.
    HeroState::advanceInterval = std::chrono::milliseconds(40);
    setSigningKey(velmora::testing::testKey);
}

void TestHeroState::init()
{
    service = std::make_unique<FakeService>();
    QVERIFY(service->listen());
    service->setSigningKey(velmora::testing::testKey);
    link = std::make_unique<SessionLink>();
    // Set again for each test because toggleAsGuest turns it off.
    loggedIn = true;
    authToken = QStringLiteral("t");
    link->isLoggedIn = [this] { return loggedIn; };
    // Gives an address for whatever key is asked, so the handlers a test registers under /r/
    // decide the answer.
    link->route = [this](const QString &key) -> std::optional<QString> { return service->url("/r/" + key); };
    // The toast controller is shared between the tests; lastToast() could otherwise return a
    // message from the previous one.
    toast().clear();
}

void TestHeroState::onePostHasNoTimer()
{
    HeroState hero;
    hero.setPosts(posts(1));
    // Even an explicit start leaves the timer off while there is a single post and nothing to move
    // to.
    hero.restartTimer();
    QVERIFY(!hero.timerActive());
    hero.setPosts(posts(3)); // a new list does not start it
    QVERIFY(!hero.timerActive());
    hero.pick(2); // a pick does
    QVERIFY(hero.timerActive());
}

void TestHeroState::advancesAndWraps()
{
    HeroState hero;
    hero.setPosts(posts(3));
    hero.restartTimer();
    // Each index as it comes: a look now and then could miss one on a slow
    // machine, the ticks being quicker than the looks.
    QList<int> seen;
    connect(&hero, &HeroState::indexChanged, this, [&] { seen << hero.index(); });
    QTRY_VERIFY(seen.size() >= 3);
    // The index starts at 0, so the ticks give 1, 2 and then 0 again. Further ticks may have come
    // by now, hence the cut to three.
    QCOMPARE(seen.mid(0, 3), (QList<int>{1, 2, 0}));
}

void TestHeroState::pauseSkipsTicks()
{
    HeroState hero;
    hero.setPosts(posts(3));
    hero.restartTimer();
    hero.setPaused(true);
    QVERIFY(velmora::testing::waitPast(HeroState::advanceInterval * 4)); // four ticks fall due
    QCOMPARE(hero.index(), 0);
    // A pause leaves the timer running and makes its ticks do nothing.
    QVERIFY(hero.timerActive());
    QList<int> seen;
    // Connected before the pause ends, so that the first change cannot slip by unseen.
    connect(&hero, &HeroState::indexChanged, this, [&] { seen << hero.index(); });
    hero.setPaused(false);
    QTRY_VERIFY(!seen.isEmpty());
    // The ticks that fell due during the pause are not made up for: the index moves to 1, not to 4
    // or 5.
    QCOMPARE(seen.first(), 1);
}

void TestHeroState::pickRestartsThePeriod()
{
    // A period this long leaves room to measure the time that remains, and no tick comes in
    // between.
    HeroState::advanceInterval = std::chrono::milliseconds(5000);
    HeroState hero;
    hero.setPosts(posts(8));
    hero.restartTimer();
    QTest::qWait(300);
    // After 300 ms about 4700 should remain; the limit of 4800 leaves some play for an imprecise
    // wait.
    QVERIFY(hero.nextAdvanceIn() < 4800);
    // Started before the pick, so the time measured is never shorter than the time since the pick
    // and the lower bound below holds.
    QElapsedTimer sincePick;
    sincePick.start();
    hero.pick(3);
    QCOMPARE(hero.index(), 3);
    // The next advance comes a full period after the pick (less the time
    // this check took, however long a loaded machine made it).
    QVERIFY(hero.nextAdvanceIn() >= 5000 - sincePick.elapsed() - 1);
    // Picks outside the list change nothing.
    hero.pick(-1);
    // Eight posts have the indexes 0 to 7, so 8 is the first one past the end.
    hero.pick(8);
    QCOMPARE(hero.index(), 3);
    // The static would otherwise keep the long period for the tests that follow.
    HeroState::advanceInterval = std::chrono::milliseconds(40);
}

void TestHeroState::newListKeepsOrResetsTheIndex()
{
    HeroState hero;
    hero.setPosts(posts(8));
    hero.pick(4);
    hero.setPosts(posts(8));
    QCOMPARE(hero.index(), 4);
    hero.setPosts(posts(3));
    // Index 4 does not exist among three posts. The state returns to the first post and does not
    // settle on the last one.
    QCOMPARE(hero.index(), 0);
    // Saved flags come from the list again.
    hero.setPosts(posts(3, 1));
    QVERIFY(!hero.isSaved(1));
    QVERIFY(hero.isSaved(2));
    // An ID that is not in the list counts as unsaved.
    QVERIFY(!hero.isSaved(99));
}

void TestHeroState::toggleAsGuest()
{
    loggedIn = false;
    HeroState hero;
    hero.setSession(link.get());
    hero.setPosts(posts(2));
    velmora::waitFor(hero.toggleWatchlist(1));
    QVERIFY(!hero.isSaved(1));
    QCOMPARE(lastToast(), QStringLiteral("برای افزودن به واچ‌لیست ابتدا وارد شوید"));
    // The login is checked before anything is sent, so a guest's press never reaches the service.
    QVERIFY(service->requests().isEmpty());
}

void TestHeroState::toggleFlipsAtOnce()
{
    service->route("/r/toggleto-watchlist", [](const FakeRequest &) {
        FakeResponse r = FakeResponse::json(Json{{"message", "ok"}});
        // Holds the answer back long enough to look at the flag and to press again while the
        // request is under way.
        r.headDelay = std::chrono::milliseconds(100);
        return r;
    });
    HeroState hero;
    hero.setSession(link.get());
    hero.setPosts(posts(2, 1));
    auto add = hero.toggleWatchlist(1);
    QVERIFY(hero.isSaved(1)); // before the answer
    // A second press while the first is on its way is ignored.
    velmora::waitFor(hero.toggleWatchlist(1));
    QVERIFY(hero.isSaved(1));
    velmora::waitFor(std::move(add));
    QCOMPARE(service->requestCount("/r/toggleto-watchlist"), 1);
    QCOMPARE(lastToast(), QStringLiteral("به لیست تماشا اضافه شد"));
    QCOMPARE(service->lastRequest("/r/toggleto-watchlist")->queryValue("PostId"), QStringLiteral("1"));

    // Post 2 began as saved, so this press removes it. The service says "ok" both times; the toast
    // text follows the direction of the change.
    velmora::waitFor(hero.toggleWatchlist(2));
    QVERIFY(!hero.isSaved(2));
    QCOMPARE(lastToast(), QStringLiteral("از لیست تماشا حذف شد"));
}

void TestHeroState::failedToggleRevertsTheFlag()
{
    // An "error" of true in the body counts as a failure, and the toast shows the service's own
    // message.
    service->routeJson("/r/toggleto-watchlist", Json{{"error", true}, {"message", "نشد"}});
    HeroState hero;
    hero.setSession(link.get());
    hero.setPosts(posts(2));
    velmora::waitFor(hero.toggleWatchlist(1));
    QVERIFY(!hero.isSaved(1));
    QCOMPARE(lastToast(), QStringLiteral("نشد"));

    // Without the route: the fall-back text.
    link->route = [](const QString &) { return std::optional<QString>(); };
    velmora::waitFor(hero.toggleWatchlist(1));
    QVERIFY(!hero.isSaved(1));
    QCOMPARE(lastToast(), QStringLiteral("بعدا دوباره تلاش کنید!"));
}

void TestHeroState::lateFailureAfterTheViewIsGone()
{
    service->route("/r/toggleto-watchlist", [](const FakeRequest &) {
        FakeResponse r = FakeResponse::json(Json::object(), 500);
        r.headDelay = std::chrono::milliseconds(100);
        return r;
    });
    // Held by pointer so that it can be destroyed while its request is still waiting for the
    // answer.
    auto hero = std::make_unique<HeroState>();
    hero->setSession(link.get());
    hero->setPosts(posts(2));
    auto task = hero->toggleWatchlist(1);
    // The task goes on without its hero: it must not touch the object any more, yet it still
    // reports the failure. The answer has no message, so the fall-back text appears.
    hero.reset();
    velmora::waitFor(std::move(task));
    QCOMPARE(lastToast(), QStringLiteral("بعدا دوباره تلاش کنید!"));
}

QTEST_GUILESS_MAIN(TestHeroState)
#include "tst_herostate.moc"
