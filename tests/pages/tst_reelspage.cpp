/*
 * Drives the reels page state without its QML page, against a fake HTTP service and fake player
 * backends that record what they are told. A test sets feedAnswer, makes a feed bound to the
 * session link, starts it, and then acts as the view would: it settles on clips, steps, drags or
 * covers the page. Results are read from the feed's own state, from the requests the service
 * received and from the backend's recorded commands. The hooks installed in initTestCase() stay
 * for the whole run, while init() resets the shared state they read.
 */
#include "pages/reels/reelspagestate.h"

#include "core/base/appinfo.h"
#include "core/base/tasks.h"
#include "core/boot/seams.h"
#include "core/links/mediaactions.h"
#include "core/net/request.h"
#include "core/store/storage.h"
#include "support/waits.h"
#include "ui/toastcontroller.h"

#include "fakebackend.h"
#include "support/fakeservice.h"
#include "support/pagetestutil.h"
#include "support/qmlwarnings.h"
#include "support/testutil.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using velmora::testing::FakeBackend;
using velmora::testing::FakeRequest;
using velmora::testing::FakeResponse;
using velmora::testing::FakeService;
using velmora::testing::lastToast;
using namespace std::chrono_literals;

namespace {

Json reelJson(int id, const QString &clip = {})
{
    return Json{
        {"id", id},
        {"title", "clip " + std::to_string(id)},
        {"videoUrl", (clip.isEmpty() ? QStringLiteral("https://cdn.example/%1.mp4").arg(id) : clip).toStdString()},
        {"likes", 10},
        {"liked", false}};
}

// An empty id list gives an empty reels array, to which a test can append a reel of its own.
Json pageOf(std::initializer_list<int> ids, int page, bool hasMore)
{
    Json reels = Json::array();
    for (int id : ids)
        reels.push_back(reelJson(id));
    return Json{{"reels", reels}, {"page", page}, {"has_more", hasMore}};
}

} // namespace

class TestReelsPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void refusedFeed_data();
    void refusedFeed();
    void failedFirstPage_data();
    void failedFirstPage();
    void pagingFollowsTheActiveClip();
    void emptyFeedsEndTheirPaging_data();
    void emptyFeedsEndTheirPaging();
    void stepping();
    void keys();
    void wheelSteps();
    void drags_data();
    void drags();
    void muteIsStored();
    void likes_data();
    void likes();
    void likeAsGuest();
    void opensTheActiveClip();
    void onlyTheNewestStepOpens();
    void coverAndReturn();
    void mainPlayerPauses();
    void signInResetsTheFeed();

private:
    std::unique_ptr<ReelsPageState> makeFeed();
    void loadFirstPage(ReelsPageState &feed);

    // Declared before store and so destroyed after it: the directory still exists while the
    // storage is being closed.
    QTemporaryDir dir;
    std::unique_ptr<Storage> store;
    std::unique_ptr<FakeService> service;
    std::unique_ptr<SessionLink> link;
    // Plain pointers to backends that belong to the code that called the factory. They can be used
    // while the feed that created them lives, and init() empties the list for the next test.
    QList<FakeBackend *> backends;
    bool signedIn = true;
    // Read through a lambda in link. Raising it has no effect on the feed until link->notify() is
    // called.
    int authVersion = 1;
    ReelsPageState::Clock::time_point clock;
    // Called anew for each feed request, so a test can replace it between two pages of the same
    // feed.
    std::function<FakeResponse(const FakeRequest &)> feedAnswer;
};

void TestReelsPage::initTestCase()
{
    velmora::testing::failOnQmlWarnings();
    setSigningKey(velmora::testing::testKey);
    store.reset(velmora::waitFor(Storage::open(dir.path())));
    // The global is a borrowed pointer; store keeps the ownership.
    storage = store.get();
    ReelsPageState::now = [this] { return clock; };
    ClipPlayer::backendFactory() = [this](const PlayerConfig &config) -> std::unique_ptr<PlayerBackend> {
        auto backend = std::make_unique<FakeBackend>(config);
        // The pointer is noted before ownership passes to the caller, as this is the test's one
        // way to reach the backend later.
        backends.append(backend.get());
        return backend;
    };
}

