/*
 * Checks two static gateways: MediaActions, which hands play requests to hooks and announces its
 * counters, and Native, which sends calls over a channel to the platform. A recording channel
 * stands at the far end; it is told what to answer and keeps the arguments it was sent. A failed
 * native call does not throw but comes back as false or absent with a line in the log, so the
 * tests count log lines as well as results. Hooks, channel and log are static state, so init and
 * cleanup set them up and clear them around each test.
 */
#include "core/base/applog.h"
#include "core/base/errors.h"
#include "core/base/tasks.h"
#include "core/links/mediaactions.h"
#include "core/system/native.h"
#include "support/recordingnativechannel.h"
#include "support/testutil.h"
#include "support/waits.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using platform::NativeResult;
using platform::NativeValue;

namespace {

using velmora::testing::logLines;

} // namespace

class TestMediaActions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void positionAndSeenKeys_data();
    void positionAndSeenKeys();
    void trailerRequest();
    void requestOfWrongShape();
    void downloadMetaOfWrongShapeIsAbsent();
    void countersNotify();
    void hooksAbsentAndPresent();
    void enumNames();

    void nativeArguments();
    void progressAbsentSendsMinusOne();
    void unimplementedMethodLogsOnce();
    void wrongAnswerTypeIsAFailure();
    void pickFolderAnswers();
    void deferredRepliesAndDroppedReplies();
    void noChannel();

private:
    QTemporaryDir dir_;
    // Shared with Native; the test keeps its own pointer to set answers and read the recorded
    // calls.
    std::shared_ptr<testing::RecordingNativeChannel> channel_;
};

// Runs before each test, and before each row of a data-driven one. A new channel every time means
// that no answers or recorded calls carry over.
void TestMediaActions::init()
{
    AppLog::init(dir_.path());
    channel_ = std::make_shared<testing::RecordingNativeChannel>();
    Native::setChannel(channel_);
}

void TestMediaActions::cleanup()
{
    Native::setChannel(nullptr);
    // The hooks are static and may capture locals of a test by reference, as onPlay does with
    // played, so they must not outlive it.
    MediaActions::onPlay = nullptr;
    MediaActions::onPlayTrailer = nullptr;
    MediaActions::onAddDownloads = nullptr;
    // The directory serves the whole run, so the log file has to go after each test; lines left in
    // it would upset the exact counts in the next one.
    AppLog::reset();
    QFile::remove(dir_.filePath("log.txt"));
}

void TestMediaActions::positionAndSeenKeys_data()
{
    QTest::addColumn<qint64>("postId");
    QTest::addColumn<QString>("seasonKey");
    QTest::addColumn<QString>("episode");
    QTest::addColumn<QString>("positionKey");
    QTest::addColumn<QString>("seenKey");
    const QString none = "<none>";
    QTest::newRow("film") << qint64(4521) << none << none << "4521"
                          << "";
    QTest::newRow("episode") << qint64(4521) << "#2"
                             << "قسمت 5"
                             << "4521:#2:قسمت 5"
                             << "#2|قسمت 5";
    // An empty episode name drops its part and its colon from the position key, giving 4521:#2,
    // while the seen key keeps the bar, giving #2|.
    QTest::newRow("unnamed episode") << qint64(4521) << "#2"
                                     << ""
                                     << "4521:#2"
                                     << "#2|";
    QTest::newRow("post 0") << qint64(0) << none << none << "0"
                            << "";
    QTest::newRow("nothing trimmed") << qint64(7) << " #1"
                                     << "a b "
                                     << "7: #1:a b "
                                     << " #1|a b ";
}

void TestMediaActions::positionAndSeenKeys()
{
    QFETCH(qint64, postId);
    QFETCH(QString, seasonKey);
    QFETCH(QString, episode);
    QFETCH(QString, positionKey);
    QFETCH(QString, seenKey);
    auto opt = [](const QString &s) { return s == "<none>" ? std::nullopt : std::optional<QString>(s); };
    const LinkLocator locator{opt(seasonKey), SubdubGroup::dubbed, opt(episode), "720p"};
    QCOMPARE(positionKeyOf(postId, locator), positionKey);
    // A film has no episode and so no seen key; its column is not looked at. The rows give season
    // and episode together, which the two dereferences need.
    if (locator.episodeName)
        QCOMPARE(seenKeyOf(*locator.seasonKey, *locator.episodeName), seenKey);
}

