/*
 * Plays the items of one request through a media player that is made at first need and then kept.
 * A load takes a number and, after its waits, gives up when a newer load or a close has overtaken
 * it. Orders go down to MediaPlayer, and what the player reports comes back through the
 * connections of subscribe(), which fill the fields the interface reads. The first duration above
 * zero makes an item ready, and the next position report may then resume it from the watch
 * history. The position is written back by a timer and before the request is changed or closed.
 */
#include "player/playercontroller.h"

#include "core/base/applog.h"
#include "core/base/errors.h"
#include "core/base/tasks.h"
#include "core/json/coercion.h"
#include "core/net/systemproxy.h"
#include "core/query/watchhistory.h"
#include "core/store/storage.h"
#include "player/mediaplayer.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJSEngine>
#include <QPromise>
#include <QThreadPool>
#include <QUrl>

#include <cmath>

namespace velmora {

// Read each time the save timer is started, so a changed value counts from the next load on.
std::chrono::milliseconds PlayerTiming::saveInterval{5000};

const QString PlayerController::openFailedText = QStringLiteral("پلیر اجرا نشد");
// Chosen for an http(s) address, since it speaks of the connection and of another quality. A local
// file gets the text below.
const QString PlayerController::playFailedText =
    QStringLiteral("پخش این فایل ممکن نشد. اتصال اینترنت را بررسی کنید یا کیفیت دیگری را امتحان کنید.");
const QString PlayerController::localFailedText =
    QStringLiteral("پخش این فایل ممکن نشد. ممکن است فایل ناقص یا خراب باشد یا قالب آن پشتیبانی نشود.");

namespace {

// The names the settings are stored under. Renaming one makes the value users have already saved
// unreachable.
const QString volumeKey = QStringLiteral("playerVolume");
const QString subStyleKey = QStringLiteral("playerSubStyle");

PlayerBackendFactory &defaultFactory()
{
    // Made at first use, so it already exists when a static initialiser elsewhere in the program
    // sets it.
    static PlayerBackendFactory factory;
    return factory;
}

PlayerBackendWarmUp &defaultWarmUp()
{
    static PlayerBackendWarmUp warmUp;
    return warmUp;
}

// Runs the warm-up on the thread pool; done when it is, whatever it did.
QCoro::Task<> warmUpOffThread(PlayerBackendWarmUp warmUp, PlayerConfig config)
{
    // Shared between this coroutine and the job on the pool, so the promise lives until the job
    // has finished it, even if the coroutine is gone by then.
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> done = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, warmUp = std::move(warmUp), config = std::move(config)] {
        // An exception must not leave the job: it would get past finish(), and the wait below
        // would never end.
        try {
            warmUp(config);
        } catch (...) {
            // The factory meets the same trouble and reports it.
        }
        promise->finish();
    });
    co_await done;
}

// The controller that instance() made, if any. One constructed directly is not entered here.
PlayerController *current = nullptr;

// Whole milliseconds of a duration, as the history counts them.
qint64 millis(std::chrono::microseconds d)
{
    // The cast cuts towards zero: 1999 µs count as 1 ms.
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

std::chrono::microseconds micros(qint64 us)
{
    return std::chrono::microseconds(us);
}

} // namespace

PlayerController::PlayerController(PlayerBackendFactory factory, QObject *parent)
    : QObject(parent), factory_(std::move(factory)), audioTracks_(new TrackListModel(this)),
      subtitleTracks_(new TrackListModel(this))
{
    // Without storage the values the members were declared with stay. The volume read here reaches
    // the player only when load() sends it.
    if (storage) {
        volume_ = storage->getDouble(volumeKey, 100);
        subStyle_ = SubtitleStyle::fromJson(storage->getValue(subStyleKey));
    }
}

PlayerController::~PlayerController()
{
    // The test lets a controller that was constructed directly go without forgetting the shared
    // one.
    if (current == this)
        current = nullptr;
}

PlayerController *PlayerController::instance()
{
    if (!current) {
        current = new PlayerController([](const PlayerConfig &config) {
            // The factory is looked up when a player is made, not when the controller is, so one
            // set later still counts. The warm-up below is handed over as a value instead, which
            // is why setDefaultBackendFactory() has to pass a new one on.
            if (!defaultFactory())
                throw PlayerError(QStringLiteral("no media library"));
            return defaultFactory()(config);
        });
        current->setWarmUp(defaultWarmUp());
    }
    return current;
}