void TestReelsPage::init()
{
    service = std::make_unique<FakeService>();
    QVERIFY(service->listen());
    service->setSigningKey(velmora::testing::testKey);
    service->routeJson("/settings", Json{{"ok", true}});
    feedAnswer = [](const FakeRequest &) { return FakeResponse::json(pageOf({1, 2, 3}, 1, true)); };
    // The handler goes through the member instead of copying the function, which lets a later
    // assignment to feedAnswer take effect without a new route.
    service->route("/reels", [this](const FakeRequest &r) { return feedAnswer(r); });
    signedIn = true;
    authVersion = 1;
    link = std::make_unique<SessionLink>();
    link->route = [this](const QString &key) -> std::optional<QString> {
        if (key == u"app-setting")
            return service->url("/settings");
        if (key == u"reels-list")
            return service->url("/reels");
        // Other keys get a path made from their name: toggle-reel-like becomes
        // /r/toggle-reel-like, the path the like tests look for.
        return service->url("/r/" + key);
    };
    link->isLoggedIn = [this] { return signedIn; };
    link->authVersion = [this] { return authVersion; };
    authToken = QStringLiteral("tok");
    ReelsApi::lastPrime.reset();
    ReelsPageState::freeMode = [] { return false; };
    // The predicate matches each key, so the store is emptied and a mute setting saved by one test
    // does not reach the next.
    store->removeWhere([](const QString &) { return true; });
    toast().clear();
    backends.clear();
    clock = ReelsPageState::Clock::time_point(100s);
    // The main player's state is global. Resetting it here also covers a test that stopped halfway
    // with the state still set.
    MediaActions::notePlayerState(false);
}

void TestReelsPage::cleanup()
{
    QVERIFY2(service->problems().isEmpty(), qPrintable(service->problems().join('\n')));
    authToken.clear();
}

std::unique_ptr<ReelsPageState> TestReelsPage::makeFeed()
{
    auto feed = std::make_unique<ReelsPageState>();
    // The feed borrows the link, which init() replaces. A feed must therefore not outlive the test
    // that made it.
    feed->setSession(link.get());
    return feed;
}

void TestReelsPage::loadFirstPage(ReelsPageState &feed)
{
    feed.start();
    QTRY_COMPARE(feed.count(), 3);
    QCOMPARE(feed.view(), ReelsPageState::Feed);
    // The clip is opened some time after the page arrives. Waiting for the first loadfile gives
    // tests a fixed starting point for counting commands; the emptiness check comes first because
    // last() needs an element.
    QTRY_VERIFY(!backends.isEmpty() && !backends.last()->commands("loadfile").isEmpty());
}

// The bodies hold JSON in braces that moc cannot read.
#ifndef Q_MOC_RUN

void TestReelsPage::refusedFeed_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("freeMode");
    QTest::addColumn<int>("action");
    QTest::newRow("sign-in") << "reels_login_required" << false << int(ReelsPageState::SignIn);
    QTest::newRow("subscription") << "reels_vip_required" << false << int(ReelsPageState::Subscribe);
    // The same code as in the row above, but free mode takes the subscribe action away.
    QTest::newRow("free mode") << "reels_vip_required" << true << int(ReelsPageState::NoAction);
}