void TestMediaActions::trailerRequest()
{
    const PlayRequest r = velmora::trailerRequest("https://x/t.mp4", "فیلم");
    QCOMPARE(r.postId, 0);
    QCOMPARE(r.title, QStringLiteral("تریلر فیلم"));
    QVERIFY(!r.thumbnail);
    QVERIFY(!r.history);
    QCOMPARE(r.items.size(), 1);
    QCOMPARE(r.items[0].positionKey, QString());
    QVERIFY(!r.items[0].seenKey);
    QCOMPARE(r.items[0].locator, (LinkLocator{std::nullopt, SubdubGroup::original, std::nullopt, QString()}));
    // The addresses are compared: current points into the request's own list and is not a copy of
    // the item.
    QCOMPARE(r.current(), &r.items[0]);
}

void TestMediaActions::requestOfWrongShape()
{
    PlayRequest r = velmora::trailerRequest("u", "t");
    // The only item has index 0, so 3, and -1 below, are outside the list. withIndex accepts them
    // and current answers with null, so callers have to test the pointer.
    const PlayRequest next = r.withIndex(3);
    QCOMPARE(next.current(), nullptr);
    QCOMPARE(r.index, 0); // the original is untouched
    QCOMPARE(r.withIndex(-1).current(), nullptr);
    QCOMPARE(PlayRequest{}.current(), nullptr);
}

void TestMediaActions::downloadMetaOfWrongShapeIsAbsent()
{
    AddDownload d;
    QVERIFY(!d.locator());
    QVERIFY(!d.positionKey());
    d.meta = Json::parse(R"({"locator":{"seasonKey":"#1","group":"dubbed","episodeName":"قسمت 1","quality":"720p"},
                             "positionKey":"9:#1:قسمت 1"})");
    QCOMPARE(d.locator()->episodeName, std::optional<QString>("قسمت 1"));
    QCOMPARE(*d.positionKey(), QStringLiteral("9:#1:قسمت 1"));
    // A text for the locator and a number for the position key are each absent, as both are when
    // meta is a list or was not set.
    d.meta = Json::parse(R"({"locator":"#1","positionKey":9})");
    QVERIFY(!d.locator());
    QVERIFY(!d.positionKey());
    d.meta = Json::parse(R"([1,2])");
    QVERIFY(!d.locator());
    QVERIFY(!d.positionKey());
}

void TestMediaActions::countersNotify()
{
    MediaActions *m = MediaActions::instance();
    QCOMPARE(m, MediaActions::instance());
    QSignalSpy downloads(m, &MediaActions::activeDownloadsChanged);
    QSignalSpy closed(m, &MediaActions::playerClosedChanged);
    // The instance is shared by the whole process, so the count is compared with its value at the
    // start and not with 0.
    const int before = m->playerClosed();
    MediaActions::notePlayerClosed();
    MediaActions::notePlayerClosed();
    QCOMPARE(m->playerClosed(), before + 2);
    QCOMPARE(closed.count(), 2);

    MediaActions::setActiveDownloads(3);
    // Setting the same number again sends no signal: 3, 3, 0 gives two. Each closing of the player
    // does signal, as its counter grows.
    MediaActions::setActiveDownloads(3);
    MediaActions::setActiveDownloads(0);
    QCOMPARE(downloads.count(), 2);
    QCOMPARE(m->property("activeDownloads").toInt(), 0);
    QCOMPARE(m->property("playerClosed").toInt(), before + 2);
}

