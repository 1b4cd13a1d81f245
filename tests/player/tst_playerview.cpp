// The player view's rules without a window: the time text, the keys, the
// Escape cascade, taps, the bars hiding, the next-item countdown, full
// screen, keeping the display awake, the seek bar and the menus' labels.
#include "core/base/applog.h"
#include "core/base/tasks.h"
#include "core/links/mediaactions.h"
#include "core/net/systemproxy.h"
#include "core/store/storage.h"
#include "fakebackend.h"
#include "platform/displayawake.h"
#include "player/playercontroller.h"
#include "player/playerlabels.h"
#include "player/playerview.h"
#include "player/seekbar.h"
#include "support/waits.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <clocale>

using namespace velmora;
using velmora::testing::FakeBackend;
using namespace std::chrono_literals;

namespace {

// Items are numbered from 1, so index 0 is e1.mkv with the key "9:1" and index 1 is e2.mkv. The
// next-item tests compare against the e2 address, so the URL pattern and those expectations must
// change together.
PlayRequest episodes(int count)
{
    PlayRequest r;
    r.postId = 9;
    r.title = QStringLiteral("سریال");
    for (int i = 1; i <= count; ++i) {
        PlayItem item;
        item.url = QStringLiteral("http://127.0.0.1:9/e%1.mkv").arg(i);
        item.positionKey = QStringLiteral("9:%1").arg(i);
        item.label = QStringLiteral("قسمت %1").arg(i);
        r.items.append(item);
    }
    return r;
}

} // namespace

// Qt Test calls init() before and cleanup() after each test function, and again for each data row,
// so a row of keys() never sees the volume or pause state left by the row before it.
class TestPlayerView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void formatTime_data();
    void formatTime();
    void keys_data();
    void keys();
    void heldKeys();
    void nextKeyOnTheLastItem();
    void escapeCascade();
    void tapsAndDoubleTaps();
    void barsHide();
    void countdown();
    void countdownCancelledAndOnTheLastItem();
    void fullscreenRestoresMaximized();
    void displayKeptAwakeWhilePlaying();
    void audioButtonNeedsTwoTracks();
    void seekBarLabel_data();
    void seekBarLabel();
    void seekBarClickAndDrag();
    void labels();
    void trackLabels_data();
    void trackLabels();
    void subtitlesStayAboveTheBars();

private:
    // Brings a request to the ready state with a view attached; most tests start here. The length
    // in seconds matters to tests that turn positions into times.
    void playAndReady(const PlayRequest &request, double seconds = 100);

    // Holds the log and the storage files, so it has to outlive both; cleanup() resets it last.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<PlayerController> controller_;
    std::unique_ptr<PlayerViewState> view_;
    // Not owned. The factory lambda sets it while handing the backend itself to the controller, so
    // it is valid only as long as that backend lives.
    FakeBackend *fake_ = nullptr;
    // Each value sent to the display-awake backend, in order, so a test can check the whole
    // sequence and not just the last state.
    QList<bool> awake_;
};

void TestPlayerView::initTestCase()
{
    // libmpv needs the "C" numeric locale, while Qt's application object on Unix takes the locale
    // from the environment, where the decimal sign may be a comma.
    std::setlocale(LC_NUMERIC, "C");
    // These are static values, so setting them once covers the whole run. They are short enough to
    // wait for in a test: a countdown from 8 takes about 8 x 15 = 120 ms.
    PlayerViewTiming::hideAfter = 60ms;
    PlayerViewTiming::countdownTick = 15ms;
    PlayerViewTiming::doubleTapWait = 40ms;
    // Installed once for the run, while awake_ belongs to the single test; that is why init()
    // clears the list.
    platform::setDisplayAwakeBackend([this](bool on) { awake_.append(on); });
}

// The directory comes first because the log and the storage are both opened inside it, and the
// storage is open before the controller is made.
void TestPlayerView::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    AppLog::init(dir_->path());
    storage = velmora::waitFor(Storage::open(dir_->path()));
    // An empty optional keeps the proxy settings of the machine that runs the tests out of them.
    SystemProxy::setSource([] { return std::optional<platform::ProxyValues>(); });
    // An hour is far longer than a test, so no periodic save falls in the middle of one.
    PlayerTiming::saveInterval = 1h;
    // The raw pointer is taken before the unique_ptr moves to the controller; afterwards it is the
    // tests' only way to report events and read the recorded calls.
    controller_ = std::make_unique<PlayerController>([this](const PlayerConfig &config) {
        auto fake = std::make_unique<FakeBackend>(config);
        fake_ = fake.get();
        return fake;
    });
    awake_.clear();
    // Full screen state is static and would otherwise carry over from a test that ended in full
    // screen.
    Fullscreen::active = false;
    Fullscreen::wasMaximized = false;
}