void TestReelsPage::refusedFeed()
{
    QFETCH(QString, code);
    QFETCH(bool, freeMode);
    QFETCH(int, action);
    ReelsPageState::freeMode = [freeMode] { return freeMode; };
    feedAnswer = [code](const FakeRequest &) {
        return FakeResponse::json(Json{{"code", code.toStdString()}, {"message", "اشتراک لازم است"}});
    };
    auto feed = makeFeed();
    feed->start();
    QTRY_VERIFY(!feed->loading());
    QCOMPARE(feed->view(), ReelsPageState::Refused);
    QCOMPARE(feed->message(), QStringLiteral("اشتراک لازم است"));
    QCOMPARE(int(feed->refusalAction()), action);
    // A refused feed has no clip to show, so no player may have been created.
    QVERIFY(backends.isEmpty());

    // A code that comes while clips are shown is read as a page.
    feedAnswer = [](const FakeRequest &) { return FakeResponse::json(pageOf({1, 2, 3}, 1, true)); };
    feed->reset();
    QTRY_COMPARE(feed->count(), 3);
    feedAnswer = [](const FakeRequest &) {
        Json page = pageOf({4}, 2, false);
        // The page carries both the code and a reel. With three clips already shown the reel is
        // added, giving four, and the view does not change to the refusal.
        page["code"] = "reels_vip_required";
        return FakeResponse::json(page);
    };
    feed->settle(1);
    QTRY_COMPARE(feed->count(), 4);
    QCOMPARE(feed->view(), ReelsPageState::Feed);
}

void TestReelsPage::failedFirstPage_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("otherHost");
    QTest::addColumn<QString>("text");
    QTest::newRow("403") << 403 << false << ReelsPageState::forbiddenText;
    QTest::newRow("500") << 500 << false << ReelsPageState::failedText;
    // The status in this row plays no part, since the request is stopped before it reaches the
    // service.
    QTest::newRow("feed on another host") << 200 << true << ReelsPageState::failedText;
}

void TestReelsPage::failedFirstPage()
{
    QFETCH(int, status);
    QFETCH(bool, otherHost);
    QFETCH(QString, text);
    // Kept so that the retry below can put the working routes back.
    const auto routes = link->route;
    if (otherHost) {
        link->route = [this](const QString &key) -> std::optional<QString> {
            return key == u"reels-list" ? QStringLiteral("http://localhost:1/reels") : service->url("/settings");
        };
    }
    feedAnswer = [status](const FakeRequest &) { return FakeResponse::json(Json{{"message", "no"}}, status); };
    auto feed = makeFeed();
    feed->start();
    QTRY_VERIFY(!feed->loading());
    QCOMPARE(feed->view(), ReelsPageState::Failed);
    QCOMPARE(feed->errorText(), text);
    // page() is the last page that loaded, so it stays at 0 after a failed first request.
    QCOMPARE(feed->page(), 0);
    QCOMPARE(service->requestCount("/reels"), otherHost ? 0 : 1);

    // The retry resets the feed and asks for page 1 again.
    feedAnswer = [](const FakeRequest &) { return FakeResponse::json(pageOf({1, 2, 3}, 1, true)); };
    link->route = routes;
    feed->reset();
    QTRY_COMPARE(feed->count(), 3);
    // The page number is the first form field. value(0) gives an empty pair when there are no
    // fields, so a missing form fails the comparison instead of reading past the end.
    QCOMPARE(service->lastRequest("/reels")->formFields().value(0).second, QStringLiteral("1"));
}

void TestReelsPage::pagingFollowsTheActiveClip()
{
    auto feed = makeFeed();
    loadFirstPage(*feed);
    QCOMPARE(service->requestCount("/reels"), 1);

    feedAnswer = [](const FakeRequest &) { return FakeResponse::json(pageOf({4, 5, 6}, 2, true)); };
    feed->settle(1); // the second-to-last clip
    QTRY_COMPARE(feed->count(), 6);
    QCOMPARE(service->lastRequest("/reels")->formFields().value(0).second, QStringLiteral("2"));
    QCOMPARE(feed->page(), 2);

    // A failure while clips are shown is only logged; the same page is asked again.
    feedAnswer = [](const FakeRequest &) { return FakeResponse::json(Json::object(), 500); };
    // Index 4 is the second-to-last of six clips, so page 3 is asked for and fails. Because page()
    // stays at 2, settling on index 5 asks for page 3 again.
    feed->settle(4);
    QTRY_COMPARE(service->requestCount("/reels"), 3);
    QTRY_VERIFY(!feed->loading());
    QCOMPARE(feed->view(), ReelsPageState::Feed);
    QCOMPARE(feed->page(), 2);
    feedAnswer = [](const FakeRequest &) { return FakeResponse::json(pageOf({7}, 3, false)); };
    feed->settle(5);
    QTRY_COMPARE(feed->count(), 7);
    QCOMPARE(service->lastRequest("/reels")->formFields().value(0).second, QStringLiteral("3"));
    QVERIFY(!feed->hasMore());
    feed->settle(6);
    // There is no event to wait for when nothing should happen, so a fixed wait gives an unwanted
    // request time to arrive.
    QTest::qWait(50);
    // One request each for pages 1 and 2 and two for page 3; the last settle adds none because
    // has_more was false.
    QCOMPARE(service->requestCount("/reels"), 4);
}