PlayerController *PlayerController::create(QQmlEngine *, QJSEngine *)
{
    PlayerController *controller = instance();
    // The object belongs to the C++ side and is shared through instance(). Without this the QML
    // engine could delete it while C++ still uses it.
    QJSEngine::setObjectOwnership(controller, QJSEngine::CppOwnership);
    return controller;
}

void PlayerController::setDefaultBackendFactory(PlayerBackendFactory factory, PlayerBackendWarmUp warmUp)
{
    defaultFactory() = std::move(factory);
    defaultWarmUp() = std::move(warmUp);
    if (current)
        current->setWarmUp(defaultWarmUp());
}

PlayerConfig PlayerController::playerConfig()
{
    PlayerConfig config;
    config.logLevel = QStringLiteral("warn");
    // "idle" keeps libmpv running without a file, so the player can be made before there is
    // anything to play and used again after a stop. The demuxer limit of 209715200 is 200 * 1024 *
    // 1024 bytes, the same amount as the "200MiB" set again below.
    config.options = {
        // No user configuration, scripts, downloader hooks, key bindings or
        // on-screen controller of libmpv's own.
        {QStringLiteral("config"), QStringLiteral("no")},
        {QStringLiteral("load-scripts"), QStringLiteral("no")},
        {QStringLiteral("ytdl"), QStringLiteral("no")},
        {QStringLiteral("input-default-bindings"), QStringLiteral("no")},
        {QStringLiteral("osc"), QStringLiteral("no")},
        {QStringLiteral("idle"), QStringLiteral("yes")},
        {QStringLiteral("title"), QStringLiteral("Velmora")},
        {QStringLiteral("sub-ass"), QStringLiteral("yes")},
        {QStringLiteral("demuxer-max-bytes"), QStringLiteral("209715200")},
    };
    // Nor libmpv's built-in scripts (its statistics page, console and
    // automatic profiles): none can be reached without its key bindings or
    // configuration, and each costs a Lua thread and some MiB at start.
    config.optionalOptions = {
        {QStringLiteral("load-stats-overlay"), QStringLiteral("no")},
        {QStringLiteral("load-osd-console"), QStringLiteral("no")},
        {QStringLiteral("load-auto-profiles"), QStringLiteral("no")},
    };
    return config;
}

const QList<QPair<QString, QString>> &PlayerController::playerProperties()
{
    // Sent one by one once the player runs. ensurePlayer() uses setProperty() for these, so a
    // single one that fails makes the setup fail; one that some libmpv may lack belongs in
    // optionalPlayerProperties(). "volume-max" matches the 0 to 100 range of setVolume().
    static const QList<QPair<QString, QString>> properties{
        {QStringLiteral("keep-open"), QStringLiteral("yes")},
        {QStringLiteral("hwdec"), QStringLiteral("auto-safe")},
        {QStringLiteral("sub-auto"), QStringLiteral("no")},
        {QStringLiteral("slang"), QStringLiteral("fa,fas,per,en,eng")},
        {QStringLiteral("sub-font"), QStringLiteral("Segoe UI")},
        {QStringLiteral("sub-font-size"), QStringLiteral("46")},
        {QStringLiteral("sub-border-size"), QStringLiteral("2.4")},
        {QStringLiteral("sub-margin-y"), QString::number(subtitleMargin)},
        {QStringLiteral("cache"), QStringLiteral("yes")},
        {QStringLiteral("demuxer-max-bytes"), QStringLiteral("200MiB")},
        {QStringLiteral("demuxer-max-back-bytes"), QStringLiteral("64MiB")},
        {QStringLiteral("network-timeout"), QStringLiteral("30")},
        {QStringLiteral("stream-lavf-o"),
         QStringLiteral("multiple_requests=1,reconnect=1,reconnect_streamed=1,reconnect_delay_max=5")},
        {QStringLiteral("cache-pause-initial"), QStringLiteral("no")},
        {QStringLiteral("cache-pause-wait"), QStringLiteral("2")},
        {QStringLiteral("volume-max"), QStringLiteral("100")},
        // libass takes each line's direction from its first letters (a
        // Persian line right to left, a Latin one left to right) instead of
        // left to right for all.
        {QStringLiteral("sub-ass-force-style"), QStringLiteral("Encoding=-1")},
    };
    return properties;
}

