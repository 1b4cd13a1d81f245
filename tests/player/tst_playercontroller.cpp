// The player controller over the scripted back-end: options, resume,
// history, closing, moving between items, subtitle delay and style, volume,
// seeking, quick successive loads, replays and refused addresses.
#include "core/base/applog.h"
#include "core/base/tasks.h"
#include "core/links/mediaactions.h"
#include "core/net/systemproxy.h"
#include "core/query/watchhistory.h"
#include "core/store/storage.h"
#include "fakebackend.h"
#include "player/mediaplayer.h"
#include "player/playercontroller.h"
#include "support/testutil.h"
#include "support/waits.h"

#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <clocale>

using namespace velmora;
using velmora::testing::FakeBackend;
using velmora::testing::logLines;
using namespace std::chrono_literals;

namespace {

// The position key is stored without its prefix: the tests read and write it in the store as
// "pos:" followed by the key, so the film's "77" is kept under "pos:77". An item with no seen key
// or subtitle has empty optionals there, not empty strings.
PlayItem item(const QString &url, const QString &positionKey, std::optional<QString> label = {},
              std::optional<QString> seenKey = {}, std::optional<QString> subtitle = {})
{
    PlayItem i;
    i.url = url;
    i.positionKey = positionKey;
    i.label = std::move(label);
    i.seenKey = std::move(seenKey);
    i.subtitleUrl = std::move(subtitle);
    i.locator = LinkLocator{QStringLiteral("#1"), SubdubGroup::original, label, QStringLiteral("1080p")};
    return i;
}

// One item and no seen key. With history false it is the trailer case: nothing is saved, nothing
// is marked as seen and no stored position is resumed.
PlayRequest film(bool history = true)
{
    PlayRequest r;
    r.postId = 77;
    r.title = QStringLiteral("باغ انار");
    r.thumbnail = QStringLiteral("http://127.0.0.1/p.png");
    r.items = {item(QStringLiteral("http://127.0.0.1:9/film.mkv"), QStringLiteral("77"))};
    r.history = history;
    return r;
}

// Two items, so that goTo has somewhere to go. The position key and the seen key name the same
// episode in different forms: "201:#1:…" carries the post id, while "#1|…" is looked up under the
// post id separately.
PlayRequest series()
{
    PlayRequest r;
    r.postId = 201;
    r.title = QStringLiteral("خانه ساحلی");
    r.items = {item(QStringLiteral("http://127.0.0.1:9/e1.mkv"), QStringLiteral("201:#1:قسمت 1"),
                    QStringLiteral("قسمت 1"), QStringLiteral("#1|قسمت 1")),
               item(QStringLiteral("http://127.0.0.1:9/e2.mkv"), QStringLiteral("201:#1:قسمت 2"),
                    QStringLiteral("قسمت 2"), QStringLiteral("#1|قسمت 2"))};
    return r;
}

// The addresses of the loadfile commands in the order they were sent. Argument 0 is the command's
// own name, so the address is argument 1; value() gives an empty string instead of asserting when
// a command is shorter.
QStringList loads(const FakeBackend *fake)
{
    QStringList out;
    for (const QStringList &c : fake->commands(QStringLiteral("loadfile")))
        out << c.value(1);
    return out;
}

} // namespace

// QtTest runs init() before and cleanup() after each test function, and for data-driven ones
// around each row, so every row starts with an empty store, a new log and no player. A function
// named with _data supplies the rows for the one without the suffix.
class TestPlayerController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void optionsInOrder();
    void resumeRounding_data();
    void resumeRounding();
    void history_data();
    void history();
    void closeSavesOnceAndCountsOnce();
    void closeWithoutRequest();
    void goToSavesTheFinishedItemFirst_data();
    void goToSavesTheFinishedItemFirst();
    void goToOutsideDoesNothing();
    void subtitleDelay();
    void volume_data();
    void volume();
    void storedSettings();
    void seeking();
    void twoQuickPlaysOpenOnlyTheSecond();
    void playThenCloseOpensNothing();
    void replayBecomesReadyAndResumes();
    void eventsOfAnEarlierFileAreDropped();
    void eventsOfTheLastFileWhileTheNextIsPrepared();
    void nextFileOfTheSameLengthAfterAStop();
    void refusedAddresses_data();
    void refusedAddresses();
    void acceptedAddresses();
    void errorsBeforeAndAfterReady();
    void openFailure();
    void subtitleAndStyleAtReady();
    void propertyThePlayerLacks();
    void optionalPropertyThePlayerLacks();
    void tracksAndControls();
    void errorTextFitsWhereTheFileIs_data();
    void errorTextFitsWhereTheFileIs();
    void everyLoadClearsThePicture();
    void subtitlePositionBeforeAndAfterThePlayer();
    void playWaitsForThePreparedPlayer();
    void preparingFailsQuietlyAndThePlayTriesAgain();

private:
    void makeController();
    // Plays and waits until the load has run.
    void playAndWait(PlayRequest request);
    // Reports a duration, which is what makes an item ready. The check inside only leaves this
    // helper when it fails: the calling test runs on and is still marked as failed.
    void becomeReady(double seconds = 100);
    void reportPosition(double seconds);

    // Holds the log and the store of one test, so it has to outlive both.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<PlayerController> controller_;
    // Not owned: the back-end belongs to the controller that asked for it. It is null until the
    // factory has run, so a test may use it only after a play or a preparation has made the
    // player.
    FakeBackend *fake_ = nullptr;
    // How often the factory was called. It shows both that nothing was made too early (0) and that
    // one player serves several loads (1).
    int made_ = 0;
    // Copied into a back-end when it is made, so it must be set before the first play. To hold the
    // replies of a player that already exists, set holdReplies on fake_ itself.
    bool holdNew_ = false;
    QSet<QString> missingNew_; // what the next back-end made lacks
};

void TestPlayerController::initTestCase()
{
    // On Unix the Qt application object adopts the user's locale, and the test main has made it by
    // now. With "C" the C library's number functions use a dot as the decimal mark on every
    // machine, so 0.5 is not read or written as "0,5".
    std::setlocale(LC_NUMERIC, "C");
}

// The order matters: the log and the store need the directory, and the controller comes last
// because it reads the stored volume and subtitle style when it is constructed.
void TestPlayerController::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    AppLog::init(dir_->path());
    storage = velmora::waitFor(Storage::open(dir_->path()));
    // Answers that there is no system proxy, so the "http-proxy" value sent with each load is
    // empty whatever the machine running the tests is set to.
    SystemProxy::setSource([] { return std::optional<platform::ProxyValues>(); });
    // An hour keeps the periodic save out of the tests, so what they find in the store was written
    // by a close or a change of item. The history test shortens it for itself, and this line puts
    // it back for the next one.
    PlayerTiming::saveInterval = 1h;
    fake_ = nullptr;
    made_ = 0;
    holdNew_ = false;
    missingNew_.clear();
    makeController();
}