void TestReelsPage::emptyFeedsEndTheirPaging_data()
{
    QTest::addColumn<bool>("hasMore");
    // An empty page ends the paging even when the service says there is more. Otherwise the
    // loadMore() call below would send a second request.
    QTest::newRow("has_more true") << true;
    QTest::newRow("has_more false") << false;
}

void TestReelsPage::emptyFeedsEndTheirPaging()
{
    QFETCH(bool, hasMore);
    feedAnswer = [hasMore](const FakeRequest &) {
        return FakeResponse::json(Json{{"reels", Json::array()}, {"has_more", hasMore}});
    };
    auto feed = makeFeed();
    feed->start();
    QTRY_VERIFY(!feed->loading());
    QVERIFY(!feed->hasMore());
    QCOMPARE(feed->page(), 1);
    // Not a spinner that never ends.
    QCOMPARE(feed->view(), ReelsPageState::Empty);
    feed->loadMore();
    QTest::qWait(50);
    QCOMPARE(service->requestCount("/reels"), 1);
}

void TestReelsPage::stepping()
{
    auto feed = makeFeed();
    QSignalSpy steps(feed.get(), &ReelsPageState::stepRequested);
    feed->step(1); // no clips
    QCOMPARE(steps.count(), 0);
    loadFirstPage(*feed);
    feed->step(-1); // "قبلی" on the first clip
    QCOMPARE(steps.count(), 0);
    // A step just announces the index to go to; the feed's position changes with settle(). That is
    // why settling on 2 and stepping back announces 1, whatever was announced before.
    feed->step(1);
    QCOMPARE(steps.takeFirst().value(0).toInt(), 1);
    feed->settle(2);
    feed->step(1); // the last clip
    QCOMPARE(steps.count(), 0);
    feed->step(-1);
    QCOMPARE(steps.takeFirst().value(0).toInt(), 1);
}

void TestReelsPage::keys()
{
    auto feed = makeFeed();
    loadFirstPage(*feed);
    QSignalSpy steps(feed.get(), &ReelsPageState::stepRequested);
    // The return value tells whether the key was taken. With no field given, Down is taken and
    // announces one step.
    QVERIFY(feed->handleKey(nullptr, Qt::Key_Down, false));
    QCOMPARE(steps.count(), 1);
    // Holding the key steps once: repeats are not taken.
    QVERIFY(!feed->handleKey(nullptr, Qt::Key_Down, true));
    QVERIFY(!feed->handleKey(nullptr, Qt::Key_Left, false));
    QCOMPARE(steps.count(), 1);

    // "m" typed in the comment field does not mute; M elsewhere does.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nTextInput {}", QUrl());
    std::unique_ptr<QObject> field(component.create());
    QVERIFY2(field, qPrintable(component.errorString()));
    // With a text input given, both keys are left to it: the mute state and the step count stay as
    // they were.
    QVERIFY(!feed->handleKey(field.get(), Qt::Key_M, false));
    QVERIFY(!feed->handleKey(field.get(), Qt::Key_Down, false));
    QVERIFY(!feed->muted());
    QCOMPARE(steps.count(), 1);
    QVERIFY(feed->handleKey(nullptr, Qt::Key_M, false));
    QVERIFY(feed->muted());
}