const QList<QPair<QString, QString>> &PlayerController::optionalPlayerProperties()
{
    static const QList<QPair<QString, QString>> properties{
        // Since libmpv 0.33 a decoder asking for packets starts the demuxer
        // again only while the demuxer is not at the end of the file. A
        // track switch once the file is read to its end (a short file, the
        // last minutes of one, or a stream whose rest fits the cache) makes
        // the demuxer seek back for the new track's packets, and the new
        // decoder may ask before the demuxer's thread has made that seek:
        // the ask is dropped, nothing asks again, and playback waits for
        // good, buffering (on a busy machine about one audio switch in
        // seven). With this option every ask starts the demuxer, as libmpv
        // did before; it costs one read at the end of the file per packet
        // taken from there on.
        {QStringLiteral("demuxer-force-retry-on-eof"), QStringLiteral("yes")},
    };
    return properties;
}

bool PlayerController::isPlayableAddress(const QString &address)
{
    if (address.isEmpty())
        return false;
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == u"http" || scheme == u"https"))
        return !url.host().isEmpty();
    // A local file: an absolute path (a drive letter and a colon count as a
    // scheme above, so they are tested here) of a file that exists.
    if (!QDir::isAbsolutePath(address) || address.startsWith(QStringLiteral("//"))
        || address.startsWith(QStringLiteral("\\\\")))
        return false;
    // A directory exists as well, hence the second test.
    const QFileInfo info(address);
    return info.exists() && info.isFile();
}

const PlayItem *PlayerController::currentItem() const
{
    return request_ ? request_->current() : nullptr;
}

QString PlayerController::title() const
{
    return request_ ? request_->title : QString();
}

QString PlayerController::itemLabel() const
{
    const PlayItem *item = currentItem();
    return item && item->label ? *item->label : QString();
}

int PlayerController::index() const
{
    return request_ ? request_->index : 0;
}

int PlayerController::itemCount() const
{
    return request_ ? int(request_->items.size()) : 0;
}

// ---- operations ----------------------------------------------------------------

QCoro::Task<> PlayerController::play(PlayRequest request)
{
    // Must come before the request is replaced: it saves the old item from the old request and the
    // current position.
    rememberCurrent();
    request_ = std::move(request);
    emit changed();
    // QCoro tasks start running when called, so load() has already reset the state by the time it
    // first waits.
    auto loading = load();
    co_await std::move(loading);
}

QCoro::Task<> PlayerController::goTo(int index)
{
    // With three items 0 to 2 are taken, while -1 and 3 do nothing. The current index is not
    // refused: it loads the item anew.
    if (!request_ || index < 0 || index >= request_->items.size())
        co_return;
    rememberCurrent();
    request_ = request_->withIndex(index);
    emit changed();
    auto loading = load();
    co_await std::move(loading);
}

QCoro::Task<> PlayerController::close()
{
    rememberCurrent();
    cancelSaveTimer();
    // Dropped before the wait below, so that a load still waiting finds no request and gives up.
    // The player itself is kept for the next play().
    request_.reset();
    emit changed();
    if (player_) {
        auto stopping = player_->stop();
        co_await std::move(stopping);
    }
    MediaActions::notePlayerClosed();
}

QCoro::Task<> PlayerController::togglePause()
{
    if (!player_)
        co_return;
    auto toggling = player_->playOrPause();
    co_await std::move(toggling);
}

QCoro::Task<> PlayerController::seekBy(int seconds)
{
    if (!player_) {
        // Without a player there is only the remembered position to move. seekTo() stops it at the
        // start: from 3 s, a step of -10 aims at -7 and ends at 0.
        auto seeking = seekTo(position_ + std::chrono::seconds(seconds));
        co_await std::move(seeking);
        co_return;
    }
    // The step is left to libmpv, counted from where it really is, and position_ follows from its
    // reports. "keyframes" lands on a nearby keyframe, which is quick but may miss the exact
    // second.
    auto seeking =
        player_->tryCommand({QStringLiteral("seek"), QString::number(seconds), QStringLiteral("relative+keyframes")});
    co_await std::move(seeking);
}

