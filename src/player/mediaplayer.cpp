/*
 * Stands between the back-end's raw events and the signals of the player: each property value
 * passes a gate for the file it belongs to, then a comparison with the last value told, and is
 * emitted when it differs. The gate is opening_, which prepareOpen() closes and takeStartedFile(),
 * a failed open() or stop() opens again. Entry ids tie the reply to a load to the file that
 * starts, in whichever order the two arrive, and a generation number lets an overtaken open()
 * notice that it no longer counts. Operations go the other way as libmpv properties and commands,
 * and most report failure through errorOccurred.
 */
#include "player/mediaplayer.h"

#include "core/base/applog.h"
#include "core/base/errors.h"

#include <QPointer>
#include <QVariantMap>

#include <cmath>

namespace velmora {

namespace {

using Format = PlayerBackend::Format;

// Properties whose values belong to the file being played.
constexpr std::pair<const char *, Format> fileProperties[] = {
    {"eof-reached", Format::Flag}, {"time-pos", Format::Number},           {"duration", Format::Number},
    {"track-list", Format::Node},  {"demuxer-cache-time", Format::Number},
};

bool isFileProperty(const QString &name)
{
    for (const auto &[fileName, format] : fileProperties) {
        if (name == QLatin1String(fileName))
            return true;
    }
    return false;
}

// Modules whose error messages count as playback errors: the player, files
// and streams, the network, the demuxers and the decoders. FFmpeg's own
// messages count only from its demuxers and decoders: the rest of FFmpeg
// also reports the hardware decoders that hwdec=auto-safe probes and does
// not find ("Could not dynamically load CUDA"), which harms nothing.
bool isPlaybackModule(const QString &prefix)
{
    static const QStringList exact{QStringLiteral("cplayer"),      QStringLiteral("lavf"),
                                   QStringLiteral("vd"),           QStringLiteral("ad"),
                                   QStringLiteral("network"),      QStringLiteral("ffmpeg/demuxer"),
                                   QStringLiteral("ffmpeg/video"), QStringLiteral("ffmpeg/audio")};
    static const QStringList leading{QStringLiteral("stream"), QStringLiteral("file"), QStringLiteral("demux")};
    if (exact.contains(prefix))
        return true;
    // The slash keeps the match to whole path parts: "demux/mkv" passes by "demux", while
    // "demuxer" alone does not.
    for (const QString &l : leading) {
        if (prefix == l || prefix.startsWith(l + u'/'))
            return true;
    }
    return false;
}

// An empty last value counts as a change, so after a reset even a value equal to the earlier one,
// or a plain false, is told once more.
template <class T>
bool changes(std::optional<T> &last, const T &value)
{
    if (last && *last == value)
        return false;
    last = value;
    return true;
}

} // namespace

MediaPlayer::MediaPlayer(std::unique_ptr<PlayerBackend> backend, QObject *parent)
    : QObject(parent), backend_(std::move(backend))
{
    // The signals are connected before anything is observed, so no first value can arrive while
    // nobody listens.
    PlayerBackend *b = backend_.get();
    connect(b, &PlayerBackend::propertyChanged, this, &MediaPlayer::onProperty);
    connect(b, &PlayerBackend::fileStarted, this, &MediaPlayer::onFileStarted);
    connect(b, &PlayerBackend::fileEnded, this, &MediaPlayer::onFileEnded);
    connect(b, &PlayerBackend::logMessage, this, &MediaPlayer::onLog);
    const std::pair<const char *, Format> playerProperties[] = {
        {"pause", Format::Flag},     {"volume", Format::Number},         {"speed", Format::Number},
        {"core-idle", Format::Flag}, {"paused-for-cache", Format::Flag}, {"aid", Format::Text},
        {"sid", Format::Text},
    };
    for (const auto &[name, format] : playerProperties)
        b->observe(QString::fromLatin1(name), format);
    observeFileProperties();
}

void MediaPlayer::observeFileProperties()
{
    for (const auto &[name, format] : fileProperties)
        backend_->observe(QString::fromLatin1(name), format);
}

MediaPlayer::~MediaPlayer() = default;

// Rounds to the nearest microsecond, so 1.5 becomes 1500000. NaN and infinity give 0, because
// llround has no defined result for them.
qint64 MediaPlayer::microseconds(double seconds)
{
    if (!std::isfinite(seconds))
        return 0;
    return qint64(std::llround(seconds * 1e6));
}

QCoro::Task<> MediaPlayer::videoReady()
{
    auto ready = backend_->videoReady();
    co_await std::move(ready);
}

// Play state, volume and rate are left out because they belong to the player and outlast a file.
// With completed_ empty, completed() answers false, so playOrPause() toggles pause instead of
// rewinding.
void MediaPlayer::forgetFileValues()
{
    buffering_.reset();
    completed_.reset();
    position_.reset();
    buffer_.reset();
    duration_.reset();
    tracks_.reset();
    track_.reset();
}

bool MediaPlayer::fileValuesBelongToOlderFile() const
{
    return opening_;
}

// The new generation overtakes an open() still waiting for its reply. Calling this ahead of open()
// does no harm: open() calls it again and merely starts a further generation.
void MediaPlayer::prepareOpen()
{
    ++openGeneration_;
    forgetFileValues();
    opening_ = true;
    expectedEntry_.reset();
    startedEntry_.reset();
    currentEntry_.reset();
}

QCoro::Task<> MediaPlayer::open(QString url)
{
    prepareOpen();
    // Taken before the first wait, to be compared afterwards: another open(), prepareOpen() or
    // stop() may run while the load is pending.
    const quint64 generation = openGeneration_;
    QVariant result;
    try {
        auto loading = backend_->command({QStringLiteral("loadfile"), url, QStringLiteral("replace")});
        result = co_await std::move(loading);
    } catch (...) {
        // An overtaken open must leave the gate alone, since it now guards a newer file.
        if (generation == openGeneration_)
            opening_ = false;
        throw;
    }
    if (generation == openGeneration_) {
        const QVariant id = result.toMap().value(QStringLiteral("playlist_entry_id"));
        if (id.isValid())
            expectedEntry_ = id.toLongLong();
        // The start event came before the reply. With an id in the reply the two must agree;
        // without one, the start already noted is accepted.
        if (startedEntry_ && (!expectedEntry_ || *startedEntry_ == *expectedEntry_))
            takeStartedFile(*startedEntry_);
    }
    // Pause belongs to the player, so a file loaded after a pause would otherwise stand still.
    // This goes to the back-end directly, not through trySet(), so that a failure reaches the
    // caller.
    auto playing = backend_->setProperty(QStringLiteral("pause"), QStringLiteral("no"));
    co_await std::move(playing);
}

// Handles the start event on either side of the reply. If entry 7 starts first, it is just noted
// and open() takes it once the reply names 7. If the reply came first, a late start of entry 6 is
// passed over and the start of 7 is taken.
void MediaPlayer::onFileStarted(qint64 entryId)
{
    if (!opening_)
        return;
    startedEntry_ = entryId;
    if (expectedEntry_ && *expectedEntry_ == entryId)
        takeStartedFile(entryId);
}

void MediaPlayer::takeStartedFile(qint64 entryId)
{
    currentEntry_ = entryId;
    // Lifted before observing again, so that the fresh values are let through onProperty().
    opening_ = false;
    // libmpv tells a property when the value it reads differs from the one
    // it read before. A stop and the next load that come together (a busy
    // machine) may start the next file before libmpv has read the empty
    // values between the two: a duration, position or track list equal to
    // the last file's would never be told, and the file never become ready.
    // Observed afresh, each is told as it is now and at every change after.
    observeFileProperties();
}

// The end of a replaced or stopped file is ignored: its entry no longer equals currentEntry_. An
// empty error means the file ended without one.
void MediaPlayer::onFileEnded(qint64 entryId, const QString &error)
{
    if (opening_ || !currentEntry_ || *currentEntry_ != entryId)
        return;
    if (!error.isEmpty())
        emit errorOccurred(error);
}

// Messages logged while a file is opening are dropped too, as they carry no entry id that could
// tell which file they concern.
void MediaPlayer::onLog(const QString &prefix, const QString &level, const QString &text)
{
    if (opening_ || (level != u"error" && level != u"fatal") || !isPlaybackModule(prefix))
        return;
    emit errorOccurred(prefix + QStringLiteral(": ") + text);
}

QCoro::Task<> MediaPlayer::stop()
{
    // An open() still waiting for its reply finds the generation changed and does not take its
    // file. The file's values are kept here; the next open forgets them.
    ++openGeneration_;
    opening_ = false;
    currentEntry_.reset();
    auto stopping = tryCommand({QStringLiteral("stop")});
    co_await std::move(stopping);
}

QCoro::Task<> MediaPlayer::setVolume(double volume)
{
    auto setting = trySet(QStringLiteral("volume"), decimalText(volume));
    co_await std::move(setting);
}

QCoro::Task<> MediaPlayer::setRate(double rate)
{
    // Written as a negation so that NaN is refused as well: NaN <= 0 would be false and let it
    // through.
    if (!(rate > 0))
        throw ArgumentError(QStringLiteral("rate must be above 0"));
    auto setting = trySet(QStringLiteral("speed"), decimalText(rate));
    co_await std::move(setting);
}

QCoro::Task<> MediaPlayer::setAudioTrack(PlayerTrack track)
{
    // The new choice is not recorded here; it comes back as a property change, which then leads to
    // trackChanged.
    auto setting = trySet(QStringLiteral("aid"), track.id);
    co_await std::move(setting);
}

QCoro::Task<> MediaPlayer::setSubtitleTrack(PlayerTrack track)
{
    auto setting = trySet(QStringLiteral("sid"), track.id);
    co_await std::move(setting);
}

QCoro::Task<> MediaPlayer::playOrPause()
{
    if (completed()) {
        // The rewind is awaited before pause is lifted, so that playback resumes from the start.
        // If the seek fails, that is reported and pause is still lifted.
        auto rewinding = tryCommand({QStringLiteral("seek"), QStringLiteral("0"), QStringLiteral("absolute")});
        co_await std::move(rewinding);
        auto playing = trySet(QStringLiteral("pause"), QStringLiteral("no"));
        co_await std::move(playing);
        co_return;
    }
    // paused_ holds what libmpv last reported, not what was last asked for; onProperty() is its
    // sole writer.
    auto toggling = trySet(QStringLiteral("pause"), paused_ ? QStringLiteral("no") : QStringLiteral("yes"));
    co_await std::move(toggling);
}

QCoro::Task<> MediaPlayer::seek(qint64 microseconds)
{
    // libmpv seeks in seconds, so 1500000 is sent as 1.5.
    auto seeking =
        tryCommand({QStringLiteral("seek"), decimalText(double(microseconds) / 1e6), QStringLiteral("absolute")});
    co_await std::move(seeking);
}

QCoro::Task<bool> MediaPlayer::trySet(QString name, QString value)
{
    if (missing_.contains(name))
        co_return false;
    // The player may be destroyed while the coroutine waits, so after the wait its members are
    // reached through this pointer. The name and value are parameters by value and live in the
    // coroutine itself.
    QPointer<MediaPlayer> self(this);
    try {
        auto setting = backend_->setProperty(name, value);
        co_await std::move(setting);
        co_return true;
    } catch (const MissingPropertyError &) {
        // Two sets of the same property may be under way at once; the second to fail finds the
        // name present and does not log again.
        if (self && !self->missing_.contains(name)) {
            self->missing_.insert(name);
            AppLog::write(QStringLiteral("player: no property ") + name
                          + QStringLiteral(" in this libmpv; left unset"));
        }
        co_return false;
    } catch (const std::exception &e) {
        if (self)
            emit self->errorOccurred(QString::fromUtf8(e.what()));
    }
    co_return false;
}

QCoro::Task<bool> MediaPlayer::tryCommand(QStringList arguments)
{
    try {
        auto running = backend_->command(arguments);
        const QVariant result = co_await std::move(running);
        Q_UNUSED(result);
        co_return true;
    } catch (const std::exception &e) {
        emit errorOccurred(QString::fromUtf8(e.what()));
    }
    co_return false;
}

// The first call for a name decides: later calls return without telling the current text again.
void MediaPlayer::observeText(const QString &name)
{
    if (textObserved_.contains(name))
        return;
    textObserved_.insert(name);
    // These two are observed as text since the constructor, so libmpv has no reason to tell them
    // anew. The text kept in texts_ is told instead, or, if none has come yet, the first change
    // tells it.
    static const QStringList own{QStringLiteral("aid"), QStringLiteral("sid")};
    if (!own.contains(name)) {
        backend_->observe(name, PlayerBackend::Format::Text);
        return;
    }
    if (texts_.contains(name))
        emit textObserved(name, texts_.value(name));
}

// Waiting for the cache counts in any case; an idle core counts just while not paused. An idle
// core with paused_ true therefore gives false, and with paused_ false gives true.
void MediaPlayer::updateBuffering()
{
    const bool buffering = pausedForCache_ || (coreIdle_ && !paused_);
    if (changes(buffering_, buffering))
        emit bufferingChanged(buffering);
}

void MediaPlayer::onProperty(const QString &name, const QVariant &value)
{
    if (isFileProperty(name) && fileValuesBelongToOlderFile())
        return;
    // Texts are kept even when nobody observes them, for observeText() and for the track selection
    // below. A value that is unavailable is not a string, so the last text stays.
    if (value.typeId() == QMetaType::QString) {
        texts_.insert(name, value.toString());
        if (textObserved_.contains(name))
            emit textObserved(name, value.toString());
    }
    if (name == u"pause") {
        // Set before updateBuffering(), which reads it.
        paused_ = value.toBool();
        if (changes(playing_, !paused_))
            emit playingChanged(!paused_);
        updateBuffering();
    } else if (name == u"eof-reached") {
        const bool completed = value.toBool();
        if (changes(completed_, completed))
            emit completedChanged(completed);
    } else if (name == u"time-pos") {
        // An unavailable value is skipped and the last position stands, rather than a jump to 0
        // being told.
        if (!value.isValid())
            return;
        const qint64 p = microseconds(value.toDouble());
        if (changes(position_, p))
            emit positionChanged(p);
    } else if (name == u"duration") {
        if (!value.isValid())
            return;
        const qint64 d = microseconds(value.toDouble());
        if (changes(duration_, d))
            emit durationChanged(d);
    } else if (name == u"demuxer-cache-time") {
        if (!value.isValid())
            return;
        const qint64 b = microseconds(value.toDouble());
        if (changes(buffer_, b))
            emit bufferChanged(b);
    } else if (name == u"volume") {
        if (value.isValid() && changes(volume_, value.toDouble()))
            emit volumeChanged(*volume_);
    } else if (name == u"speed") {
        if (value.isValid() && changes(rate_, value.toDouble()))
            emit rateChanged(*rate_);
    } else if (name == u"core-idle") {
        coreIdle_ = value.toBool();
        updateBuffering();
    } else if (name == u"paused-for-cache") {
        pausedForCache_ = value.toBool();
        updateBuffering();
    } else if (name == u"track-list") {
        const PlayerTracks tracks = PlayerTracks::fromTrackList(value);
        if (changes(tracks_, tracks))
            emit tracksChanged(tracks);
    }
    // Both selections form one key, so a change of either gives one signal: "1|no" becoming "2|no"
    // is a change. The bar keeps "1" with "12" apart from "11" with "2".
    if (name == u"aid" || name == u"sid") {
        const QString selection = texts_.value(QStringLiteral("aid")) + u'|' + texts_.value(QStringLiteral("sid"));
        if (changes(track_, selection))
            emit trackChanged();
    }
}

} // namespace velmora