void TestReelsPage::wheelSteps()
{
    auto feed = makeFeed();
    loadFirstPage(*feed);
    QSignalSpy steps(feed.get(), &ReelsPageState::stepRequested);
    // A zero delta also does not start the pause between steps, since the next event is accepted
    // with the clock unmoved.
    QVERIFY(!feed->wheel(0)); // left to others
    QVERIFY(feed->wheel(120)); // down: the next clip
    QCOMPARE(steps.count(), 1);
    QCOMPARE(steps.last().value(0).toInt(), 1);
    clock += 300ms;
    QVERIFY(feed->wheel(120)); // claimed, but swallowed
    QCOMPARE(steps.count(), 1);
    // The interval runs from the last accepted event. This one comes 200 ms after the swallowed
    // event but 500 ms after the accepted one, so it counts.
    clock += 200ms; // 500 ms after the accepted one
    QVERIFY(feed->wheel(120));
    QCOMPARE(steps.count(), 2);
    // The two steps so far were both announced from index 0. Moving to 1 gives the upward turn
    // below a clip to go back to.
    feed->settle(1);
    // The limit is inclusive: an event exactly 450 ms after the accepted one already steps.
    clock += 450ms; // exactly 450 ms
    QVERIFY(feed->wheel(-120)); // up
    QCOMPARE(steps.count(), 3);
    QCOMPARE(steps.last().value(0).toInt(), 0);
}

void TestReelsPage::drags_data()
{
    QTest::addColumn<QList<int>>("moves"); // pairs of milliseconds and translation
    QTest::addColumn<int>("releaseAfter"); // ms after the last move
    QTest::addColumn<int>("target"); // -1: no step
    // The last two moves cover 30 units in 10 ms, or 3 per ms, which is fast enough to step from
    // clip 1 to clip 2. The slow drag below makes 5 units in 50 ms, or 0.1 per ms, and stays.
    QTest::newRow("upward fling") << QList<int>{10, -20, 20, -50, 30, -80} << 5 << 2;
    QTest::newRow("downward fling") << QList<int>{10, 20, 20, 50, 30, 80} << 5 << 0;
    QTest::newRow("slow drag") << QList<int>{50, -5, 100, -10, 150, -15} << 5 << -1;
    // The movement is quick, 40 units in 10 ms, but the release comes 60 ms after it, so its speed
    // no longer counts.
    QTest::newRow("fast, then held still") << QList<int>{10, -40, 20, -80} << 60 << -1;
}

void TestReelsPage::drags()
{
    QFETCH(QList<int>, moves);
    QFETCH(int, releaseAfter);
    QFETCH(int, target);
    auto feed = makeFeed();
    loadFirstPage(*feed);
    // Starting on the middle clip leaves room for a step in either direction.
    feed->settle(1);
    QSignalSpy steps(feed.get(), &ReelsPageState::stepRequested);
    const auto start = clock;
    feed->dragStarted();
    for (int i = 0; i + 1 < moves.size(); i += 2) {
        // Times in the list count from the start of the drag, not from the previous move, and so
        // do the translations.
        clock = start + std::chrono::milliseconds(moves[i]);
        feed->dragMoved(moves[i + 1]);
    }
    // The clock still stands at the last move, so this places the release that long after it.
    clock += std::chrono::milliseconds(releaseAfter);
    feed->dragEnded();
    if (target < 0) {
        QCOMPARE(steps.count(), 0);
    } else {
        QCOMPARE(steps.count(), 1);
        QCOMPARE(steps.first().value(0).toInt(), target);
    }
}