QCoro::Task<> PlayerController::seekTo(std::chrono::microseconds target)
{
    // The target is cut to whole milliseconds and kept from going below zero: 1234567 µs become
    // 1.234 s, and position_ becomes 1234000 µs. There is no upper limit here.
    const double seconds = std::max(0.0, double(millis(target)) / 1000.0);
    position_ = micros(qint64(std::llround(seconds * 1000)) * 1000);
    // Announced before the player has answered, so the position shown moves at once. The player's
    // next report replaces it.
    emit positionChanged();
    if (!player_)
        co_return;
    auto seeking =
        player_->tryCommand({QStringLiteral("seek"), decimalText(seconds), QStringLiteral("absolute+keyframes")});
    co_await std::move(seeking);
}

QCoro::Task<> PlayerController::setVolume(double volume)
{
    // NaN has to go first, because std::clamp would hand it through unchanged. 150 becomes 100.
    const double v = std::clamp(std::isnan(volume) ? 0.0 : volume, 0.0, 100.0);
    if (storage)
        storage->set(volumeKey, qint64(std::llround(v)));
    // Turning the volume up ends muting; setting it to 0 leaves the mute flag as it is. The stored
    // value is rounded (37.6 is saved as 38), while the player gets the exact one.
    if (v > 0 && muted_) {
        auto unmuting = setMuted(false);
        co_await std::move(unmuting);
    }
    if (player_) {
        auto setting = player_->setVolume(v);
        co_await std::move(setting);
    }
}

QCoro::Task<> PlayerController::setMuted(bool muted)
{
    muted_ = muted;
    emit changed();
    if (player_) {
        auto setting = player_->trySet(QStringLiteral("mute"), muted ? QStringLiteral("yes") : QStringLiteral("no"));
        co_await std::move(setting);
    }
}

QCoro::Task<> PlayerController::setRate(double rate)
{
    if (!player_)
        co_return;
    auto setting = player_->setRate(rate);
    co_await std::move(setting);
}

QCoro::Task<> PlayerController::setAudioTrack(PlayerTrack track)
{
    if (!player_)
        co_return;
    auto setting = player_->setAudioTrack(std::move(track));
    co_await std::move(setting);
}

QCoro::Task<> PlayerController::setSubtitleTrack(PlayerTrack track)
{
    if (!player_)
        co_return;
    auto setting = player_->setSubtitleTrack(std::move(track));
    co_await std::move(setting);
}

QCoro::Task<> PlayerController::setSubStyle(SubtitleStyle style)
{
    // Kept and stored even without a player, since onLoaded() applies the style to each item that
    // becomes ready.
    subStyle_ = std::move(style);
    if (storage)
        storage->set(subStyleKey, subStyle_.toJson());
    emit changed();
    auto applying = applySubStyle();
    co_await std::move(applying);
}

// The sum is rounded to tenths so that binary fractions do not pile up: 0.2 + 0.1 gives
// 0.30000000000000004, which rounds to 3 tenths and is kept as 0.3. From a whole tenth, a step of
// 0.04 is therefore rounded away.
QCoro::Task<> PlayerController::changeSubDelay(double seconds)
{
    // std::round takes halves away from zero; + 0.0 turns -0 into 0.
    subDelay_ = std::round((subDelay_ + seconds) * 10) / 10 + 0.0;
    emit changed();
    if (player_) {
        auto setting = player_->trySet(QStringLiteral("sub-delay"), fractionText(subDelay_));
        co_await std::move(setting);
    }
}

QCoro::Task<> PlayerController::resetSubDelay()
{
    // Adding the negative of the delay gives exactly 0 and uses the same path to the player.
    auto changing = changeSubDelay(-subDelay_);
    co_await std::move(changing);
}

QCoro::Task<> PlayerController::setSubtitlePosition(int position)
{
    if (position == subPosition_)
        co_return;
    subPosition_ = position;
    // While the player is still being made the value is only kept; ensurePlayer() reads it after
    // the fixed properties.
    if (player_ && !creatingPlayer_) {
        auto setting = player_->trySet(QStringLiteral("sub-pos"), QString::number(position));
        co_await std::move(setting);
    }
}

// ---- loading -------------------------------------------------------------------

void PlayerController::resetItemState()
{
    ready_ = false;
    completed_ = false;
    error_.reset();
    buffering_ = true;
    // The zero duration is more than a display value: rememberCurrent() writes nothing while it
    // lasts, so the position stored for the new item is not overwritten with 0 before its length
    // is known.
    duration_ = position_ = buffer_ = std::chrono::microseconds(0);
    subDelay_ = 0;
    resumed_ = false;
}