// Takes down in the reverse order of init(): the controller goes while the store still exists, and
// the directory goes after the store and the log that have their files in it.
void TestPlayerController::cleanup()
{
    controller_.reset();
    delete storage.data();
    SystemProxy::reset();
    AppLog::reset();
    dir_.reset();
}

// Constructing the controller makes no player; the factory runs when one is first needed. Calling
// this again in a test acts like a restart of the program: the new controller reads its settings
// from the same store.
void TestPlayerController::makeController()
{
    controller_ = std::make_unique<PlayerController>([this](const PlayerConfig &config) {
        ++made_;
        auto fake = std::make_unique<FakeBackend>(config);
        // Set before the back-end is handed over, so that held replies and lacking properties
        // already apply to the first property the controller sets.
        fake->holdReplies = holdNew_;
        fake->missing = missingNew_;
        // Taken before the return, which moves the ownership to the controller.
        fake_ = fake.get();
        return fake;
    });
}

void TestPlayerController::playAndWait(PlayRequest request)
{
    velmora::waitFor(controller_->play(std::move(request)));
}

void TestPlayerController::becomeReady(double seconds)
{
    fake_->loaded(seconds);
    QVERIFY(controller_->ready());
}

void TestPlayerController::reportPosition(double seconds)
{
    fake_->report(QStringLiteral("time-pos"), seconds);
}

void TestPlayerController::optionsInOrder()
{
    playAndWait(film());
    QVERIFY(fake_);
    // The loop keeps the order in which the options are passed and skips names not listed here. So
    // this checks that the five are present, are "no" and follow one another in this order, while
    // other options may stand between them.
    const QStringList wanted{"config", "load-scripts", "ytdl", "input-default-bindings", "osc"};
    QStringList names;
    for (const auto &[name, value] : fake_->config.options) {
        if (wanted.contains(name)) {
            QCOMPARE(value, QStringLiteral("no"));
            names << name;
        }
    }
    QCOMPARE(names, wanted);
    QCOMPARE(fake_->config.logLevel, QStringLiteral("warn"));

    // The properties in their order, then those a libmpv may lack, then the
    // load's own steps.
    QStringList expected;
    for (const auto &[name, value] : PlayerController::playerProperties())
        expected << name + u'=' + value;
    for (const auto &[name, value] : PlayerController::optionalPlayerProperties())
        expected << name + u'=' + value;
    // The expected list is built from the controller's own tables, so dropping a property there
    // would go unnoticed. This line pins the one that must stay.
    QVERIFY(expected.contains("demuxer-force-retry-on-eof=yes"));
    expected << "http-proxy="
             << "sub-delay=0.0"
             << "loadfile http://127.0.0.1:9/film.mkv replace"
             << "pause=no"
             << "volume=100";
    // Property changes are written as "name=value" and commands as their words joined by spaces,
    // so both can be compared in one sequence. As the whole list is compared, one extra call or a
    // swapped pair fails the test.
    QStringList got;
    for (const auto &c : fake_->calls)
        got << (c.kind == u"set" ? c.args.value(0) + u'=' + c.args.value(1) : c.args.join(u' '));
    QCOMPARE(got, expected);
    QVERIFY(fake_->observedNames.contains("aid"));
    QVERIFY(fake_->observedNames.contains("sid"));
    QVERIFY(controller_->saving());

    // The player is made once; the next load only opens.
    fake_->calls.clear();
    playAndWait(film());
    QCOMPARE(made_, 1);
    // Only the four properties of a load are set again. The player's own properties were set when
    // it was made and are not repeated; loadfile is a command and so is not among these names.
    QCOMPARE(fake_->setNames(), (QStringList{"http-proxy", "sub-delay", "pause", "volume"}));
}

// The limit applies to the stored value, not to the rounded one: 10.0 starts from the beginning,
// while 10.4 resumes although it is sent as 10. Halves go up, 10.5 to 11 and 754.5 to 755, where
// rounding to even would give 10 and 754.
void TestPlayerController::resumeRounding_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("seek");
    QTest::newRow("none") << QVariant() << "";
    QTest::newRow("9 s") << QVariant(9) << "";
    QTest::newRow("10.0 s") << QVariant(10.0) << "";
    QTest::newRow("10.4 s") << QVariant(10.4) << "10 absolute+keyframes";
    QTest::newRow("10.5 s") << QVariant(10.5) << "11 absolute+keyframes";
    QTest::newRow("754.5 s") << QVariant(754.5) << "755 absolute+keyframes";
    QTest::newRow("3000 s") << QVariant(3000) << "3000 absolute+keyframes";
}

void TestPlayerController::resumeRounding()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, seek);
    // The invalid variant of the "none" row means that the key is absent, which is a different
    // case from a stored 0.
    if (stored.isValid())
        storage->set(QStringLiteral("pos:77"), stored.toDouble());
    playAndWait(film());
    // Positions before the item is ready do not resume.
    reportPosition(0.5);
    QVERIFY(seeks(fake_).isEmpty());
    becomeReady(3600);
    // The first position after ready starts the resume. The seek may be sent a little later, hence
    // the retrying comparison; the next position must not start a second one, and settle() gives
    // such a seek the time to show up.
    reportPosition(1.0);
    QTRY_COMPARE(seeks(fake_), seek.isEmpty() ? QStringList() : QStringList{seek});
    reportPosition(2.0);
    QVERIFY(testing::settle());
    QCOMPARE(seeks(fake_).size(), seek.isEmpty() ? 0 : 1);
}

void TestPlayerController::history_data()
{
    QTest::addColumn<bool>("history");
    QTest::newRow("with history") << true;
    QTest::newRow("trailer, without") << false;
}