// Teardown runs against the order of use: the view holds a plain pointer to the controller, so it
// goes first, and the directory goes last because destroying it removes the files that the storage
// and the log were using.
void TestPlayerView::cleanup()
{
    view_.reset();
    controller_.reset();
    delete storage.data();
    SystemProxy::reset();
    AppLog::reset();
    dir_.reset();
}

// Playing is awaited before the view exists, so the view meets a controller that already has its
// item. loaded() then plays the part of the player reporting an open file of the given length.
void TestPlayerView::playAndReady(const PlayRequest &request, double seconds)
{
    velmora::waitFor(controller_->play(request));
    view_ = std::make_unique<PlayerViewState>();
    view_->setController(controller_.get());
    fake_->loaded(seconds);
    // Readiness has to follow from loaded() at once, without the event loop; the subtitle settings
    // below arrive later and are waited for. Without that wait they could land after a test clears
    // the recorded calls and look like the effect of a key.
    QVERIFY(controller_->ready());
    // The subtitle look goes to the player once the item is ready.
    QTRY_VERIFY(!fake_->setValues("sub-back-color").isEmpty());
}

// Parts of a second are cut off, not rounded: 59.9 s stays "0:59". Hours appear only from 3600 s,
// and then the minutes get two digits: 3725 s is 1 h, 2 min and 5 s, so "1:02:05". Negative times
// show as zero.
void TestPlayerView::formatTime_data()
{
    QTest::addColumn<qint64>("microseconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << "0:00";
    QTest::newRow("59.9 s") << qint64(59'900'000) << "0:59";
    QTest::newRow("75 s") << qint64(75'000'000) << "1:15";
    QTest::newRow("3599 s") << qint64(3'599'000'000) << "59:59";
    QTest::newRow("3600 s") << qint64(3'600'000'000) << "1:00:00";
    QTest::newRow("1:02:05") << qint64(3'725'000'000) << "1:02:05";
    QTest::newRow("negative") << qint64(-5'000'000) << "0:00";
}

void TestPlayerView::formatTime()
{
    QFETCH(qint64, microseconds);
    QFETCH(QString, text);
    QCOMPARE(velmora::formatTime(std::chrono::microseconds(microseconds)), text);
    // The label function takes the same microseconds as a plain double, so both forms must give
    // the same text.
    QCOMPARE(PlayerLabels::formatTime(double(microseconds)), text);
}

// The effect column is written the way keys() prints recorded calls: "name=value" for a property,
// or a command's words joined by spaces. "fullscreen" is a marker for a change in the view alone,
// and an empty text means that nothing may reach the player.
void TestPlayerView::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("handled");
    QTest::addColumn<QString>("effect");
    const int none = Qt::NoModifier;
    QTest::newRow("space") << int(Qt::Key_Space) << none << true << "pause=yes";
    QTest::newRow("k") << int(Qt::Key_K) << none << true << "pause=yes";
    QTest::newRow("right") << int(Qt::Key_Right) << none << true << "seek 10 relative+keyframes";
    QTest::newRow("shift right") << int(Qt::Key_Right) << int(Qt::ShiftModifier) << true
                                 << "seek 60 relative+keyframes";
    QTest::newRow("left") << int(Qt::Key_Left) << none << true << "seek -10 relative+keyframes";
    QTest::newRow("shift left") << int(Qt::Key_Left) << int(Qt::ShiftModifier) << true << "seek -60 relative+keyframes";
    // The volume starts at 50 in keys(), so one step of 5 gives 55 here and 45 for the down key.
    QTest::newRow("up") << int(Qt::Key_Up) << none << true << "volume=55";
    QTest::newRow("down") << int(Qt::Key_Down) << none << true << "volume=45";
    QTest::newRow("m") << int(Qt::Key_M) << none << true << "mute=yes";
    // The keypad flag must not count as a modifier: keypad arrows carry it, and on macOS the
    // ordinary arrow keys do too.
    QTest::newRow("keypad right") << int(Qt::Key_Right) << int(Qt::KeypadModifier) << true
                                  << "seek 10 relative+keyframes";
    QTest::newRow("n") << int(Qt::Key_N) << none << true << "loadfile http://127.0.0.1:9/e2.mkv replace";
    QTest::newRow("f") << int(Qt::Key_F) << none << true << "fullscreen";
    // Control, Alt and Meta combinations are refused even for known keys, which leaves them to
    // other shortcuts. Shift does not rescue one, as the Control+Shift+M row shows.
    QTest::newRow("ctrl right") << int(Qt::Key_Right) << int(Qt::ControlModifier) << false << "";
    QTest::newRow("alt left") << int(Qt::Key_Left) << int(Qt::AltModifier) << false << "";
    QTest::newRow("meta space") << int(Qt::Key_Space) << int(Qt::MetaModifier) << false << "";
    QTest::newRow("ctrl shift m") << int(Qt::Key_M) << int(Qt::ControlModifier | Qt::ShiftModifier) << false << "";
    QTest::newRow("other key") << int(Qt::Key_X) << none << false << "";
}

void TestPlayerView::keys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, handled);
    QFETCH(QString, effect);
    // The controller from init() was made before this value was stored, so a new one is built to
    // start from 50.
    storage->set("playerVolume", 50);
    controller_ = std::make_unique<PlayerController>([this](const PlayerConfig &config) {
        auto fake = std::make_unique<FakeBackend>(config);
        fake_ = fake.get();
        return fake;
    });
    playAndReady(episodes(2));
    fake_->calls.clear();
    // The bars must be hidden first; otherwise the visibility check after the key could not tell a
    // key that woke them from one that did nothing.
    QTRY_VERIFY(!view_->controlsVisible());
    QCOMPARE(view_->handleKey(key, modifiers, false), handled);
    // A handled key wakes the bars.
    QCOMPARE(view_->controlsVisible(), handled);
    // Turns the recorded calls into the texts of the effect column. value() gives an empty string
    // for a missing argument, so a short call cannot read past the end.
    const auto got = [this] {
        QStringList out;
        for (const auto &c : fake_->calls)
            out << (c.kind == u"set" ? c.args.value(0) + u'=' + c.args.value(1) : c.args.join(u' '));
        return out;
    };
    // Full screen is a matter for the view and the window, so the player must receive no call at
    // all.
    if (effect == u"fullscreen") {
        QVERIFY(view_->fullscreen());
        QVERIFY(got().isEmpty());
    } else if (effect.isEmpty()) {
        QVERIFY(got().isEmpty());
    } else {
        // Some effects reach the player a few steps later (the next item).
        QTRY_VERIFY2(got().contains(effect), qPrintable(got().join(", ")));
    }
}

// A repeat is still reported as handled, so it goes no further, but what it does depends on the
// key: the pause keys ignore it and the arrows act on it.
void TestPlayerView::heldKeys()
{
    playAndReady(episodes(1));
    fake_->calls.clear();
    QTRY_VERIFY(!view_->controlsVisible());
    // Holding Space toggles once; the repeats are swallowed without waking.
    QVERIFY(view_->handleKey(Qt::Key_Space, Qt::NoModifier, false));
    // The first press woke the bars. They have to hide again before the repeats, or a repeat that
    // woke them would go unnoticed.
    QTRY_VERIFY(!view_->controlsVisible());
    QVERIFY(view_->handleKey(Qt::Key_Space, Qt::NoModifier, true));
    QVERIFY(view_->handleKey(Qt::Key_K, Qt::NoModifier, true));
    QVERIFY(!view_->controlsVisible());
    // Exactly one "yes" proves that the Space and K repeats did not toggle: a second toggle would
    // have added another value to the list.
    QTRY_COMPARE(fake_->setValues("pause"), QStringList{"yes"});
    // Holding the left arrow seeks back at every repeat.
    for (int i = 0; i < 3; ++i)
        QVERIFY(view_->handleKey(Qt::Key_Left, Qt::NoModifier, i > 0));
    // One real press (i is 0) and two repeats give three seeks.
    QTRY_COMPARE(seeks(fake_).size(), 3);
}

// On the last item N still counts as handled, yet neither the key nor a direct next() may load
// anything.
void TestPlayerView::nextKeyOnTheLastItem()
{
    playAndReady(episodes(2));
    QVERIFY(view_->hasNext());
    velmora::waitFor(controller_->goTo(1));
    QVERIFY(!view_->hasNext());
    fake_->calls.clear();
    QVERIFY(view_->handleKey(Qt::Key_N, Qt::NoModifier, false));
    view_->next();
    // Loading the next item takes a few steps, so pending work gets time to run before the test
    // concludes that nothing was loaded.
    QVERIFY(testing::settle());
    QVERIFY(fake_->commands("loadfile").isEmpty());
}

// Each Escape undoes one layer only: first the open menu, then full screen, then the player
// itself. The checks after each press make sure that the layers below are untouched.
void TestPlayerView::escapeCascade()
{
    playAndReady(episodes(1));
    view_->toggleMenu(PlayerViewState::Menu::Subs);
    view_->toggleFullscreen();
    QCOMPARE(view_->menu(), PlayerViewState::Menu::Subs);
    // The counter belongs to a shared instance and may already have been raised by an earlier
    // test, so only the difference of one is checked.
    const int closed = MediaActions::instance()->playerClosed();
    QVERIFY(view_->handleKey(Qt::Key_Escape, Qt::NoModifier, false));
    QCOMPARE(view_->menu(), PlayerViewState::Menu::None);
    QVERIFY(view_->fullscreen());
    QVERIFY(view_->handleKey(Qt::Key_Escape, Qt::NoModifier, false));
    QVERIFY(!view_->fullscreen());
    QVERIFY(!Fullscreen::active);
    QVERIFY(controller_->active());
    QVERIFY(view_->handleKey(Qt::Key_Escape, Qt::NoModifier, false));
    QTRY_VERIFY(!controller_->active());
    QTRY_COMPARE(MediaActions::instance()->playerClosed(), closed + 1);

    // Menus: the same one closes, another replaces it.
    view_->toggleMenu(PlayerViewState::Menu::Speed);
    view_->toggleMenu(PlayerViewState::Menu::Audio);
    QCOMPARE(view_->menu(), PlayerViewState::Menu::Audio);
    view_->toggleMenu(PlayerViewState::Menu::Audio);
    QCOMPARE(view_->menu(), PlayerViewState::Menu::None);
}

// A single tap acts late, because until the double-tap wait ends it may still be the first half of
// a double tap. What it then does depends on the menu: an open one is closed, otherwise playback
// toggles.
void TestPlayerView::tapsAndDoubleTaps()
{
    playAndReady(episodes(1));
    fake_->calls.clear();
    view_->toggleMenu(PlayerViewState::Menu::Speed);
    // With a menu open a tap closes it and does not pause.
    view_->tap();
    QVERIFY(view_->menu() == PlayerViewState::Menu::Speed); // not before the double-tap wait
    // The wait has ended, so nothing else is pending.
    QTRY_COMPARE(view_->menu(), PlayerViewState::Menu::None);
    QVERIFY(fake_->setValues("pause").isEmpty());
    view_->tap();
    QTRY_COMPARE(fake_->setValues("pause"), QStringList{"yes"});
    // A double tap toggles full screen and leaves playback as it was.
    view_->tap();
    view_->doubleTap();
    // The double tap acts at once and also drops the waiting single tap, which would otherwise
    // pause the video 40 ms later.
    QVERIFY(view_->fullscreen());
    // Four waits are 160 ms, well past the point where a tap that was not dropped would have
    // fired.
    QVERIFY(testing::waitPast(PlayerViewTiming::doubleTapWait * 4)); // past the first tap's wait
    QCOMPARE(fake_->setValues("pause"), QStringList{"yes"});
}

// Two things decide whether the bars show: a timer that wake() restarts, and states that hold them
// open whatever the timer says. The test lets the timer run out first, so the later checks see the
// holding states alone.
void TestPlayerView::barsHide()
{
    playAndReady(episodes(1));
    // A new view shows them at first. (The view made above may already have
    // hidden them on a slow machine.)
    {
        PlayerViewState fresh;
        fresh.setController(controller_.get());
        QVERIFY(fresh.barsShown());
        QVERIFY(fresh.controlsVisible());
    }
    QTRY_VERIFY(!view_->barsShown());
    view_->wake();
    QVERIFY(view_->barsShown());
    QTRY_VERIFY(!view_->barsShown());
    // A pointer that moves wakes them; one that stays where it was does not.
    view_->pointerAt(10, 10);
    QVERIFY(view_->barsShown());
    QTRY_VERIFY(!view_->barsShown());
    // The same coordinates again stand for a pointer event without movement, such as one sent when
    // the content under the pointer changes.
    view_->pointerAt(10, 10);
    QVERIFY(!view_->barsShown());
    // One pixel is enough to count as movement.
    view_->pointerAt(11, 10);
    QVERIFY(view_->barsShown());
    QTRY_VERIFY(!view_->barsShown());
    // Paused, loading, failed, or with a menu: the bars stay.
    fake_->report("pause", true);
    QVERIFY(view_->barsShown());
    fake_->report("pause", false);
    // The bars go at once, because the timer had already run out and resuming does not restart it.
    // Closing the menu below behaves the same way.
    QVERIFY(!view_->barsShown());
    view_->toggleMenu(PlayerViewState::Menu::Speed);
    QVERIFY(view_->barsShown());
    view_->closeMenu();
    QVERIFY(!view_->barsShown());
    fake_->log("ffmpeg/video", "error", "broken");
    QVERIFY(!view_->barsShown()); // after ready an error is only logged
    // Going to the item already playing loads it again, so the controller is no longer ready and
    // the same log line now counts as a failure.
    velmora::waitFor(controller_->goTo(0));
    QVERIFY(view_->barsShown()); // loading
    QVERIFY(view_->showsSpinner());
    fake_->log("ffmpeg/video", "error", "broken");
    QVERIFY(controller_->hasError());
    QVERIFY(!view_->showsSpinner());
    // Twice the hiding time shows that the error holds the bars open, and not a timer that is
    // still running.
    QVERIFY(testing::waitPast(PlayerViewTiming::hideAfter * 2)); // past the hiding
    QVERIFY(view_->barsShown());
}

// Follows the countdown from the end of the first item to the loading of the second, with no key
// or click in between.
void TestPlayerView::countdown()
{
    playAndReady(episodes(2));
    QVERIFY(!view_->hasCountdown());
    QList<int> seen;
    // changed() also reports other changes and can arrive several times for one number, so a
    // number is kept only when it differs from the last.
    connect(view_.get(), &PlayerViewState::changed, this, [&] {
        if (view_->hasCountdown() && (seen.isEmpty() || seen.last() != view_->countdown()))
            seen.append(view_->countdown());
    });
    fake_->calls.clear();
    fake_->report("eof-reached", true);
    QVERIFY(view_->hasCountdown());
    QCOMPARE(view_->countdown(), 8);
    QTRY_VERIFY(!fake_->commands("loadfile").isEmpty());
    // Zero is never shown: the step after 1 hides the box and starts the next item.
    QCOMPARE(seen, (QList<int>{8, 7, 6, 5, 4, 3, 2, 1}));
    QVERIFY(!view_->hasCountdown());
    QCOMPARE(fake_->commands("loadfile").first().value(1), QStringLiteral("http://127.0.0.1:9/e2.mkv"));
    QCOMPARE(controller_->index(), 1);
}

void TestPlayerView::countdownCancelledAndOnTheLastItem()
{
    playAndReady(episodes(2));
    fake_->report("eof-reached", true);
    QVERIFY(view_->hasCountdown());
    view_->cancelCountdown();
    QVERIFY(!view_->hasCountdown());
    // With 8 steps this waits (8 + 4) x 15 = 180 ms, longer than the 120 ms a countdown needs, so
    // one that kept running unseen would have loaded the next item by now.
    QVERIFY(testing::waitPast(PlayerViewTiming::countdownTick * (PlayerViewTiming::countdownFrom + 4)));
    // The one load is the first item's own, since the recorded calls were not cleared here.
    QVERIFY(fake_->commands("loadfile").size() == 1);
    // Seeking back from the end removes the box.
    fake_->report("eof-reached", false);
    // Reaching the end again starts a new countdown, although the last one was cancelled.
    fake_->report("eof-reached", true);
    QVERIFY(view_->hasCountdown());
    fake_->report("eof-reached", false);
    QVERIFY(!view_->hasCountdown());
    // "پخش" starts the next item at once.
    fake_->report("eof-reached", true);
    view_->next();
    QVERIFY(!view_->hasCountdown());
    // The volume is set once for each item opened, so a second value shows that the next item has
    // reached the player. Only then does the loaded() below belong to the last item and not to the
    // first.
    QTRY_COMPARE(fake_->setValues("volume").size(), 2);
    // The end of the last item shows none.
    fake_->loaded(100);
    fake_->report("eof-reached", true);
    QVERIFY(controller_->completed());
    QVERIFY(!view_->hasCountdown());
}

// The window must return to the state it had before full screen, both when the view is destroyed
// while full screen and when full screen is toggled off.
void TestPlayerView::fullscreenRestoresMaximized()
{
    QWindow window;
    window.resize(800, 600);
    window.showMaximized();
    // The window system applies state changes later, so they are waited for here and not checked
    // at once.
    QTRY_COMPARE(window.visibility(), QWindow::Maximized);
    playAndReady(episodes(1));
    view_->setWindow(&window);
    view_->toggleFullscreen();
    QTRY_COMPARE(window.visibility(), QWindow::FullScreen);
    QVERIFY(Fullscreen::wasMaximized);
    // Closing the player from full screen gives the maximised window back.
    view_.reset();
    QTRY_COMPARE(window.visibility(), QWindow::Maximized);
    QVERIFY(!Fullscreen::active);
    QVERIFY(!Fullscreen::wasMaximized);
    // A window that was not maximised comes back normal.
    window.showNormal();
    QTRY_COMPARE(window.visibility(), QWindow::Windowed);
    // The first view was destroyed to test closing, so the second half needs a new one on the same
    // controller and window.
    view_ = std::make_unique<PlayerViewState>();
    view_->setController(controller_.get());
    view_->setWindow(&window);
    view_->toggleFullscreen();
    QTRY_COMPARE(window.visibility(), QWindow::FullScreen);
    view_->toggleFullscreen();
    QTRY_COMPARE(window.visibility(), QWindow::Windowed);
}

// The display is held only while an item really plays. Destroying the view during playback must
// release it too, which gives the final false; without it the screen would stay on after the
// player closed.
void TestPlayerView::displayKeptAwakeWhilePlaying()
{
    playAndReady(episodes(1));
    QCOMPARE(awake_, QList<bool>{true});
    fake_->report("pause", true);
    QCOMPARE(awake_, (QList<bool>{true, false}));
    fake_->report("pause", false);
    view_.reset();
    QCOMPARE(awake_, (QList<bool>{true, false, true, false}));
}

void TestPlayerView::audioButtonNeedsTwoTracks()
{
    playAndReady(episodes(1));
    // Builds an entry in the shape of mpv's "track-list" property, with the id as a 64-bit integer
    // and the type as text.
    auto audio = [](int id) { return QVariant(QVariantMap{{"id", qint64(id)}, {"type", "audio"}}); };
    fake_->report("track-list", QVariantList{audio(1)});
    // A single audio track offers no choice, so the button stays away until the second one
    // appears.
    QVERIFY(!view_->showsAudioButton());
    fake_->report("track-list", QVariantList{audio(1), audio(2)});
    QVERIFY(view_->showsAudioButton());
}

// The numbers assume a label 60 px wide, centred on the pointer and kept inside the bar. At 200 of
// 400 px it starts at 200 - 30 = 170, and at the right end it stops at 400 - 60 = 340. The item
// lasts 100 s, so 200 px means 50 s.
void TestPlayerView::seekBarLabel_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("labelX");
    QTest::addColumn<QString>("text");
    QTest::newRow("far left") << 400.0 << 0.0 << 0.0 << "0:00";
    QTest::newRow("middle") << 400.0 << 200.0 << 170.0 << "0:50";
    QTest::newRow("far right") << 400.0 << 400.0 << 340.0 << "1:40";
    // A pointer beyond the bar counts as being at its end: 1:40 and not a time past the duration.
    QTest::newRow("beyond the end") << 400.0 << 450.0 << 340.0 << "1:40";
    // With 50 px there is no room for 60, so the upper limit would be -10; the left edge wins and
    // the label starts at 0.
    QTest::newRow("narrower than the label") << 50.0 << 25.0 << 0.0 << "0:50";
}

