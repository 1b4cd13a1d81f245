/*
 * Drives one mpv backend for short clips: opening, pausing, looping, volume and proxy. Commands
 * and property writes pass through run() and set(), which log a standard exception and end
 * normally, so callers do not learn of a failure. paused_ and loaded_ are set ahead of the backend
 * and then corrected by its "pause" and "idle-active" events. create() returns null when no
 * backend can be made, so its result must be tested.
 */
#include "pages/reels/clipplayer.h"

#include "core/base/applog.h"
#include "player/mpvbackend.h"

#include <QPointer>
#include <QUrl>

namespace velmora {

PlayerConfig ClipPlayer::config()
{
    PlayerConfig config;
    // The demuxer limit is 32 × 1024 × 1024 bytes and bounds how much of a clip mpv buffers ahead.
    config.options = {{QStringLiteral("title"), QStringLiteral("Velmora")},
                      {QStringLiteral("demuxer-max-bytes"), QStringLiteral("33554432")},
                      // Cover fit: the clip is cropped to fill its card, never letterboxed.
                      {QStringLiteral("panscan"), QStringLiteral("1.0")}};
    config.logLevel = QStringLiteral("error");
    return config;
}

PlayerBackendFactory &ClipPlayer::backendFactory()
{
    // Built on the first call and returned by reference, so assigning to it changes what later
    // create() calls use.
    static PlayerBackendFactory factory = MpvBackend::factory(MpvOutputs{});
    return factory;
}

std::unique_ptr<ClipPlayer> ClipPlayer::create()
{
    try {
        std::unique_ptr<PlayerBackend> backend = backendFactory()(config());
        if (!backend)
            return nullptr;
        return std::make_unique<ClipPlayer>(std::move(backend));
    } catch (const std::exception &error) {
        AppLog::write(QStringLiteral("reels player: ") + QString::fromUtf8(error.what()));
        return nullptr;
    }
}

ClipPlayer::ClipPlayer(std::unique_ptr<PlayerBackend> backend, QObject *parent)
    : QObject(parent), backend_(std::move(backend))
{
    // A pause event without a valid value leaves paused_ alone. Only a true idle-active matters,
    // as it means no file is loaded; open() sets loaded_ itself.
    connect(backend_.get(), &PlayerBackend::propertyChanged, this, [this](const QString &name, const QVariant &value) {
        if (name == u"pause" && value.isValid())
            paused_ = value.toBool();
        else if (name == u"idle-active" && value.toBool())
            loaded_ = false;
    });
    connect(backend_.get(), &PlayerBackend::fileEnded, this, [this](qint64, const QString &error) {
        if (!error.isEmpty())
            AppLog::write(QStringLiteral("reels player: ") + error);
    });
    connect(backend_.get(), &PlayerBackend::logMessage, this,
            [](const QString &prefix, const QString &, const QString &text) {
                AppLog::write(QStringLiteral("reels player: [") + prefix + QStringLiteral("] ") + text);
            });
    // Observed after the connections are made, so the first reported values are not missed.
    backend_->observe(QStringLiteral("pause"), PlayerBackend::Format::Flag);
    backend_->observe(QStringLiteral("idle-active"), PlayerBackend::Format::Flag);
}

ClipPlayer::~ClipPlayer() = default;

bool ClipPlayer::isClipAddress(const QString &url)
{
    // Local paths and other schemes fail, and so does http without a host. QUrl gives the scheme
    // in lower case, so an upper-case one passes too.
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme();
    return parsed.isValid() && (scheme == u"http" || scheme == u"https") && !parsed.host().isEmpty();
}

// The parameters are taken by value because the coroutine can outlast the caller's strings.
// Nothing after the wait touches the object.
QCoro::Task<> ClipPlayer::set(QString name, QString value)
{
    try {
        auto setting = backend_->setProperty(name, value);
        co_await std::move(setting);
    } catch (const std::exception &error) {
        AppLog::write(QStringLiteral("reels player: ") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> ClipPlayer::run(QStringList command)
{
    try {
        auto running = backend_->command(command);
        co_await std::move(running);
    } catch (const std::exception &error) {
        AppLog::write(QStringLiteral("reels player: ") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> ClipPlayer::loopCurrentFile()
{
    // Repeats the single clip; with the playlist loop off, loop-file alone governs the repeating.
    auto looping = set(QStringLiteral("loop-file"), QStringLiteral("yes"));
    co_await std::move(looping);
    auto playlist = set(QStringLiteral("loop-playlist"), QStringLiteral("no"));
    co_await std::move(playlist);
}

QCoro::Task<> ClipPlayer::setVolume(int volume)
{
    auto setting = set(QStringLiteral("volume"), QString::number(volume));
    co_await std::move(setting);
}

QCoro::Task<> ClipPlayer::setProxy(QString proxy)
{
    auto setting = set(QStringLiteral("http-proxy"), proxy);
    co_await std::move(setting);
}

QCoro::Task<> ClipPlayer::open(QString url, bool play)
{
    if (!isClipAddress(url)) {
        AppLog::write(QStringLiteral("reels player: not a clip address: ") + url.left(200));
        co_return;
    }
    QPointer<ClipPlayer> self(this);
    // The picture must have its render context before a file opens.
    try {
        auto ready = backend_->videoReady();
        co_await std::move(ready);
    } catch (const std::exception &error) {
        // A failed wait is only logged, and the clip is still opened.
        AppLog::write(QStringLiteral("reels player: ") + QString::fromUtf8(error.what()));
    }
    if (!self)
        co_return;
    // Both flags change before the commands are sent, so they tell the intended state while mpv is
    // still working.
    paused_ = !play;
    loaded_ = true;
    // Both tasks start before either is awaited, pause first: with play false, "pause" is set to
    // yes before loadfile, so the clip does not begin to run. "replace" drops the clip now
    // playing.
    auto pausing = set(QStringLiteral("pause"), play ? QStringLiteral("no") : QStringLiteral("yes"));
    auto loading = run({QStringLiteral("loadfile"), url, QStringLiteral("replace")});
    co_await std::move(pausing);
    co_await std::move(loading);
}

QCoro::Task<> ClipPlayer::play()
{
    paused_ = false;
    auto setting = set(QStringLiteral("pause"), QStringLiteral("no"));
    co_await std::move(setting);
}

QCoro::Task<> ClipPlayer::pause()
{
    paused_ = true;
    auto setting = set(QStringLiteral("pause"), QStringLiteral("yes"));
    co_await std::move(setting);
}

QCoro::Task<> ClipPlayer::playOrPause()
{
    // The flag flips here and mpv cycles its own value; if the two differed, the observed "pause"
    // event sets the flag right.
    paused_ = !paused_;
    auto cycling = run({QStringLiteral("cycle"), QStringLiteral("pause")});
    co_await std::move(cycling);
}

QCoro::Task<> ClipPlayer::stop()
{
    // Cleared at once, without waiting for the idle-active event that follows the stop.
    loaded_ = false;
    auto stopping = run({QStringLiteral("stop")});
    co_await std::move(stopping);
}

} // namespace velmora