void TestPlayerController::history()
{
    QFETCH(bool, history);
    // Short enough for several periodic saves to fall due while the test runs.
    PlayerTiming::saveInterval = 30ms;
    PlayRequest request = series();
    request.history = history;
    storage->set(QStringLiteral("pos:201:#1:قسمت 1"), 50);
    playAndWait(request);
    becomeReady(100);
    reportPosition(42.7);
    // Also while paused.
    fake_->report(QStringLiteral("pause"), true);
    // With history this waits for the first save. Without it the condition holds at once, and the
    // wait over four intervals below is what gives an unwanted save its chance to happen.
    QTRY_VERIFY(!history || !WatchHistory::played().empty());
    QVERIFY(testing::waitPast(PlayerTiming::saveInterval * 4)); // a few saves fall due
    const auto played = WatchHistory::played();
    if (!history) {
        QVERIFY(played.empty());
        // The stored 50 is neither replaced by the reported 42.7 nor removed, and it is not sought
        // either: a request without history leaves the store alone in both directions.
        QCOMPARE(WatchHistory::positionOf("201:#1:قسمت 1"), 50.0);
        QVERIFY(WatchHistory::seen(201).isEmpty());
        QVERIFY(seeks(fake_).isEmpty());
        return;
    }
    // The resume goes to the stored 50 although the player had just reported 42.7.
    QCOMPARE(seeks(fake_), QStringList{"50 absolute+keyframes"});
    // The seek set the position at once; the player has not reported it yet.
    QCOMPARE(played.size(), size_t(1));
    const PlayedEntry &e = played.front();
    QCOMPARE(e.postId, qint64(201));
    QCOMPARE(e.postTitle, QStringLiteral("خانه ساحلی"));
    QCOMPARE(e.episodeLabel, std::optional<QString>(QStringLiteral("قسمت 1")));
    QCOMPARE(e.duration, 100.0);
    QVERIFY(e.locator == request.items[0].locator.toJson());
    QVERIFY(e.updatedAt > 0);
    QVERIFY(WatchHistory::seen(201).contains("#1|قسمت 1"));
}

void TestPlayerController::closeSavesOnceAndCountsOnce()
{
    playAndWait(film());
    becomeReady(100);
    reportPosition(40.2);
    QVERIFY(WatchHistory::played().empty()); // the timer has not run (1 h)
    // The counter lives in an object shared by the whole process and is not reset between tests,
    // so only its growth can be compared.
    const int closedBefore = MediaActions::instance()->playerClosed();
    QSignalSpy closedSpy(MediaActions::instance(), &MediaActions::playerClosedChanged);
    QSignalSpy changedSpy(controller_.get(), &PlayerController::changed);
    velmora::waitFor(controller_->close());
    QCOMPARE(MediaActions::instance()->playerClosed(), closedBefore + 1);
    QCOMPARE(closedSpy.count(), 1);
    QVERIFY(!controller_->active());
    QVERIFY(!controller_->saving());
    // The two records differ on purpose: the position under the item's key is saved in whole
    // seconds, 40.2 as 40, while the history entry below keeps 40.2.
    QCOMPARE(WatchHistory::positionOf("77"), 40.0);
    const auto played = WatchHistory::played();
    QCOMPARE(played.size(), size_t(1));
    QCOMPARE(played.front().position, 40.2);
    QCOMPARE(fake_->commands("stop").size(), 1);
    // Nothing more is written afterwards.
    storage->remove(QStringLiteral("pos:77"));
    reportPosition(60);
    QVERIFY(testing::settle());
    QCOMPARE(WatchHistory::positionOf("77"), 0.0);
}

// A close is counted even when nothing was played, but it makes no player and leaves no history
// entry.
void TestPlayerController::closeWithoutRequest()
{
    const int closedBefore = MediaActions::instance()->playerClosed();
    velmora::waitFor(controller_->close());
    QCOMPARE(MediaActions::instance()->playerClosed(), closedBefore + 1);
    QVERIFY(WatchHistory::played().empty());
    QCOMPARE(made_, 0);
}

// The item lasts 100 s. At 40 its position is kept, while 98 counts as finished and the key is
// removed, which positionOf reads as 0. The history entry is written in both cases.
void TestPlayerController::goToSavesTheFinishedItemFirst_data()
{
    QTest::addColumn<double>("position");
    QTest::addColumn<double>("stored");
    QTest::newRow("half way: kept") << 40.0 << 40.0;
    QTest::newRow("at the end: forgotten") << 98.0 << 0.0;
}

void TestPlayerController::goToSavesTheFinishedItemFirst()
{
    QFETCH(double, position);
    QFETCH(double, stored);
    storage->set(QStringLiteral("pos:201:#1:قسمت 1"), 5000); // beyond any resume: replaced or removed
    playAndWait(series());
    becomeReady(100);
    reportPosition(position);
    // The first item resumed from 5000 s; the player then reports where it is.
    reportPosition(position);
    // Leaves only what goTo sends, so the list of loads below holds the second address alone.
    fake_->calls.clear();
    velmora::waitFor(controller_->goTo(1));
    QCOMPARE(WatchHistory::positionOf("201:#1:قسمت 1"), stored);
    const auto played = WatchHistory::played();
    QCOMPARE(played.size(), size_t(1));
    QCOMPARE(played.front().episodeLabel, std::optional<QString>(QStringLiteral("قسمت 1")));
    QCOMPARE(loads(fake_), QStringList{"http://127.0.0.1:9/e2.mkv"});
    QCOMPARE(controller_->index(), 1);
    QCOMPARE(controller_->itemLabel(), QStringLiteral("قسمت 2"));
    // The duration of the first item must not count for the second, which is ready only after its
    // own has been reported.
    QVERIFY(!controller_->ready());
}

// The series has the indexes 0 and 1, so 2 is the first one past the end and -1 the last one
// before the start. Both must send nothing at all, not even the settings of a load.
void TestPlayerController::goToOutsideDoesNothing()
{
    velmora::waitFor(controller_->goTo(0)); // no request
    QCOMPARE(made_, 0);
    playAndWait(series());
    fake_->calls.clear();
    velmora::waitFor(controller_->goTo(2));
    velmora::waitFor(controller_->goTo(-1));
    QVERIFY(fake_->calls.isEmpty());
    QCOMPARE(controller_->index(), 0);
}

void TestPlayerController::subtitleDelay()
{
    // Before the first load only the state changes.
    velmora::waitFor(controller_->changeSubDelay(0.5));
    QCOMPARE(controller_->subDelay(), 0.5);
    // The load puts the delay back to 0 and sends it. The 0.5 chosen before there was a player
    // never reaches one, so the first value sent is "0.0".
    playAndWait(series());
    QCOMPARE(controller_->subDelay(), 0.0);
    QCOMPARE(fake_->setValues("sub-delay"), QStringList{"0.0"});
    for (int i = 0; i < 3; ++i)
        velmora::waitFor(controller_->changeSubDelay(0.5));
    QCOMPARE(controller_->subDelay(), 1.5);
    velmora::waitFor(controller_->resetSubDelay());
    QCOMPARE(controller_->subDelay(), 0.0);
    velmora::waitFor(controller_->changeSubDelay(-0.5));
    velmora::waitFor(controller_->changeSubDelay(-0.5));
    QCOMPARE(controller_->subDelay(), -1.0);
    // Steps that do not land on tenths are rounded to them.
    velmora::waitFor(controller_->changeSubDelay(0.25));
    QCOMPARE(controller_->subDelay(), -0.8);
    QCOMPARE(fake_->setValues("sub-delay"), (QStringList{"0.0", "0.5", "1.0", "1.5", "0.0", "-0.5", "-1.0", "-0.8"}));
    // The next item starts without delay.
    velmora::waitFor(controller_->goTo(1));
    QCOMPARE(controller_->subDelay(), 0.0);
    QCOMPARE(fake_->setValues("sub-delay").last(), QStringLiteral("0.0"));
}