void TestReelsPage::muteIsStored()
{
    auto feed = makeFeed();
    QVERIFY(!feed->muted());
    loadFirstPage(*feed);
    FakeBackend *backend = backends.last();
    // setValues() returns the whole history of a property, so later checks on this backend compare
    // growing lists.
    QCOMPARE(backend->setValues("volume"), QStringList{"100"});
    feed->toggleMute();
    QVERIFY(feed->muted());
    // The choice is stored within toggleMute(), whereas the volume change reaches the backend
    // later and has to be waited for.
    QVERIFY(store->getValue(ReelsPageState::mutedKey) == Json(true));
    QTRY_COMPARE(backend->setValues("volume"), (QStringList{"100", "0"}));

    // The next visit starts muted; a stored value of another type reads as not muted.
    auto next = makeFeed();
    // Neither feed made here is started: the stored value is already read by the time makeFeed()
    // returns.
    QVERIFY(next->muted());
    store->set(ReelsPageState::mutedKey, Json("yes"));
    QVERIFY(!makeFeed()->muted());
}

void TestReelsPage::likes_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<qint64>("likes");
    QTest::addColumn<bool>("liked");
    // Every row starts from 10 likes and shows 11 at once. A count in the answer replaces that, so
    // 42 wins; without one the 11 stays. A refusal or an error status brings back 10 and the
    // unliked state.
    QTest::newRow("counted") << 200 << QByteArray(R"({"error":false,"likes":42})") << qint64(42) << true;
    QTest::newRow("no count") << 200 << QByteArray(R"({"message":"ok"})") << qint64(11) << true;
    QTest::newRow("refused") << 200 << QByteArray(R"({"error":true})") << qint64(10) << false;
    QTest::newRow("failed") << 500 << QByteArray(R"({})") << qint64(10) << false;
}

void TestReelsPage::likes()
{
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(qint64, likes);
    QFETCH(bool, liked);
    service->routeJson("/r/toggle-reel-like", Json::parse(answer.toStdString()), status);
    auto feed = makeFeed();
    loadFirstPage(*feed);
    ReelListModel *model = feed->reels();
    // The argument is the position in the list, while the request below carries the reel's id,
    // here 1.
    feed->like(0);
    // At once, before the answer.
    QCOMPARE(model->at(0).likes, 11);
    QVERIFY(model->at(0).liked);
    // A second tap while the first is pending is ignored.
    feed->like(0);
    QTRY_COMPARE(service->requestCount("/r/toggle-reel-like"), 1);
    QTRY_COMPARE(model->at(0).likes, likes);
    QCOMPARE(model->at(0).liked, liked);
    QCOMPARE(service->lastRequest("/r/toggle-reel-like")->json().dump(), (Json{{"id", 1}}).dump());
    // Gives a second request time to show up, in case the ignored tap had been queued instead of
    // dropped.
    QTest::qWait(50);
    QCOMPARE(service->requestCount("/r/toggle-reel-like"), 1);
    // Holds for the refused and failed rows too: the like is taken back without a message.
    QVERIFY(toast().items().isEmpty());
}

void TestReelsPage::likeAsGuest()
{
    signedIn = false;
    auto feed = makeFeed();
    loadFirstPage(*feed);
    feed->like(0);
    QCOMPARE(lastToast(), QStringLiteral("برای لایک کردن ابتدا وارد شوید"));
    // For a guest the early count is skipped as well, so there is nothing to take back.
    QCOMPARE(feed->reels()->at(0).likes, 10);
    QTest::qWait(50);
    QCOMPARE(service->requestCount("/r/toggle-reel-like"), 0);
}

