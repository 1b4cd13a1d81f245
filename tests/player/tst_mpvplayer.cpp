// The controller on real libmpv without picture or sound (vo=null, ao=null),
// with clips made by ffmpeg at test time: loading from a file and from a
// loopback HTTP server, both audio tracks with their languages, switching
// the audio once the whole file is read, a side-loaded subtitle, the end of
// a file and files that fail.
#include "clips.h"
#include "core/base/applog.h"
#include "core/base/tasks.h"
#include "core/net/systemproxy.h"
#include "core/store/storage.h"
#include "player/mpvbackend.h"
#include "player/playercontroller.h"
#include "support/fakeservice.h"
#include "support/testutil.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <clocale>

using namespace velmora;
using velmora::testing::FakeRequest;
using velmora::testing::FakeResponse;
using velmora::testing::FakeService;
using velmora::testing::logLines;
using namespace std::chrono_literals;

namespace {

constexpr int loadTimeout = 60000; // generous: a loaded two-core machine is slow to start a file

PlayRequest requestFor(const QString &url, std::optional<QString> subtitle = {})
{
    PlayRequest r;
    r.postId = 5;
    r.title = QStringLiteral("نمونه");
    PlayItem item;
    item.url = url;
    item.positionKey = QStringLiteral("5");
    item.subtitleUrl = std::move(subtitle);
    r.items = {item};
    return r;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestMpvPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void loadsWithBothAudioTracks();
    void switchesAudioOnceTheFileIsRead();
    void loadsOverHttp();
    void addsTheSubtitle();
    void reachesTheEnd();
    void failures_data();
    void failures();
    void optionalOptionsTheLibraryLacks();
    void warmedUpPlayerPlays();

private:
    void play(const PlayRequest &request);
    // Fails unless the clip plays on past `from` (or to its end).
    void verifyPlaysOnFrom(std::chrono::microseconds from);

    QTemporaryDir dir_;
    QString clip_;
    QString longClip_;
    QString shortClip_;
    QString srt_;
    QString broken_;
    std::unique_ptr<PlayerController> controller_;
    FakeService service_;
};

void TestMpvPlayer::initTestCase()
{
    std::setlocale(LC_NUMERIC, "C");
    AppLog::init(dir_.path());
    storage = velmora::waitFor(Storage::open(dir_.path()));
    SystemProxy::setSource([] { return std::optional<platform::ProxyValues>(); });
    clip_ = dir_.filePath("two-tracks.mkv");
    longClip_ = dir_.filePath("two-tracks-long.mkv");
    shortClip_ = dir_.filePath("short.mp4");
    srt_ = dir_.filePath("side.srt");
    broken_ = dir_.filePath("broken.mkv");
    QString error;
    if (!testing::makeTwoTrackClip(clip_, 3, "320x180", &error)
        || !testing::makeTwoTrackClip(longClip_, 10, "320x180", &error)
        || !testing::makePlainClip(shortClip_, 1, "160x90", &error))
        QSKIP(qPrintable("no clips: " + error));
    QVERIFY(testing::writeText(srt_, testing::srtText("زیرنویس کناری", 3)));
    QVERIFY(testing::makeBrokenFile(broken_));

    service_.setCheckClientHeaders(false);
    const QByteArray bytes = readAll(clip_);
    service_.route("/media/clip.mkv", [bytes](const FakeRequest &request) {
        return FakeResponse::bytes(request, bytes, "video/x-matroska");
    });
    service_.route("/media/missing.mkv", [](const FakeRequest &) { return FakeResponse::empty(404); });
    QVERIFY(service_.listen());

    controller_ = std::make_unique<PlayerController>(MpvBackend::factory({"null", "null"}));
}

void TestMpvPlayer::cleanup()
{
    velmora::waitFor(controller_->close());
}

void TestMpvPlayer::cleanupTestCase()
{
    controller_.reset();
    delete storage.data();
    SystemProxy::reset();
    AppLog::reset();
}

void TestMpvPlayer::play(const PlayRequest &request)
{
    velmora::waitFor(controller_->play(request));
}

void TestMpvPlayer::loadsWithBothAudioTracks()
{
    play(requestFor(clip_));
    QTRY_VERIFY_WITH_TIMEOUT(controller_->ready(), loadTimeout);
    QVERIFY(!controller_->hasError());
    QVERIFY(qAbs(controller_->duration().count() - 3'000'000) < 200'000);
    QTRY_COMPARE_WITH_TIMEOUT(controller_->audioTracks()->count(), 2, loadTimeout);
    const auto &audio = controller_->tracks().audio;
    QCOMPARE(audio.size(), 4); // with "auto" and "no"
    QCOMPARE(audio[2].language, std::optional<QString>("per"));
    QCOMPARE(audio[2].title, std::optional<QString>("فارسی"));
    QCOMPARE(audio[3].language, std::optional<QString>("eng"));
    QCOMPARE(controller_->audioTracks()->data(controller_->audioTracks()->index(0), TrackListModel::LabelRole),
             QVariant("فارسی"));
    // libmpv tells the chosen track after the list ("auto" until then).
    QTRY_COMPARE_WITH_TIMEOUT(controller_->audioId(), QStringLiteral("1"), loadTimeout);
    // The embedded Persian subtitle is chosen by the preferred languages.
    QTRY_COMPARE_WITH_TIMEOUT(controller_->subtitleId(), QStringLiteral("1"), loadTimeout);

    velmora::waitFor(controller_->setAudioTrack(audio[3]));
    QTRY_COMPARE_WITH_TIMEOUT(controller_->audioId(), QStringLiteral("2"), loadTimeout);
    velmora::waitFor(controller_->setRate(1.5));
    QTRY_COMPARE_WITH_TIMEOUT(controller_->rate(), 1.5, loadTimeout);
    velmora::waitFor(controller_->setRate(1.0));
    // Subtitle styles set on this libmpv, whichever properties it has.
    velmora::waitFor(controller_->setSubStyle(controller_->subStyle().copyWith(1.2, "#FFE600", true)));
    velmora::waitFor(controller_->setSubStyle(controller_->subStyle().copyWith(1.0, "#FFFFFF", false)));
    QVERIFY2(logLines("player error: set sub-").isEmpty(), qPrintable(logLines("player error: ").join(u'\n')));
    QVERIFY(logLines("player: no property ").size() <= 1);
    // Playing: the position moves. At its end libmpv pauses, and may tell
    // the pause before the end.
    QTRY_VERIFY_WITH_TIMEOUT(!controller_->paused() || controller_->completed(), loadTimeout);
    verifyPlaysOnFrom(0ms);
}

void TestMpvPlayer::switchesAudioOnceTheFileIsRead()
{
    // The whole file is in the cache: each switch makes libmpv's demuxer,
    // at the file's end, seek back for the packets of the new track. The
    // clip must play on after every one (a stalled switch leaves it
    // buffering for good).
    play(requestFor(longClip_));
    QTRY_VERIFY_WITH_TIMEOUT(controller_->ready(), loadTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(controller_->audioTracks()->count(), 2, loadTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(controller_->buffer() >= controller_->duration() - 300ms, loadTimeout);
    const QList<PlayerTrack> audio = controller_->tracks().audio;
    for (int i = 0; i < 8; ++i) {
        const PlayerTrack &track = audio[i % 2 == 0 ? 3 : 2];
        const auto from = controller_->position();
        velmora::waitFor(controller_->setAudioTrack(track));
        QTRY_COMPARE_WITH_TIMEOUT(controller_->audioId(), track.id, loadTimeout);
        verifyPlaysOnFrom(from);
        if (QTest::currentTestFailed() || controller_->completed())
            break;
    }
    QVERIFY(!controller_->hasError());
}

void TestMpvPlayer::verifyPlaysOnFrom(std::chrono::microseconds from)
{
    // Watched as it changes: on a slow machine the short clip may be over
    // before a look, and a clip played to its end has moved too.
    const auto playedOn = [this, from] { return controller_->position() > from + 200ms || controller_->completed(); };
    bool moved = playedOn();
    // The watchers go with this scope, also when the check below fails and
    // returns early: they must not outlive the flag they set.
    QObject watching;
    connect(controller_.get(), &PlayerController::positionChanged, &watching, [&] { moved = moved || playedOn(); });
    connect(controller_.get(), &PlayerController::changed, &watching, [&] { moved = moved || playedOn(); });
    // What the player told, for a look that fails.
    const auto told = [this, from] {
        return QStringLiteral("from %1 ms: position %2 ms, paused %3, completed %4, buffering %5, ready %6; log:\n%7")
            .arg(std::chrono::duration_cast<std::chrono::milliseconds>(from).count())
            .arg(std::chrono::duration_cast<std::chrono::milliseconds>(controller_->position()).count())
            .arg(controller_->paused())
            .arg(controller_->completed())
            .arg(controller_->buffering())
            .arg(controller_->ready())
            .arg(logLines("player").join(u'\n'));
    };
    QTRY_VERIFY2_WITH_TIMEOUT(moved, qPrintable(told()), loadTimeout);
}

void TestMpvPlayer::loadsOverHttp()
{
    play(requestFor(service_.url("/media/clip.mkv")));
    QTRY_VERIFY_WITH_TIMEOUT(controller_->ready(), loadTimeout);
    QVERIFY(!controller_->hasError());
    // The track list is told apart from the duration that made it ready.
    QTRY_COMPARE_WITH_TIMEOUT(controller_->audioTracks()->count(), 2, loadTimeout);
    QVERIFY(service_.requestCount("/media/clip.mkv") >= 1);
}

void TestMpvPlayer::addsTheSubtitle()
{
    play(requestFor(clip_, srt_));
    QTRY_VERIFY_WITH_TIMEOUT(controller_->ready(), loadTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(controller_->subtitleTracks()->count(), 2, loadTimeout);
    const auto &subs = controller_->tracks().subtitle;
    const PlayerTrack &added = subs.last();
    QCOMPARE(added.title, std::optional<QString>("فارسی"));
    QCOMPARE(added.language, std::optional<QString>("fa"));
    QTRY_COMPARE_WITH_TIMEOUT(controller_->subtitleId(), added.id, loadTimeout);
    velmora::waitFor(controller_->setSubtitleTrack(PlayerTrack::noTrack()));
    QTRY_COMPARE_WITH_TIMEOUT(controller_->subtitleId(), QStringLiteral("no"), loadTimeout);
}

void TestMpvPlayer::reachesTheEnd()
{
    play(requestFor(shortClip_));
    QTRY_VERIFY_WITH_TIMEOUT(controller_->ready(), loadTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(controller_->completed(), loadTimeout);
    // The last frame stays, paused; play starts the item again.
    QTRY_VERIFY_WITH_TIMEOUT(controller_->paused(), loadTimeout);
    QVERIFY(!controller_->hasError());
    velmora::waitFor(controller_->togglePause());
    QTRY_VERIFY_WITH_TIMEOUT(!controller_->completed(), loadTimeout);
}

void TestMpvPlayer::failures_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("text");
    // A file on this computer is not a connection problem.
    QTest::newRow("not media") << "broken" << PlayerController::localFailedText;
    QTest::newRow("missing on the server") << "404" << PlayerController::playFailedText;
}

void TestMpvPlayer::failures()
{
    QFETCH(QString, url);
    QFETCH(QString, text);
    const int before = logLines("player error: ").size();
    play(requestFor(url == u"broken" ? broken_ : service_.url("/media/missing.mkv")));
    QTRY_COMPARE_WITH_TIMEOUT(controller_->errorText(), text, loadTimeout);
    QVERIFY(!controller_->ready());
    QVERIFY(logLines("player error: ").size() > before);
}

void TestMpvPlayer::optionalOptionsTheLibraryLacks()
{
    // An optional option libmpv does not know leaves the player starting
    // without it; the same option among the required ones fails the start.
    PlayerConfig config = PlayerController::playerConfig();
    QVERIFY(!config.optionalOptions.isEmpty());
    config.optionalOptions.append({QStringLiteral("no-such-option-anywhere"), QStringLiteral("1")});
    QVERIFY(MpvBackend::create(config, {QStringLiteral("null"), QStringLiteral("null")}));
    config.options.append({QStringLiteral("no-such-option-anywhere"), QStringLiteral("1")});
    QVERIFY_THROWS_EXCEPTION(PlayerError, MpvBackend::create(config, {QStringLiteral("null"), QStringLiteral("null")}));
}

void TestMpvPlayer::warmedUpPlayerPlays()
{
    // The warm-up starts libmpv off the UI thread; the factory takes that
    // player, which then plays as one the factory starts itself does.
    PlayerBackendWarmUp warmUp;
    PlayerBackendFactory factory = MpvBackend::factory({QStringLiteral("null"), QStringLiteral("null")}, &warmUp);
    QVERIFY(warmUp);
    std::atomic<int> warmed{0};
    controller_ = std::make_unique<PlayerController>(std::move(factory));
    controller_->setWarmUp([&](const PlayerConfig &config) {
        warmUp(config);
        ++warmed;
    });
    velmora::waitFor(controller_->prepare());
    QCOMPARE(warmed.load(), 1);
    QVERIFY(controller_->player());
    QVERIFY(!controller_->active());
    play(requestFor(service_.url("/media/clip.mkv")));
    QTRY_VERIFY_WITH_TIMEOUT(controller_->ready(), loadTimeout);
    QVERIFY(!controller_->hasError());
    QCOMPARE(warmed.load(), 1);
}

QTEST_GUILESS_MAIN(TestMpvPlayer)
#include "tst_mpvplayer.moc"