void TestPlayerView::seekBarLabel()
{
    QFETCH(double, width);
    QFETCH(double, x);
    QFETCH(double, labelX);
    QFETCH(QString, text);
    playAndReady(episodes(1), 100);
    SeekBarState bar;
    bar.setController(controller_.get());
    bar.setWidth(width);
    // The bar is thin and without a knob until the pointer enters, then grows from 4 to 6 px.
    QVERIFY(!bar.knobShown());
    QCOMPARE(bar.barHeight(), 4.0);
    bar.enter();
    bar.hover(x);
    QVERIFY(bar.knobShown());
    QCOMPARE(bar.barHeight(), 6.0);
    QVERIFY(bar.labelShown());
    QCOMPARE(bar.labelX(), labelX);
    QCOMPARE(bar.labelText(), text);
    bar.leave();
    QVERIFY(!bar.labelShown());
}

// One bar goes through the item's whole life: no duration yet, then clicks, then drags. The
// recorded calls are never cleared, so the seek counts add up from 0 to 1 to 2.
void TestPlayerView::seekBarClickAndDrag()
{
    // Without a duration: no label, and a click only wakes.
    velmora::waitFor(controller_->play(episodes(1)));
    SeekBarState bar;
    bar.setController(controller_.get());
    bar.setWidth(500);
    QSignalSpy activity(&bar, &SeekBarState::activity);
    bar.enter();
    bar.hover(100);
    QVERIFY(!bar.labelShown());
    bar.press(100);
    bar.release(100);
    QCOMPARE(activity.count(), 1);
    QVERIFY(testing::settle());
    QVERIFY(seeks(fake_).isEmpty());

    // From here there is a duration, so positions become ratios: 25 of 100 s is 0.25, and 40 s
    // buffered is 0.4.
    fake_->loaded(100);
    fake_->report("time-pos", 25.0);
    fake_->report("demuxer-cache-time", 40.0);
    QCOMPARE(bar.playedRatio(), 0.25);
    QCOMPARE(bar.bufferRatio(), 0.4);
    // A click seeks there.
    bar.press(250);
    bar.release(250);
    // 250 of 500 px is half of 100 s, hence 50. The seek is absolute, unlike the relative ones
    // from the arrow keys.
    QTRY_COMPARE(seeks(fake_), QStringList{"50 absolute+keyframes"});
    // The fake player does not move by itself, so the new position is reported by hand.
    fake_->report("time-pos", 50.0);
    // A drag from 10 % to 90 % moves only the bar, and seeks once at the end.
    activity.clear();
    bar.press(50);
    bar.move(100);
    bar.move(300);
    bar.move(450);
    QVERIFY(bar.dragging());
    // While dragging, the ratio comes from the pointer (450 / 500) and the controller stays at 50
    // s, so the bar does not jump back between moves.
    QCOMPARE(bar.playedRatio(), 0.9);
    QCOMPARE(controller_->position(), 50s);
    QCOMPARE(bar.labelText(), QStringLiteral("1:30"));
    QCOMPARE(activity.count(), 3);
    QVERIFY(testing::settle());
    // Still only the click's seek: seeking at each move would make the player jump many times
    // during one drag.
    QCOMPARE(seeks(fake_).size(), 1);
    bar.release(450);
    QTRY_COMPARE(seeks(fake_).size(), 2);
    QCOMPARE(seeks(fake_).last(), QStringLiteral("90 absolute+keyframes"));
    QVERIFY(!bar.dragging());
    // A drag that is taken away seeks nowhere.
    bar.press(50);
    bar.move(200);
    bar.cancel();
    QVERIFY(!bar.dragging());
    QVERIFY(testing::settle());
    QCOMPARE(seeks(fake_).size(), 2);
    // A point left of the bar is held at 0, and a bar without width gives 0 where a plain division
    // would be by zero.
    QCOMPARE(SeekBarState::ratioAt(-10, 100), 0.0);
    QCOMPARE(SeekBarState::ratioAt(10, 0), 0.0);
}