void TestMediaActions::hooksAbsentAndPresent()
{
    // No hook is set yet, so both calls answer false, and the caller can tell that nobody took the
    // request.
    QVERIFY(!MediaActions::play(velmora::trailerRequest("u", "t")));
    QVERIFY(!MediaActions::playTrailer("u", "t"));

    QList<PlayRequest> played;
    MediaActions::onPlay = [&](PlayRequest r) -> QCoro::Task<> {
        // QCoro tasks start at once, so the request is in played by the time play returns and the
        // test needs no wait.
        played << r;
        co_return;
    };
    // Goes on through onPlay, so played collects both requests, the trailer second.
    MediaActions::onPlayTrailer = [](QString url, QString title) -> QCoro::Task<> {
        auto t = MediaActions::onPlay(velmora::trailerRequest(url, title));
        co_await std::move(t);
    };
    QVERIFY(MediaActions::play(velmora::trailerRequest("a", "t")));
    QVERIFY(MediaActions::playTrailer("b", "t"));
    QCOMPARE(played.size(), 2);
    QCOMPARE(played[1].items[0].url, QStringLiteral("b"));

    // A failing add reaches the awaiting caller.
    MediaActions::onAddDownloads = [](QList<AddDownload>) -> QCoro::Task<> {
        // The co_return below is never reached but makes the lambda a coroutine. Without it the
        // exception would leave the call itself instead of being kept in the task and thrown at
        // the await.
        throw StateError("disk full");
        co_return;
    };
    QVERIFY_THROWS_EXCEPTION(StateError, velmora::waitFor(MediaActions::onAddDownloads({AddDownload{}})));
}

void TestMediaActions::enumNames()
{
    QCOMPARE(toString(LinkMode::play), QStringLiteral("LinkMode.play"));
    QCOMPARE(toString(LinkMode::download), QStringLiteral("LinkMode.download"));
    QCOMPARE(toString(LinkAccess::vip), QStringLiteral("LinkAccess.vip"));
    QVERIFY(int(LinkAccess::ok) < int(LinkAccess::login) && int(LinkAccess::login) < int(LinkAccess::vip));
}

void TestMediaActions::nativeArguments()
{
    channel_->answer("notify", NativeResult::success());
    channel_->answer("reveal", NativeResult::success(NativeValue::of(true)));
    velmora::waitFor(Native::notify("سریال · قسمت 1"));
    QVERIFY(velmora::waitFor(Native::reveal("/tmp/a b.mkv")));
    // 140 is cut to 100 before it is sent. The channel has no answer for setProgress, which gives
    // the one log line checked at the end.
    velmora::waitFor(Native::setTaskbarProgress(140));

    const auto &calls = channel_->calls();
    QCOMPARE(calls.size(), 3u);
    QCOMPARE(calls[0].method, std::string("notify"));
    QCOMPARE(calls[0].argument.type, NativeValue::Type::Map);
    // The caller gives only the body; the title is added by Native.
    QCOMPARE(QString::fromStdString(calls[0].argument.find("title")->text), QStringLiteral("دانلود تمام شد"));
    QCOMPARE(QString::fromStdString(calls[0].argument.find("body")->text), QStringLiteral("سریال · قسمت 1"));
    QCOMPARE(calls[1].argument.text, std::string("/tmp/a b.mkv"));
    QCOMPARE(calls[2].argument.integer, 100);
    // setProgress is not implemented by this fake: logged, never thrown.
    QCOMPARE(logLines("native setProgress failed: ").size(), 1);
}

void TestMediaActions::progressAbsentSendsMinusOne()
{
    channel_->answer("setProgress", NativeResult::success());
    // Absent progress is sent as the integer -1, so it stays distinct from 0, which is a real
    // value.
    velmora::waitFor(Native::setTaskbarProgress(std::nullopt));
    velmora::waitFor(Native::setTaskbarProgress(0));
    QCOMPARE(channel_->calls().at(0).argument.type, NativeValue::Type::Integer);
    QCOMPARE(channel_->calls().at(0).argument.integer, -1);
    QCOMPARE(channel_->calls().at(1).argument.integer, 0);
    QVERIFY(logLines("native ").isEmpty());
}