QCoro::Task<> PlayerController::load()
{
    if (!currentItem())
        co_return;
    // If one load took 4 and the next takes 5, the first finds 4 != 5 when it wakes and returns
    // without touching the newer item's state.
    const int token = ++loadToken_;
    resetItemState();
    // The last item's picture goes at once, not when the next one shows, and
    // what its file still reports no longer counts while the next is set up.
    if (player_) {
        player_->native()->clearVideo();
        player_->prepareOpen();
    }
    emit changed();
    emit positionChanged();
    emit bufferChanged();

    // A newer load or a close that came while this one waited has taken over.
    auto superseded = [this, token] { return token != loadToken_ || !request_; };

    // Kept for later and not handled in the catch, because the check for a newer load comes first:
    // the failure of an overtaken load must not show on the item that replaced it.
    std::exception_ptr failure;
    try {
        auto ensuring = ensurePlayer();
        co_await std::move(ensuring);
        // ensurePlayer() can return without an exception and without a player, namely when it
        // waited for another caller's attempt and that one failed.
        if (!player_)
            throw PlayerError(QStringLiteral("the player did not start"));
        auto waiting = player_->videoReady();
        co_await std::move(waiting);
    } catch (...) {
        failure = std::current_exception();
    }
    if (superseded())
        co_return;
    if (!failure) {
        try {
            // A copy, since the request may be replaced while this coroutine waits below.
            const PlayItem item = *currentItem();
            PlayerBackend *native = player_->native();
            // Read anew for each item, so a changed system proxy counts from the next one. It has
            // to be set before the file is opened, which is when the connection is made.
            auto proxying = native->setProperty(QStringLiteral("http-proxy"), SystemProxy::mpvProxy());
            co_await std::move(proxying);
            if (superseded())
                co_return;
            // The player keeps its delay from one file to the next, while resetItemState() has
            // already put the controller's own to 0. This brings the two together.
            auto undelaying = native->setProperty(QStringLiteral("sub-delay"), fractionText(0));
            co_await std::move(undelaying);
            if (superseded())
                co_return;
            // Thrown inside the try, so a refused address ends like any other failed open: the
            // reason in the log, the fixed text on screen.
            if (!isPlayableAddress(item.url))
                throw ArgumentError(QStringLiteral("not an http(s) address or an existing local file"));
            auto opening = player_->open(item.url);
            co_await std::move(opening);
            if (superseded())
                co_return;
            // This is how the stored volume reaches a player that was just made.
            auto volume = player_->setVolume(volume_);
            co_await std::move(volume);
            if (superseded())
                co_return;
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (superseded())
        co_return;
    if (failure) {
        AppLog::write(QStringLiteral("player open failed: ") + describe(failure));
        error_ = openFailedText;
        emit changed();
    }
    // Started after a failure too. Its ticks then write nothing, as the duration is still zero.
    restartSaveTimer();
}

QCoro::Task<> PlayerController::prepare()
{
    try {
        auto ensuring = ensurePlayer();
        co_await std::move(ensuring);
    } catch (...) {
        // Only logged: this prepares the player ahead of need, so there is no item to show an
        // error for.
        AppLog::write(QStringLiteral("player not prepared: ") + describe(std::current_exception()));
    }
}

QCoro::Task<> PlayerController::ensurePlayer()
{
    // Has to be tested before player_, which is set halfway through the setup, while the
    // properties are still being sent. The signal ends the wait whether the setup worked or not,
    // so the caller must look at player_ itself.
    if (creatingPlayer_) {
        const auto done = co_await qCoro(this, &PlayerController::playerSetUp);
        Q_UNUSED(done);
        co_return;
    }
    if (player_)
        co_return;
    // Set before the first wait, so a second call that arrives during it joins this attempt and
    // does not start another player.
    creatingPlayer_ = true;
    try {
        const PlayerConfig config = playerConfig();
        // The slow part runs on the pool; the factory is then called back here. A failed warm-up
        // goes unnoticed and leaves the work to the factory.
        if (warmUp_) {
            auto warming = warmUpOffThread(warmUp_, config);
            co_await std::move(warming);
        }
        std::unique_ptr<PlayerBackend> backend = factory_(config);
        if (!backend)
            throw PlayerError(QStringLiteral("the player could not be made"));
        player_ = std::make_unique<MediaPlayer>(std::move(backend));
        // Announced before the properties are sent, so the video view can already take the object
        // while the setup goes on. load() waits for that view in videoReady().
        video_ = player_->video();
        emit changed();
        PlayerBackend *native = player_->native();
        for (const auto &[name, value] : playerProperties()) {
            auto setting = native->setProperty(name, value);
            co_await std::move(setting);
        }
        // The result is dropped on purpose: a libmpv that does not know one of these still makes a
        // usable player.
        for (const auto &[name, value] : optionalPlayerProperties()) {
            auto trying = player_->trySet(name, value);
            const bool set = co_await std::move(trying);
            Q_UNUSED(set);
        }
        // A height asked for while the player was being made.
        if (subPosition_ != usualSubtitlePosition) {
            auto placing = native->setProperty(QStringLiteral("sub-pos"), QString::number(subPosition_));
            co_await std::move(placing);
        }
        // Observed as text because the track ids are not always numbers: libmpv also uses words
        // such as "no".
        player_->observeText(QStringLiteral("aid"));
        player_->observeText(QStringLiteral("sid"));
        subscribe();
    } catch (...) {
        // Cleared before the signal, so that a waiter woken by it does not find the setup still
        // marked as running. The signal is sent on failure as well, or the waiters would hang; the
        // exception goes only to the caller that made the attempt.
        creatingPlayer_ = false;
        emit playerSetUp();
        throw;
    }
    creatingPlayer_ = false;
    emit playerSetUp();
}

// To be called once per player, since a second call would run each handler twice. With this
// controller as the context object the connections end when it goes.
void PlayerController::subscribe()
{
    MediaPlayer *p = player_.get();
    connect(p, &MediaPlayer::textObserved, this, [this](const QString &name, const QString &text) {
        if (name == u"aid")
            audioId_ = text;
        else if (name == u"sid")
            subtitleId_ = text;
        else
            return;
        emit changed();
    });
    connect(p, &MediaPlayer::playingChanged, this, [this](bool playing) {
        paused_ = !playing;
        emit changed();
    });
    connect(p, &MediaPlayer::bufferingChanged, this, [this](bool buffering) {
        buffering_ = buffering;
        emit changed();
    });
    connect(p, &MediaPlayer::completedChanged, this, [this](bool completed) {
        completed_ = completed;
        emit changed();
    });
    // Each report tries to resume; maybeResume() itself makes sure that it happens once per item.
    connect(p, &MediaPlayer::positionChanged, this, [this](qint64 us) {
        position_ = micros(us);
        emit positionChanged();
        maybeResume();
    });
    connect(p, &MediaPlayer::bufferChanged, this, [this](qint64 us) {
        buffer_ = micros(us);
        emit bufferChanged();
    });
    // The duration is stored before onLoaded(), which reads it to decide whether the item is
    // ready.
    connect(p, &MediaPlayer::durationChanged, this, [this](qint64 us) {
        duration_ = micros(us);
        emit changed();
        onLoaded();
    });
    // The field takes the volume the player reports, which also covers changes that did not come
    // from setVolume().
    connect(p, &MediaPlayer::volumeChanged, this, [this](double volume) {
        volume_ = volume;
        emit changed();
    });
    connect(p, &MediaPlayer::rateChanged, this, [this](double rate) {
        rate_ = rate;
        emit changed();
    });
    connect(p, &MediaPlayer::tracksChanged, this, [this](const PlayerTracks &tracks) {
        tracks_ = tracks;
        audioTracks_->setTracks(tracks.audio);
        subtitleTracks_->setTracks(tracks.subtitle);
        emit changed();
    });
    connect(p, &MediaPlayer::trackChanged, this, [this] { emit changed(); });
    connect(p, &MediaPlayer::errorOccurred, this, &PlayerController::onPlayerError);
}

void PlayerController::onPlayerError(const QString &text)
{
    AppLog::write(QStringLiteral("player error: ") + text);
    // Once an item is ready an error only goes to the log, and the playback on screen is left
    // alone.
    if (!ready_) {
        // A file on this computer has no connection to check.
        const PlayItem *item = currentItem();
        const bool local = item && !QUrl(item->url).scheme().startsWith(u"http", Qt::CaseInsensitive);
        error_ = local ? localFailedText : playFailedText;
        emit changed();
    }
}

void PlayerController::onLoaded()
{
    const PlayItem *item = currentItem();
    // A length may be reported more than once. After the first one above zero ready_ ends the call
    // here, so the subtitle is added and the item marked as seen once per load.
    if (ready_ || !item || duration_.count() <= 0)
        return;
    ready_ = true;
    // An error reported while this item was still opening no longer holds once it has a length.
    error_.reset();
    emit changed();
    if (player_ && item->subtitleUrl) {
        // A refused subtitle does not stop the video; it is only logged.
        if (isPlayableAddress(*item->subtitleUrl)) {
            // Done here and not in load(), because a subtitle track is added to the file that is
            // open. "select" shows it straight away, and the last two arguments are its title and
            // language.
            spawn(player_->tryCommand({QStringLiteral("sub-add"), *item->subtitleUrl, QStringLiteral("select"),
                                       QStringLiteral("فارسی"), QStringLiteral("fa")}));
        } else {
            AppLog::write(QStringLiteral("player subtitle refused: not an http(s) address or an existing local file"));
        }
    }
    spawn(applySubStyle());
    if (item->seenKey && request_->history)
        WatchHistory::markSeen(request_->postId, *item->seenKey);
}

void PlayerController::maybeResume()
{
    const PlayItem *item = currentItem();
    if (resumed_ || !ready_ || !item || !request_->history)
        return;
    // Set before the seek and also when there is nothing to resume, so later reports, including
    // those the seek causes, do not jump back again.
    resumed_ = true;
    const double stored = WatchHistory::positionOf(item->positionKey);
    // Up to 10 seconds the item simply starts from the beginning. A stored 754.6 rounds to 755 and
    // seeks there.
    if (stored > 10)
        spawn(seekTo(std::chrono::seconds(qint64(std::round(stored)))));
}

void PlayerController::rememberCurrent()
{
    const PlayItem *item = currentItem();
    // Without a known length there is nothing worth keeping, which also covers an item that never
    // opened.
    if (!item || !request_->history || duration_.count() <= 0)
        return;
    // The history counts in seconds with millisecond precision: 61234567 µs become 61234 ms and
    // then 61.234.
    const double position = double(millis(position_)) / 1000;
    const double duration = double(millis(duration_)) / 1000;
    // Stored under the same key maybeResume() reads. The entry below is a second record, with the
    // title, picture and locator of what was played.
    WatchHistory::savePosition(item->positionKey, position, duration);
    PlayedEntry entry;
    entry.postId = request_->postId;
    entry.postTitle = request_->title;
    entry.thumbnail = request_->thumbnail;
    entry.episodeLabel = item->label;
    entry.locator = item->locator.toJson();
    entry.position = position;
    entry.duration = duration;
    entry.updatedAt = QDateTime::currentMSecsSinceEpoch();
    WatchHistory::savePlayed(entry);
}

QCoro::Task<> PlayerController::applySubStyle()
{
    if (!player_)
        co_return;
    const SubtitleStyle style = subStyle_;
    // All four values are worked out before the first wait, so a style changed in the meantime
    // cannot mix into this run. The box settings are sent whether the box is on or off, since
    // turning it off has to undo what turning it on had set.
    const QList<QPair<QString, QString>> values{
        {QStringLiteral("sub-scale"), fractionText(style.scale())},
        {QStringLiteral("sub-color"), style.color()},
        {QStringLiteral("sub-border-style"),
         style.box() ? QStringLiteral("background-box") : QStringLiteral("outline-and-shadow")},
        {QStringLiteral("sub-back-color"), style.box() ? QStringLiteral("#A0000000") : QStringLiteral("#00000000")},
    };
    for (const auto &[name, value] : values) {
        auto setting = player_->trySet(name, value);
        co_await std::move(setting);
    }
}

void PlayerController::restartSaveTimer()
{
    // Starting over gives the new item a full interval before its first save.
    cancelSaveTimer();
    saveTimer_ = new QTimer(this);
    saveTimer_->setInterval(PlayerTiming::saveInterval);
    connect(saveTimer_, &QTimer::timeout, this, &PlayerController::rememberCurrent);
    saveTimer_->start();
}

void PlayerController::cancelSaveTimer()
{
    // Deleted at once, so no tick can follow. That rules out calling this from rememberCurrent(),
    // which runs inside this timer's own signal. Deleting a null pointer does nothing, so it may
    // be called when no timer runs.
    delete saveTimer_;
    saveTimer_ = nullptr;
}

} // namespace velmora