void TestPlayerView::labels()
{
    QCOMPARE(PlayerLabels::speedLabel(1.0), QStringLiteral("عادی"));
    QCOMPARE(PlayerLabels::speedLabel(0.5), QStringLiteral("0.5x"));
    QCOMPARE(PlayerLabels::speedLabel(1.25), QStringLiteral("1.25x"));
    // A whole speed keeps one decimal, while 1.25 above keeps both of its own; only 1.0 is shown
    // as a word.
    QCOMPARE(PlayerLabels::speedLabel(2.0), QStringLiteral("2.0x"));
    QCOMPARE(PlayerLabels::delayLabel(0), QStringLiteral("0.0s"));
    QCOMPARE(PlayerLabels::delayLabel(0.5), QStringLiteral("+0.5s"));
    QCOMPARE(PlayerLabels::delayLabel(-0.5), QStringLiteral("-0.5s"));
    // Negative zero can come out of arithmetic on delays and must not show a minus sign.
    QCOMPARE(PlayerLabels::delayLabel(-0.0), QStringLiteral("0.0s"));
    QCOMPARE(PlayerLabels::scaleLabel(0.85), QStringLiteral("85"));
    // In floating point 1.15 x 100 is slightly below 115, so cutting off the decimals would give
    // 114; the label has to round.
    QCOMPARE(PlayerLabels::scaleLabel(1.15), QStringLiteral("115"));
    // An empty value counts as off, just like "no" and "false"; a track number does not.
    QVERIFY(PlayerLabels::subtitlesOff("no") && PlayerLabels::subtitlesOff("false") && PlayerLabels::subtitlesOff(""));
    QVERIFY(!PlayerLabels::subtitlesOff("1"));
    QCOMPARE(PlayerLabels::speeds().size(), 7);
    QCOMPARE(PlayerLabels::scales().size(), 6);
    QCOMPARE(PlayerLabels::colors().size(), 4);
}