// "sent" is the text the player receives and "stored" the whole number in the settings: 37.6 goes
// out unchanged but is stored as 38, and values outside 0 to 100 are clamped in both. "mute" lists
// the mute values of the whole row, including the "yes" sent while preparing it.
void TestPlayerController::volume_data()
{
    QTest::addColumn<bool>("muted");
    QTest::addColumn<double>("volume");
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QStringList>("mute");
    QTest::newRow("above 100") << false << 150.0 << qint64(100) << "100" << QStringList();
    QTest::newRow("below 0") << false << -3.0 << qint64(0) << "0" << QStringList();
    QTest::newRow("rounded when stored") << false << 37.6 << qint64(38) << "37.6" << QStringList();
    QTest::newRow("raising unmutes") << true << 20.0 << qint64(20) << "20" << QStringList{"yes", "no"};
    QTest::newRow("0 stays muted") << true << 0.0 << qint64(0) << "0" << QStringList{"yes"};
}

void TestPlayerController::volume()
{
    QFETCH(bool, muted);
    QFETCH(double, volume);
    QFETCH(qint64, stored);
    QFETCH(QString, sent);
    QFETCH(QStringList, mute);
    playAndWait(film());
    if (muted)
        velmora::waitFor(controller_->setMuted(true));
    fake_->calls.clear();
    velmora::waitFor(controller_->setVolume(volume));
    // -1 is returned when nothing is stored, so a missing value cannot pass for the stored 0 of
    // the muted and "below 0" rows.
    QCOMPARE(storage->getInt("playerVolume", -1), stored);
    QCOMPARE(fake_->setValues("volume"), QStringList{sent});
    // The calls were cleared after muting, so the "yes" sent by setMuted is put back by hand
    // before comparing with the row's full list.
    QStringList mutes = fake_->setValues("mute");
    if (muted)
        mutes.prepend("yes");
    QCOMPARE(mutes, mute);
    // Only a volume above 0 unmutes; setting 0 while muted leaves the sound muted.
    QCOMPARE(controller_->muted(), muted && volume <= 0);
    // The field follows what the player reports.
    QCOMPARE(controller_->volume(), sent.toDouble());
    if (!mute.isEmpty() && mute.last() == u"no") {
        // Unmuting came before the volume.
        QCOMPARE(fake_->setNames(), (QStringList{"mute", "volume"}));
    }
}