void TestMediaActions::unimplementedMethodLogsOnce()
{
    // With no answer set, the calls end as false and absent, and each writes one line under its
    // own method name.
    QVERIFY(!velmora::waitFor(Native::reveal("/x")));
    QVERIFY(!velmora::waitFor(Native::pickFolder("/home")));
    const QStringList reveal = logLines("native reveal failed: ");
    QCOMPARE(reveal.size(), 1);
    QVERIFY(reveal[0].contains("no implementation"));
    QCOMPARE(logLines("native pickFolder failed: ").size(), 1);
}

void TestMediaActions::wrongAnswerTypeIsAFailure()
{
    // Success alone is not enough: reveal needs a boolean and pickFolder a text. The types are
    // swapped here, and the log names the type that came.
    channel_->answer("reveal", NativeResult::success(NativeValue::of(std::string("yes"))));
    channel_->answer("pickFolder", NativeResult::success(NativeValue::of(true)));
    QVERIFY(!velmora::waitFor(Native::reveal("/x")));
    QVERIFY(!velmora::waitFor(Native::pickFolder("/x")));
    QCOMPARE(logLines("native reveal failed: unexpected answer of type text").size(), 1);
    QCOMPARE(logLines("native pickFolder failed: unexpected answer of type boolean").size(), 1);

    // A runner's error is logged with its text.
    channel_->answer("reveal", NativeResult::failure("explorer gone"));
    QVERIFY(!velmora::waitFor(Native::reveal("/x")));
    QCOMPARE(logLines("native reveal failed: explorer gone").size(), 1);
}

void TestMediaActions::pickFolderAnswers()
{
    channel_->answer("pickFolder", NativeResult::success(NativeValue::of(std::string("/home/u/فیلم"))));
    QCOMPARE(velmora::waitFor(Native::pickFolder("/home/u")), std::optional<QString>("/home/u/فیلم"));
    // Success without a value is a proper answer: no folder, or false for reveal, and nothing is
    // logged.
    channel_->answer("pickFolder", NativeResult::success());
    QVERIFY(!velmora::waitFor(Native::pickFolder("/home/u")));
    channel_->answer("reveal", NativeResult::success());
    QVERIFY(!velmora::waitFor(Native::reveal("/x")));
    QVERIFY(logLines("native ").isEmpty());
}

void TestMediaActions::deferredRepliesAndDroppedReplies()
{
    channel_->defer("reveal");
    // The done flags show that a reply came. The reply for first is false, the value it starts
    // with, so first could not show it.
    bool first = false, second = false, done1 = false, done2 = false;
    // Both lambdas are named because their coroutines reach the captures through the lambda
    // object, which has to live until they finish.
    auto revealA = [&]() -> QCoro::Task<> {
        first = co_await Native::reveal("/a");
        done1 = true;
    };
    auto revealB = [&]() -> QCoro::Task<> {
        second = co_await Native::reveal("/b");
        done2 = true;
    };
    auto one = revealA();
    auto two = revealB();
    QVERIFY(!done1 && !done2);
    // Replies may come in any order; each reaches its own call.
    QVERIFY(channel_->release("reveal", NativeResult::success(NativeValue::of(false))));
    // The first release answered the call for /a and this one answers /b; the two values differ,
    // so a swap would show.
    QVERIFY(channel_->release("reveal", NativeResult::success(NativeValue::of(true))));
    QTRY_VERIFY(done1 && done2);
    QVERIFY(!first);
    QVERIFY(second);

    // A back-end that drops the reply ends the call as a failure.
    channel_->drop("pickFolder");
    QVERIFY(!velmora::waitFor(Native::pickFolder("/x")));
    QCOMPARE(logLines("native pickFolder failed: the channel dropped the call").size(), 1);
}

void TestMediaActions::noChannel()
{
    // Takes away the channel that init set. notify must still finish without throwing, and the log
    // line tells why nothing was sent.
    Native::setChannel(nullptr);
    velmora::waitFor(Native::notify("x"));
    QCOMPARE(logLines("native notify failed: channel velmora/native is not connected").size(), 1);
}

QTEST_GUILESS_MAIN(TestMediaActions)
#include "tst_mediaactions.moc"