void TestPlayerView::trackLabels_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("label");
    // A text column cannot hold a missing value, so this marker stands for one and keeps it apart
    // from an empty string, which has its own row.
    const QString none = "<none>";
    QTest::newRow("title and language") << "دوبله"
                                        << "fa" << 0 << "دوبله · فارسی";
    QTest::newRow("language only") << none << "eng" << 0 << "English";
    QTest::newRow("two-letter English") << none << "en" << 0 << "English";
    QTest::newRow("Persian, bibliographic code") << none << "per" << 0 << "فارسی";
    QTest::newRow("Persian, terminology code") << none << "fas" << 0 << "فارسی";
    QTest::newRow("with a region") << none << "fa-IR" << 0 << "فارسی";
    QTest::newRow("another language") << none << "ger" << 0 << "Deutsch";
    // A code without a known name is shown in capitals and not dropped.
    QTest::newRow("unknown code") << none << "xyz" << 0 << "XYZ";
    // A title equal to the language's name is not repeated, so the label is not the same word
    // twice.
    QTest::newRow("title that names the language") << "فارسی"
                                                   << "per" << 0 << "فارسی";
    QTest::newRow("title only") << "Commentary" << none << 1 << "Commentary";
    // The index counts from 0 and the label from 1. Empty texts count as missing, so the next row
    // with index 1 gives number 2.
    QTest::newRow("neither") << none << none << 0 << "شماره 1";
    QTest::newRow("both empty") << ""
                                << "" << 1 << "شماره 2";
}