void TestPlayerController::storedSettings()
{
    // Before any player: the volume and style are still stored.
    velmora::waitFor(controller_->setVolume(55));
    velmora::waitFor(controller_->setSubStyle(SubtitleStyle(1.3, "#FFE600", true)));
    QCOMPARE(made_, 0);
    // The exact text is compared, so the order of the keys counts as well as their values.
    QCOMPARE(storage->getValue("playerSubStyle").dump(), std::string(R"({"scale":1.3,"color":"#FFE600","box":true})"));
    makeController();
    QCOMPARE(controller_->volume(), 55.0);
    QCOMPARE(controller_->subStyle(), SubtitleStyle(1.3, "#FFE600", true));

    // Values of the wrong type read as the defaults.
    storage->set("playerVolume", "loud");
    storage->set("playerSubStyle", Json::parse(R"({"scale":"big","color":[],"box":{}})"));
    makeController();
    QCOMPARE(controller_->volume(), 100.0);
    QCOMPARE(controller_->subStyle(), SubtitleStyle());
    storage->set("playerSubStyle", Json::array({1, 2}));
    makeController();
    QCOMPARE(controller_->subStyle(), SubtitleStyle());
    QCOMPARE(SubtitleStyle::fromJson(Json()), SubtitleStyle());
    // Arguments left out of copyWith keep their present values: only the scale changes here.
    QCOMPARE(SubtitleStyle(0.85, "#FFFFFF", false).copyWith(1.15), SubtitleStyle(1.15, "#FFFFFF", false));
}

void TestPlayerController::seeking()
{
    // Without a player only the position moves.
    velmora::waitFor(controller_->seekTo(-5s));
    QCOMPARE(controller_->position(), 0us);
    playAndWait(film());
    becomeReady(3600);
    QSignalSpy positionSpy(controller_.get(), &PlayerController::positionChanged);
    // A target before the start is clamped to 0, in the position and in the command that is sent,
    // and the position is signalled once.
    velmora::waitFor(controller_->seekTo(-5s));
    QCOMPARE(controller_->position(), 0us);
    QCOMPARE(positionSpy.count(), 1);
    velmora::waitFor(controller_->seekTo(754500ms));
    QCOMPARE(controller_->position(), 754500ms);
    // A relative seek is sent as signed seconds. It is not turned into an absolute target first,
    // so two quick ones add up in the player even when its last reported position is out of date.
    velmora::waitFor(controller_->seekBy(-60));
    velmora::waitFor(controller_->seekBy(10));
    QCOMPARE(seeks(fake_),
             (QStringList{"0 absolute+keyframes", "754.5 absolute+keyframes", "-60 relative+keyframes",
                          "10 relative+keyframes"}));
}

void TestPlayerController::twoQuickPlaysOpenOnlyTheSecond()
{
    // The new back-end answers nothing until it is released, so the first play is still waiting on
    // the player's setup when the second one arrives. Both must share that one player.
    holdNew_ = true;
    PlayRequest second = film();
    second.title = QStringLiteral("دوم");
    second.items[0].url = QStringLiteral("http://127.0.0.1:9/second.mkv");
    spawn(controller_->play(film()));
    spawn(controller_->play(second));
    QVERIFY(fake_);
    QCOMPARE(made_, 1);
    // Switched off before the release, so that the calls made by the plays as they go on are
    // answered at once and not held again.
    fake_->holdReplies = false;
    fake_->release();
    // The volume is the last step of a load, as the test of the order shows. One value therefore
    // means that one load ran to its end; settle() then gives the overtaken play time to show a
    // stray load.
    QTRY_COMPARE(fake_->setValues("volume").size(), 1);
    QVERIFY(testing::settle());
    QCOMPARE(loads(fake_), QStringList{"http://127.0.0.1:9/second.mkv"});
    QCOMPARE(fake_->setValues("http-proxy").size(), 1);
    QCOMPARE(controller_->title(), QStringLiteral("دوم"));
    QCOMPARE(made_, 1);

    // Once the player exists, a play during another's load still opens only the newer one.
    fake_->calls.clear();
    // holdNew_ has no effect any more, as the player exists; its replies have to be held directly.
    fake_->holdReplies = true;
    spawn(controller_->play(film()));
    spawn(controller_->play(second));
    fake_->holdReplies = false;
    fake_->release();
    QTRY_COMPARE(fake_->setValues("volume").size(), 1);
    QVERIFY(testing::settle());
    QCOMPARE(loads(fake_), QStringList{"http://127.0.0.1:9/second.mkv"});
}

// The close overtakes a play that is still waiting for its player. The play must then end without
// a load and without an error: being overtaken is not a failure.
void TestPlayerController::playThenCloseOpensNothing()
{
    holdNew_ = true;
    const int closedBefore = MediaActions::instance()->playerClosed();
    spawn(controller_->play(film()));
    spawn(controller_->close());
    fake_->holdReplies = false;
    fake_->release();
    QTRY_COMPARE(MediaActions::instance()->playerClosed(), closedBefore + 1);
    QVERIFY(testing::settle());
    QVERIFY(loads(fake_).isEmpty());
    QVERIFY(!controller_->saving());
    QVERIFY(!controller_->hasError());
}

// Playing the same item again is a new load with its own ready state, even though the player
// reports the same 100 s. The second play saves the 50 of the first before it starts over, and
// then resumes from it.
void TestPlayerController::replayBecomesReadyAndResumes()
{
    playAndWait(film());
    becomeReady(100);
    reportPosition(50);
    QSignalSpy changed(controller_.get(), &PlayerController::changed);
    // The same item again: it reports the same duration and position.
    playAndWait(film());
    QVERIFY(!controller_->ready());
    QCOMPARE(WatchHistory::positionOf("77"), 50.0);
    becomeReady(100);
    QCOMPARE(controller_->duration(), 100s);
    reportPosition(0);
    QTRY_COMPARE(seeks(fake_), QStringList{"50 absolute+keyframes"});
    // And saves as the first time did.
    reportPosition(61);
    velmora::waitFor(controller_->close());
    QCOMPARE(WatchHistory::positionOf("77"), 61.0);
}

void TestPlayerController::eventsOfAnEarlierFileAreDropped()
{
    playAndWait(film());
    becomeReady(100);
    // From here the fake does not start the next file by itself. Until startFile() is called,
    // whatever it reports still belongs to the file before, although the load of the other one has
    // been sent.
    fake_->autoStart = false;
    PlayRequest other = film();
    other.items[0].url = QStringLiteral("http://127.0.0.1:9/other.mkv");
    playAndWait(other);
    // Still about the first file: dropped.
    fake_->report("duration", 50.0);
    fake_->report("time-pos", 70.0);
    fake_->report("eof-reached", true);
    // Without the check on the file this message would count as a failure before ready and show an
    // error for an item that has not started.
    fake_->log("ffmpeg/demuxer", "error", "late failure of the first file");
    QVERIFY(!controller_->ready());
    QCOMPARE(controller_->duration(), 0us);
    QCOMPARE(controller_->position(), 0us);
    QVERIFY(!controller_->completed());
    QVERIFY(!controller_->hasError());
    fake_->startFile();
    becomeReady(60);
    QCOMPARE(controller_->duration(), 60s);
}

void TestPlayerController::eventsOfTheLastFileWhileTheNextIsPrepared()
{
    playAndWait(film());
    becomeReady(100);
    // The calls are not cleared in this test, so earlier values have to be counted. The pause
    // value follows loadfile in a load, so one more of it proves that the load has been answered.
    const qsizetype unpausedBefore = fake_->setValues(QStringLiteral("pause")).size();
    fake_->holdReplies = true;
    fake_->autoStart = false;
    PlayRequest other = film();
    other.items[0].url = QStringLiteral("http://127.0.0.1:9/other.mkv");
    spawn(controller_->play(other));
    // The next file is being set up (its settings wait for their answers)
    // while the one still playing refines its duration and position.
    QTRY_VERIFY(!fake_->setNames().isEmpty() && !controller_->ready());
    // The next loadfile waits behind the held settings; exactly one more must appear once they are
    // released.
    const int loadsBefore = loads(fake_).size();
    fake_->report("duration", 101.0);
    fake_->report("time-pos", 42.0);
    QVERIFY(!controller_->ready());
    QCOMPARE(controller_->duration(), 0us);
    QCOMPARE(controller_->position(), 0us);
    fake_->holdReplies = false;
    fake_->release();
    QTRY_COMPARE(loads(fake_).size(), loadsBefore + 1);
    // The load has its answer once the player is told to play.
    QTRY_VERIFY(fake_->setValues(QStringLiteral("pause")).size() > unpausedBefore);
    fake_->startFile();
    becomeReady(60);
    QCOMPARE(controller_->duration(), 60s);
}

void TestPlayerController::nextFileOfTheSameLengthAfterAStop()
{
    // The player tells a value only when it differs from the one it told
    // last, as libmpv does.
    playAndWait(film());
    fake_->tellsOnlyChanges = true;
    becomeReady(100);
    reportPosition(0);
    velmora::waitFor(controller_->close());
    fake_->autoStart = false;
    // Played without history, so no stored position is sought and the position stays what the
    // player reports.
    PlayRequest other = film(false);
    other.items[0].url = QStringLiteral("http://127.0.0.1:9/other.mkv");
    playAndWait(other);
    // The stop and the load came together: the next file starts before the
    // player has read the empty values between the two files, and it has
    // the same length and position as the last one.
    for (const char *name : {"duration", "time-pos", "eof-reached", "track-list", "demuxer-cache-time"})
        fake_->unsetUntold(QString::fromLatin1(name));
    // The new file begins with the same values the player told last. If its 100 s were held back
    // as unchanged, no duration would arrive and the item would never become ready.
    fake_->startFile();
    QVERIFY(!controller_->ready());
    becomeReady(100);
    QCOMPARE(controller_->duration(), 100s);
    QCOMPARE(controller_->position(), 0us);
}

// Three kinds are refused: schemes other than http and https, file: included; paths that are
// relative, missing, a folder or a network share; and strings that libmpv itself would read as a
// protocol or that look like an option. An http address also needs a host.
void TestPlayerController::refusedAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("ftp") << "ftp://127.0.0.1/film.mkv";
    QTest::newRow("file URL") << "file:///etc/hostname";
    QTest::newRow("relative path") << "film.mkv";
    QTest::newRow("missing file") << "/no/such/film.mkv";
    QTest::newRow("a folder") << "/tmp";
    QTest::newRow("empty") << "";
    QTest::newRow("http without host") << "http:///film.mkv";
    QTest::newRow("libmpv protocol") << "av://lavfi:testsrc";
    QTest::newRow("edl") << "edl://a.mkv,0,10";
    QTest::newRow("option-like") << "--script=x.lua";
    QTest::newRow("network path") << "//server/share/film.mkv";
}

void TestPlayerController::refusedAddresses()
{
    QFETCH(QString, url);
    PlayRequest r = film();
    r.items[0].url = url;
    // The refusal does not make the play fail for its caller: it ends normally, and the outcome is
    // in the error text and a single log line. The request stays active, so the error is shown for
    // an open player.
    playAndWait(r);
    QVERIFY(loads(fake_).isEmpty());
    QCOMPARE(controller_->errorText(), PlayerController::openFailedText);
    QCOMPARE(logLines("player open failed: ").size(), 1);
    QVERIFY(controller_->active());
    QVERIFY(controller_->saving());
}

void TestPlayerController::acceptedAddresses()
{
    // An empty file is enough, since only its existence as a regular file is checked before the
    // fake takes it. Its name also shows that letters outside ASCII reach the player unchanged.
    QFile local(dir_->filePath("فیلم.mkv"));
    QVERIFY(local.open(QIODevice::WriteOnly));
    local.close();
    // The addresses are passed on exactly as given, with the space, the query and the upper-case
    // scheme; the last load is compared with the original text.
    for (const QString &url : {QStringLiteral("https://cdn.example.com/a b.mkv?t=1"),
                               QStringLiteral("HTTP://127.0.0.1:9/x.mkv"), local.fileName()}) {
        PlayRequest r = film();
        r.items[0].url = url;
        playAndWait(r);
        QVERIFY2(!controller_->hasError(), qPrintable(url));
        QCOMPARE(loads(fake_).last(), url);
    }
    // A subtitle of another kind is left out; the item plays without it.
    PlayRequest r = film();
    r.items[0].subtitleUrl = QStringLiteral("file:///etc/hostname");
    playAndWait(r);
    // Subtitles are added when the item becomes ready, so the check for a missing sub-add means
    // something only after this.
    becomeReady(100);
    QVERIFY(fake_->commands("sub-add").isEmpty());
    QCOMPARE(logLines("player subtitle refused").size(), 1);
    QVERIFY(!controller_->hasError());
}

void TestPlayerController::errorsBeforeAndAfterReady()
{
    playAndWait(film());
    // Warnings and other modules are not errors of the file.
    fake_->log("ffmpeg/demuxer", "warn", "slow");
    fake_->log("ao/alsa", "error", "no sound card");
    // A hardware decoder that hwdec=auto-safe probes and does not find.
    fake_->log("ffmpeg", "error", "AVHWDeviceContext: Could not dynamically load CUDA");
    QVERIFY(!controller_->hasError());
    // The same kind of message is judged by the moment it comes: before ready it sets the error
    // text, after ready it is only logged, so a film that plays is not covered by an error. A
    // duration that arrives late also removes an error already shown.
    fake_->log("stream", "error", "Failed to open http://127.0.0.1:9/film.mkv.");
    QCOMPARE(controller_->errorText(), PlayerController::playFailedText);
    QCOMPARE(logLines("player error: stream: Failed to open http://127.0.0.1:9/film.mkv.").size(), 1);
    // A duration after all: the error goes.
    becomeReady(100);
    QVERIFY(!controller_->hasError());
    fake_->endFile("loading failed");
    QVERIFY(!controller_->hasError());
    QCOMPARE(logLines("player error: loading failed").size(), 1);
    // A failed command after ready is only logged too.
    fake_->failing.insert("seek", "error running command");
    velmora::waitFor(controller_->seekBy(10));
    QVERIFY(!controller_->hasError());
    QCOMPARE(logLines("player error: seek: error running command").size(), 1);
}

void TestPlayerController::openFailure()
{
    // A player that cannot be made.
    auto failing = std::make_unique<PlayerController>(
        [](const PlayerConfig &) -> std::unique_ptr<PlayerBackend> { throw PlayerError("libmpv did not start"); });
    velmora::waitFor(failing->play(film()));
    QCOMPARE(failing->errorText(), PlayerController::openFailedText);
    QCOMPARE(logLines("player open failed: libmpv did not start").size(), 1);
    QVERIFY(failing->saving());

    // An open the player refuses.
    playAndWait(film());
    fake_->failing.insert("loadfile", "invalid parameter");
    playAndWait(film());
    QCOMPARE(controller_->errorText(), PlayerController::openFailedText);
    // The next load starts clean.
    fake_->failing.clear();
    playAndWait(film());
    QVERIFY(!controller_->hasError());
}

void TestPlayerController::subtitleAndStyleAtReady()
{
    PlayRequest r = film();
    r.items[0].subtitleUrl = QStringLiteral("http://127.0.0.1:9/film.srt");
    playAndWait(r);
    QVERIFY(fake_->commands("sub-add").isEmpty());
    QVERIFY(fake_->setValues("sub-scale").isEmpty());
    becomeReady(100);
    // sub-back-color is the last of the four style properties, so once it has arrived the whole
    // style has been sent.
    QTRY_COMPARE(fake_->setValues("sub-back-color").size(), 1);
    const QList<QStringList> added{{"sub-add", "http://127.0.0.1:9/film.srt", "select", "فارسی", "fa"}};
    QCOMPARE(fake_->commands("sub-add"), added);
    QStringList style;
    for (const auto &c : fake_->calls) {
        static const QStringList names{"sub-scale", "sub-color", "sub-border-style", "sub-back-color"};
        if (c.kind == u"set" && names.contains(c.args.value(0)))
            style << c.args.join(u'=');
    }
    QCOMPARE(style,
             (QStringList{"sub-scale=1.0", "sub-color=#FFFFFF", "sub-border-style=outline-and-shadow",
                          "sub-back-color=#00000000"}));
    // A later style goes to the player at once, and is stored.
    fake_->calls.clear();
    velmora::waitFor(controller_->setSubStyle(controller_->subStyle().copyWith(0.85, "#7CE7FF", true)));
    QCOMPARE(fake_->setNames(), (QStringList{"sub-scale", "sub-color", "sub-border-style", "sub-back-color"}));
    QCOMPARE(fake_->setValues("sub-scale"), QStringList{"0.85"});
    // The box is made of two properties that must change together: with it the style is
    // "background-box" over a half-opaque "#A0000000", without it "outline-and-shadow" over the
    // fully transparent "#00000000". The first two digits are the opacity.
    QCOMPARE(fake_->setValues("sub-border-style"), QStringList{"background-box"});
    QCOMPARE(fake_->setValues("sub-back-color"), QStringList{"#A0000000"});
    // An item without a subtitle adds none.
    fake_->calls.clear();
    playAndWait(film());
    becomeReady(100);
    QVERIFY(testing::settle());
    QVERIFY(fake_->commands("sub-add").isEmpty());
}

void TestPlayerController::propertyThePlayerLacks()
{
    // An older libmpv without "sub-border-style": a style changed while the
    // next file loads is no playback failure, and the name is tried once.
    playAndWait(film());
    becomeReady(100);
    QTRY_COMPARE(fake_->setValues("sub-back-color").size(), 1);
    // Set only now, on the player that exists, so the first file could still set the property.
    // Plain failures are injected through "failing" instead, and the controller must tell the two
    // apart.
    fake_->missing = {QStringLiteral("sub-border-style")};
    playAndWait(film());
    velmora::waitFor(controller_->setSubStyle(controller_->subStyle().copyWith(1.0, "#FFFFFF", true)));
    QVERIFY(!controller_->hasError());
    velmora::waitFor(controller_->setSubStyle(controller_->subStyle().copyWith(1.0, "#FFFFFF", false)));
    becomeReady(100);
    // One for the first file, one for each of the two style changes during the load, and one when
    // the second file becomes ready. The lacking property therefore does not stop the properties
    // that come after it in the style.
    QTRY_COMPARE(fake_->setValues("sub-back-color").size(), 4);
    QVERIFY(!controller_->hasError());
    QCOMPARE(fake_->setValues("sub-border-style").size(), 2); // the first file's, then one try
    QCOMPARE(testing::logLines("player: no property sub-border-style").size(), 1);
    QVERIFY(testing::logLines("player error: set sub-border-style").isEmpty());
    // Another failure still reaches the error stream.
    fake_->failing.insert(QStringLiteral("sub-color"), QStringLiteral("invalid value"));
    velmora::waitFor(controller_->setSubStyle(controller_->subStyle().copyWith(1.0, "#000000", false)));
    QCOMPARE(testing::logLines("player error: set sub-color: invalid value").size(), 1);
}

void TestPlayerController::optionalPropertyThePlayerLacks()
{
    // A libmpv without the demuxer's retry at the end of the file still
    // starts and plays; the log tells once that it was left unset.
    missingNew_ = {QStringLiteral("demuxer-force-retry-on-eof")};
    playAndWait(film());
    QCOMPARE(loads(fake_), (QStringList{"http://127.0.0.1:9/film.mkv"}));
    becomeReady(100);
    QVERIFY(controller_->ready());
    QVERIFY(!controller_->hasError());
    QCOMPARE(logLines("player: no property demuxer-force-retry-on-eof").size(), 1);
    QVERIFY(logLines("player open failed").isEmpty());
}

void TestPlayerController::tracksAndControls()
{
    playAndWait(film());
    becomeReady(100);
    QTRY_COMPARE(fake_->setValues("sub-back-color").size(), 1);
    // Language and title are left out of the map when they are null, not stored as empty texts.
    auto track = [](int id, const char *type, const char *lang, const char *title) {
        QVariantMap m{{"id", qint64(id)}, {"type", QString::fromLatin1(type)}};
        if (lang)
            m.insert("lang", QString::fromLatin1(lang));
        if (title)
            m.insert("title", QString::fromUtf8(title));
        return QVariant(m);
    };
    fake_->report("track-list",
                  QVariantList{track(1, "video", nullptr, nullptr), track(1, "audio", "per", "فارسی"),
                               track(2, "audio", "eng", nullptr), track(1, "sub", nullptr, nullptr)});
    const PlayerTracks &t = controller_->tracks();
    // The two real tracks come after the entries "auto" and "no". The list models hold the real
    // tracks only, which is why their count is 2 and not 4.
    QCOMPARE(t.audio.size(), 4);
    QCOMPARE(t.audio[0].id, QStringLiteral("auto"));
    QCOMPARE(t.audio[1].id, QStringLiteral("no"));
    QCOMPARE(controller_->audioTracks()->count(), 2);
    QCOMPARE(controller_->audioTracks()->data(controller_->audioTracks()->index(0), TrackListModel::LabelRole),
             QVariant(QStringLiteral("فارسی")));
    // A language code without a title is shown as the language's name. The subtitle track below
    // has neither, so it gets a numbered label.
    QCOMPARE(controller_->audioTracks()->data(controller_->audioTracks()->index(1), TrackListModel::LabelRole),
             QVariant(QStringLiteral("English")));
    QCOMPARE(controller_->subtitleTracks()->data(controller_->subtitleTracks()->index(0), TrackListModel::LabelRole),
             QVariant(QStringLiteral("شماره 1")));

    fake_->calls.clear();
    // Index 3 is the second real track, because of the two entries in front; its id in the player
    // is 2.
    velmora::waitFor(controller_->setAudioTrack(t.audio[3]));
    QCOMPARE(controller_->audioId(), QStringLiteral("2"));
    velmora::waitFor(controller_->setSubtitleTrack(PlayerTrack::noTrack()));
    QCOMPARE(controller_->subtitleId(), QStringLiteral("no"));
    velmora::waitFor(controller_->setRate(1.25));
    QCOMPARE(controller_->rate(), 1.25);
    bool refused = false;
    try {
        // A rate of 0 is refused with an exception before anything is sent: the list of names
        // below has "speed" once, for the 1.25.
        velmora::waitFor(controller_->setRate(0));
    } catch (const ArgumentError &) {
        refused = true;
    }
    QVERIFY(refused);
    velmora::waitFor(controller_->togglePause());
    QVERIFY(controller_->paused());
    velmora::waitFor(controller_->togglePause());
    QVERIFY(!controller_->paused());
    QCOMPARE(fake_->setNames(), (QStringList{"aid", "sid", "speed", "pause", "pause"}));

    // At the end, play starts the item again from its beginning.
    fake_->report("eof-reached", true);
    fake_->report("pause", true);
    QVERIFY(controller_->completed());
    fake_->calls.clear();
    velmora::waitFor(controller_->togglePause());
    QCOMPARE(seeks(fake_), QStringList{"0 absolute"});
    QCOMPARE(fake_->setValues("pause"), QStringList{"no"});
}

void TestPlayerController::errorTextFitsWhereTheFileIs_data()
{
    QTest::addColumn<bool>("local");
    QTest::addColumn<QString>("how"); // "end": the file ends with an error; "log": an error message
    QTest::addColumn<QString>("text");
    QTest::newRow("address, ends") << false << "end" << PlayerController::playFailedText;
    QTest::newRow("address, message") << false << "log" << PlayerController::playFailedText;
    QTest::newRow("local file, ends") << true << "end" << PlayerController::localFailedText;
    QTest::newRow("local file, message") << true << "log" << PlayerController::localFailedText;
}

void TestPlayerController::errorTextFitsWhereTheFileIs()
{
    QFETCH(bool, local);
    QFETCH(QString, how);
    QFETCH(QString, text);
    // The file has to exist, or the address would be refused before the load and the text would be
    // the one for a failed open.
    QFile file(dir_->filePath("دانلود.mkv"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    PlayRequest r = film();
    if (local)
        r.items[0].url = file.fileName();
    playAndWait(r);
    QVERIFY(!controller_->hasError());
    // libmpv gives up: the text shows at once, not after a wait.
    if (how == u"end")
        fake_->endFile("unrecognized file format");
    else
        fake_->log("cplayer", "error", "Failed to recognize file format.");
    // Compared without retrying, so a text that came only after a delay would fail here.
    QCOMPARE(controller_->errorText(), text);
    QVERIFY(!controller_->ready());
}

void TestPlayerController::everyLoadClearsThePicture()
{
    // The first load makes the player: there is no picture yet.
    playAndWait(series());
    QCOMPARE(fake_->clears, 0);
    // Each later load clears it before anything else goes to the player.
    velmora::waitFor(controller_->goTo(1));
    QCOMPARE(fake_->clears, 1);
    QCOMPARE(loads(fake_).size(), 2);
    // The number of calls recorded when the picture was cleared, which is also the index of the
    // first call made after it. That call must be "http-proxy", the first step of a load; had the
    // clear come later, the index would point at a later step.
    const qsizetype firstCallOfTheLoad = fake_->callsBeforeClear;
    QVERIFY(firstCallOfTheLoad >= 0);
    QCOMPARE(fake_->calls.value(firstCallOfTheLoad).args.value(0), "http-proxy");
    playAndWait(film());
    QCOMPARE(fake_->clears, 2);
    // Also when the new item cannot be opened.
    PlayRequest refused = film();
    refused.items[0].url = QStringLiteral("ftp://127.0.0.1/x.mkv");
    playAndWait(refused);
    QCOMPARE(fake_->clears, 3);
    QVERIFY(controller_->hasError());
}

void TestPlayerController::subtitlePositionBeforeAndAfterThePlayer()
{
    // Asked for before the player exists: it is made with it.
    velmora::waitFor(controller_->setSubtitlePosition(90));
    playAndWait(film());
    QCOMPARE(fake_->setValues("sub-pos"), QStringList{"90"});
    QCOMPARE(fake_->setValues("sub-margin-y"), QStringList{"48"});
    // Later changes go at once, each value once.
    fake_->calls.clear();
    // A value equal to the present one sends nothing, so repeated requests for the same position
    // cost the player no calls.
    velmora::waitFor(controller_->setSubtitlePosition(90));
    QVERIFY(fake_->calls.isEmpty());
    velmora::waitFor(controller_->setSubtitlePosition(100));
    QCOMPARE(fake_->setValues("sub-pos"), QStringList{"100"});
    // Loads leave it as it is.
    fake_->calls.clear();
    playAndWait(film());
    QVERIFY(fake_->setValues("sub-pos").isEmpty());
}

void TestPlayerController::playWaitsForThePreparedPlayer()
{
    // The warm-up runs off the UI thread, before the factory, and holds
    // until the test lets it go.
    QSemaphore gate;
    // These are written on the warm-up's thread and read on this one. The counter is raised after
    // the options are stored, so once the test sees 1 it can read the list, which is not atomic
    // itself.
    std::atomic<int> warmUps{0};
    std::atomic<bool> offThread{false};
    QList<QPair<QString, QString>> warmedOptions;
    QThread *ui = QThread::currentThread();
    controller_->setWarmUp([&](const PlayerConfig &config) {
        offThread = QThread::currentThread() != ui;
        warmedOptions = config.options;
        ++warmUps;
        // The time limit ends the worker's wait after a minute if the test stops before releasing
        // the gate.
        QVERIFY(gate.tryAcquire(1, 60000));
    });
    QSignalSpy setUp(controller_.get(), &PlayerController::playerSetUp);
    // Started without waiting: the preparation cannot finish before the gate opens, and this same
    // function opens it further down.
    spawn(controller_->prepare());
    QTRY_COMPARE(warmUps.load(), 1);
    QVERIFY(offThread);
    QCOMPARE(warmedOptions, PlayerController::playerConfig().options);
    QCOMPARE(made_, 0);
    QVERIFY(!controller_->player());
    QVERIFY(!controller_->active());

    // A play asked for meanwhile waits for the player and opens nothing yet.
    bool played = false;
    QCoro::connect(controller_->play(film()), this, [&] { played = true; });
    QCoreApplication::processEvents();
    QVERIFY(!played);
    QCOMPARE(made_, 0);
    // A second preparation neither warms up again nor makes a second player.
    spawn(controller_->prepare());

    // One permit is enough, because the warm-up runs once for both preparations and the play.
    gate.release();
    QTRY_VERIFY(played);
    QCOMPARE(made_, 1);
    QCOMPARE(warmUps.load(), 1);
    QCOMPARE(setUp.count(), 1);
    QCOMPARE(loads(fake_), QStringList{"http://127.0.0.1:9/film.mkv"});
    QVERIFY(!controller_->hasError());
    // Made and set up once: preparing again later does nothing.
    velmora::waitFor(controller_->prepare());
    QCOMPARE(made_, 1);
    QCOMPARE(warmUps.load(), 1);
}

void TestPlayerController::preparingFailsQuietlyAndThePlayTriesAgain()
{
    // A warm-up that fails leaves the work to the factory, which fails too
    // the first time: the preparation only logs it, with no request shown.
    bool refuse = true;
    // Replaces the controller from init() with one whose factory can refuse. The attempt is
    // counted before the throw, so made_ includes failed ones: 1 after the preparation and 2 after
    // the play.
    controller_ = std::make_unique<PlayerController>([&](const PlayerConfig &config) -> std::unique_ptr<PlayerBackend> {
        ++made_;
        if (refuse)
            throw PlayerError(QStringLiteral("no library here"));
        auto fake = std::make_unique<FakeBackend>(config);
        fake_ = fake.get();
        return fake;
    });
    controller_->setWarmUp([](const PlayerConfig &) { throw PlayerError(QStringLiteral("warm-up failed")); });
    velmora::waitFor(controller_->prepare());
    QCOMPARE(made_, 1);
    QVERIFY(!controller_->player());
    QVERIFY(!controller_->hasError());
    // The two failures, of the warm-up and of the factory, leave one line of this kind. The failed
    // preparation is not held against later plays: the next one calls the factory again.
    QCOMPARE(logLines("player not prepared: ").size(), 1);

    // The play makes the player itself.
    refuse = false;
    playAndWait(film());
    QCOMPARE(made_, 2);
    QVERIFY(controller_->player());
    QCOMPARE(loads(fake_), QStringList{"http://127.0.0.1:9/film.mkv"});
}

// Runs with a QCoreApplication, so no display is needed. The generated .moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPlayerController)
#include "tst_playercontroller.moc"