void TestReelsPage::opensTheActiveClip()
{
    auto feed = makeFeed();
    loadFirstPage(*feed);
    QCOMPARE(backends.size(), 1);
    FakeBackend *backend = backends.first();
    QCOMPARE(backend->config.logLevel, QStringLiteral("error"));
    QCOMPARE(
        backend->config.options,
        (QList<QPair<QString, QString>>{{"title", "Velmora"}, {"demuxer-max-bytes", "33554432"}, {"panscan", "1.0"}}));
    // The list is compared as a whole, so the order of the settings matters as well as their
    // names.
    QCOMPARE(backend->setNames(), (QStringList{"loop-file", "loop-playlist", "volume", "http-proxy", "pause"}));
    QCOMPARE(backend->setValues("loop-file"), QStringList{"yes"});
    QCOMPARE(backend->setValues("pause"), QStringList{"no"});
    QCOMPARE(backend->commands("loadfile"), (QList<QStringList>{{"loadfile", "https://cdn.example/1.mp4", "replace"}}));
    QVERIFY(feed->video() == nullptr); // the fake draws nothing
    QVERIFY(feed->hasPlayer());

    // An address that is not http or https is never opened.
    feedAnswer = [](const FakeRequest &) {
        // Built with no ids, because pageOf() would give the reel an ordinary https address.
        Json page = pageOf({}, 2, false);
        page["reels"].push_back(reelJson(4, "file:///etc/passwd"));
        return FakeResponse::json(page);
    };
    feed->settle(1);
    QTRY_COMPARE(feed->count(), 4);
    // Clip 2 must be open before the feed moves on. Otherwise the next settle could replace its
    // opening, and the count of two below would not hold.
    QTRY_COMPARE(backend->commands("loadfile").size(), 2);
    feed->settle(3);
    QVERIFY(testing::settle()); // the clip player's answers have run out
    QCOMPARE(backend->commands("loadfile").size(), 2);
}

void TestReelsPage::onlyTheNewestStepOpens()
{
    auto feed = makeFeed();
    loadFirstPage(*feed);
    FakeBackend *backend = backends.first();
    feed->settle(1);
    // No events are processed between the two calls, so clip 2 is overtaken before it opens and
    // the one extra loadfile is for clip 3.
    feed->settle(2);
    QTRY_COMPARE(backend->commands("loadfile").size(), 2);
    QVERIFY(testing::settle()); // the clip player's answers have run out
    QCOMPARE(backend->commands("loadfile").last(), (QStringList{"loadfile", "https://cdn.example/3.mp4", "replace"}));
    QCOMPARE(backend->commands("loadfile").size(), 2);
}

void TestReelsPage::coverAndReturn()
{
    auto feed = makeFeed();
    loadFirstPage(*feed);
    FakeBackend *backend = backends.first();
    auto pauses = [backend] { return backend->setValues("pause"); };
    // A title opened from a chip covers the page: the clip pauses, and plays on return.
    feed->setRouteActive(false);
    // Set on leaving because the clip was playing; it decides whether the return sends a new "no"
    // for pause.
    QVERIFY(feed->resumeOnReturn());
    QTRY_COMPARE(pauses(), (QStringList{"no", "yes"}));
    feed->setRouteActive(true);
    QTRY_COMPARE(pauses(), (QStringList{"no", "yes", "no"}));

    // A clip the user paused stays paused.
    QVERIFY(feed->togglePlay());
    // The user's toggle is sent as a cycle command, not as a pause value, so it leaves no entry in
    // pauses().
    QTRY_COMPARE(backend->commands("cycle").size(), 1);
    feed->setRouteActive(false);
    QVERIFY(!feed->resumeOnReturn());
    feed->setRouteActive(true);
    QVERIFY(testing::settle()); // the clip player's answers have run out
    // Leaving wrote one more "yes" although the clip was already paused, and the return added
    // nothing.
    QCOMPARE(pauses(), (QStringList{"no", "yes", "no", "yes"}));

    // Nor does it play when the main player holds a request by then.
    QVERIFY(feed->togglePlay());
    feed->setRouteActive(false);
    QVERIFY(feed->resumeOnReturn());
    // The state changes while the page is covered, so the feed has to look at it again on return
    // and not rely on resumeOnReturn() alone.
    MediaActions::notePlayerState(true);
    feed->setRouteActive(true);
    QVERIFY(testing::settle()); // the clip player's answers have run out
    // Skips the four values checked above. A resumed clip would show as a "no" at the end.
    QCOMPARE(pauses().mid(4), (QStringList{"yes", "yes"})); // on leaving, and for the main player
    MediaActions::notePlayerState(false);

    // A clip opened while the page is covered starts on return.
    feed->setRouteActive(false);
    feed->settle(1);
    QTRY_COMPARE(backend->commands("loadfile").size(), 2);
    // The file is loaded while the page is covered, but it must not start playing there.
    QCOMPARE(pauses().last(), QStringLiteral("yes"));
    // Marked once the clip player has answered the opening.
    QTRY_VERIFY(feed->resumeOnReturn());
    feed->setRouteActive(true);
    QTRY_COMPARE(pauses().last(), QStringLiteral("no"));
}