void TestPlayerView::trackLabels()
{
    QFETCH(QString, title);
    QFETCH(QString, language);
    QFETCH(int, index);
    QFETCH(QString, label);
    // Turns the marker back into an absent value; an empty string stays present, so trackLabel()
    // itself has to deal with it.
    auto opt = [](const QString &s) { return s == u"<none>" ? std::nullopt : std::optional<QString>(s); };
    QCOMPARE(trackLabel(opt(title), opt(language), index), label);
}

// The view works out a height from its own size and the space the bars need, and sends it only
// when it changes. The test follows both the number in the view and the values that reach the
// player.
void TestPlayerView::subtitlesStayAboveTheBars()
{
    playAndReady(episodes(1));
    // Reads the newest height sent; the marker shows when none has been sent yet, which an empty
    // string would hide.
    auto position = [this] {
        const QStringList set = fake_->setValues("sub-pos");
        return set.isEmpty() ? QStringLiteral("<none>") : set.last();
    };
    // The margin a track takes as it opens; the height goes up and down by
    // "sub-pos", which libmpv applies to the lines already shown.
    QCOMPARE(fake_->setValues("sub-margin-y"), QStringList{"48"});
    fake_->report("pause", true); // the bars stay while paused
    // In an 800 px high view the lines end 53.3 px above the bottom: 90 px
    // need 36.7 of the 746.7 px to the top, 4.9 %, so 95.
    view_->setViewHeight(800);
    view_->setSubtitleClearance(90);
    QCOMPARE(view_->subtitlePosition(), 95);
    QTRY_COMPARE(position(), "95");
    // Hidden bars let them down to their own place; shown again, up.
    fake_->report("pause", false);
    QTRY_VERIFY(!view_->barsShown());
    QTRY_COMPARE(position(), "100");
    fake_->report("pause", true);
    QTRY_COMPARE(position(), "95");
    // In a taller view the margin alone clears the bar.
    view_->setViewHeight(1440);
    // The margin grows with the view: 48 px at a height of 720 become 96 at 1440, more than the 90
    // the bar needs, so no lift is left.
    QCOMPARE(view_->subtitlePosition(), 100);
    QTRY_COMPARE(position(), "100");
    // Four values for four changes: a height equal to the current one is not sent again.
    QCOMPARE(fake_->setValues("sub-pos"), (QStringList{"95", "100", "95", "100"}));
    QCOMPARE(fake_->setValues("sub-margin-y"), QStringList{"48"});
    // The next item keeps the height; the view's end puts it back.
    view_->setViewHeight(800);
    QTRY_COMPARE(position(), "95");
    // Loading an item again must not reset the height, or the lines would drop behind the bars
    // until the next change.
    velmora::waitFor(controller_->goTo(0));
    QCOMPARE(controller_->subtitlePositionNow(), 95);
    view_.reset();
    // The controller outlives the view, so the player is still there to receive the reset; without
    // it, later playback would keep the lifted lines.
    QTRY_COMPARE(position(), "100");
}

// The class is declared in this source file, so its moc output has to be included below, after the
// class is known.
QTEST_MAIN(TestPlayerView)
#include "tst_playerview.moc"