void TestReelsPage::mainPlayerPauses()
{
    auto feed = makeFeed();
    loadFirstPage(*feed);
    FakeBackend *backend = backends.first();
    // Opening the clip has already written pause values, so the checks count from here.
    const int before = backend->setValues("pause").size();
    MediaActions::notePlayerState(true);
    QTRY_COMPARE(backend->setValues("pause").size(), before + 1);
    QCOMPARE(backend->setValues("pause").last(), QStringLiteral("yes"));
    // Closing the main player does not resume the clip.
    MediaActions::notePlayerState(false);
    QVERIFY(testing::settle()); // the clip player's answers have run out
    QCOMPARE(backend->setValues("pause").size(), before + 1);
}

void TestReelsPage::signInResetsTheFeed()
{
    auto feed = makeFeed();
    loadFirstPage(*feed);
    FakeBackend *backend = backends.first();
    // Takes a list position, whereas commentsReelId() gives the reel's id: position 1 holds id 2.
    feed->openComments(1);
    QCOMPARE(feed->commentsReelId(), 2);

    // The next page is slow; a sign-in comes while it runs.
    feedAnswer = [](const FakeRequest &) {
        FakeResponse slow = FakeResponse::json(pageOf({4, 5, 6}, 2, true));
        // Holds the answer back for 150 ms, long enough for the sign-in to arrive while page 2 is
        // still on its way.
        slow.headDelay = 150ms;
        return slow;
    };
    feed->settle(1);
    // The request must have reached the service before feedAnswer is replaced, or page 2 would be
    // answered with the new reels.
    QTRY_COMPARE(service->requestCount("/reels"), 2);
    feedAnswer = [](const FakeRequest &) { return FakeResponse::json(pageOf({21, 22, 23}, 1, true)); };
    QSignalSpy cleared(feed.get(), &ReelsPageState::cleared);
    // The version has to rise before the notification, as the feed resets when it finds a new
    // version. The bare notify() at the end shows the other case.
    ++authVersion;
    link->notify();
    // Compared without waiting: the feed is emptied within notify() itself, before any new page
    // arrives.
    QCOMPARE(cleared.count(), 1);
    QCOMPARE(feed->count(), 0);
    QCOMPARE(feed->index(), 0);
    QTRY_COMPARE(backend->commands("stop").size(), 1);
    // Page 1 at once; the earlier feed's page 2 is dropped.
    QTRY_COMPARE(service->requestCount("/reels"), 3);
    QCOMPARE(service->lastRequest("/reels")->formFields().value(0).second, QStringLiteral("1"));
    QTRY_COMPARE(feed->count(), 3);
    // Longer than the 150 ms delay, so the old page 2 has had time to arrive. If it were added,
    // the count would be 6.
    QTest::qWait(300);
    QCOMPARE(feed->count(), 3);
    QCOMPARE(feed->reels()->at(0).id, 21);
    QCOMPARE(feed->page(), 1);
    QTRY_COMPARE(backend->commands("loadfile").last().value(1), QStringLiteral("https://cdn.example/21.mp4"));
    // The comments panel stays open; the same player plays on.
    QCOMPARE(feed->commentsReelId(), 2);
    // The reset stops the clip but keeps the player, so no second backend is created for the new
    // feed.
    QCOMPARE(backends.size(), 1);

    // A notification without a new sign-in changes nothing.
    link->notify();
    QCOMPARE(feed->count(), 3);
}

#endif

// The key test creates a TextInput, which needs a GUI application, so the guiless main would not
// do here.
QTEST_MAIN(TestReelsPage)
#include "tst_reelspage.moc"
