/*
 * Wraps one libmpv handle for Qt: requests go out asynchronously under a number, and the answer is
 * matched to the waiting coroutine by that number. libmpv's wakeup callback, on whatever thread it
 * runs, queues pump(), which drains the events, completes replies and emits the rest as signals.
 * The handle is shared with the video link, whose counters and source pointer are guarded by a
 * mutex because the renderer's side uses them as well. A factory may take a handle that a warm-up
 * started beforehand, provided the configuration is the same.
 */
#include "player/mpvbackend.h"

#include "player/mpvlibrary.h"

#include <QCoroSignal>
#include <QMetaObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

#include <mpv/client.h>

#include <utility>
#include <vector>

namespace velmora {

// Stops the build if the code used for a missing property ever differs from libmpv's own.
static_assert(MPV_ERROR_PROPERTY_NOT_FOUND == propertyNotFoundCode);

// Testing and setting under one lock means that of two callers just one gets true. The claim lasts
// until release(), and a link without a handle cannot be claimed.
bool MpvVideoLink::claim()
{
    std::lock_guard lock(mutex);
    if (claimed || !handle)
        return false;
    claimed = true;
    return true;
}

void MpvVideoLink::noteAttached()
{
    // The lock also keeps the source alive while the call is queued, since its destructor needs
    // the same mutex to clear the pointer. The queued call then runs on the source's own thread.
    std::lock_guard lock(mutex);
    if (source)
        QMetaObject::invokeMethod(source, "setAttached", Qt::QueuedConnection, Q_ARG(bool, true));
}

void MpvVideoLink::release()
{
    std::lock_guard lock(mutex);
    // Given back even when the source is already gone, so the claim does not depend on the
    // backend's lifetime.
    claimed = false;
    if (source)
        QMetaObject::invokeMethod(source, "setAttached", Qt::QueuedConnection, Q_ARG(bool, false));
}

void MpvVideoLink::noteFrame()
{
    std::lock_guard lock(mutex);
    if (source)
        QMetaObject::invokeMethod(source, "addFrame", Qt::QueuedConnection);
}

// Starts a new round that the other counters have to catch up with. With clears and
// startedAfterClear at 4, this makes clears 5, and events of the old file no longer count. The
// next file start sets startedAfterClear to 5, and from then on a video set-up or playback start
// is recorded as 5.
void MpvVideoLink::clear()
{
    std::lock_guard lock(mutex);
    ++clears;
}

void MpvVideoLink::noteFileStarted()
{
    std::lock_guard lock(mutex);
    startedAfterClear = clears;
}

void MpvVideoLink::noteVideoSetUp()
{
    // Only the video of a file that started after the newest clear counts:
    // the last file's video going away sets the output up as well.
    std::lock_guard lock(mutex);
    if (startedAfterClear == clears)
        videoAfterClear = clears;
}

void MpvVideoLink::notePlaybackStarted()
{
    std::lock_guard lock(mutex);
    // A restart of playback in a file from before the newest clear, such as after a seek, is left
    // out.
    if (startedAfterClear == clears)
        playingAfterClear = clears;
}

MpvVideoSource::MpvVideoSource(std::shared_ptr<mpv_handle> handle, QObject *parent)
    : QObject(parent), link_(std::make_shared<MpvVideoLink>())
{
    // The link takes a share of the handle, so whoever keeps the link keeps the handle alive
    // beyond the backend.
    link_->handle = std::move(handle);
    link_->source = this;
}

MpvVideoSource::~MpvVideoSource()
{
    // Waits for a note under way on another thread; later ones find no source and queue nothing.
    // Calls already queued are discarded by Qt along with the object.
    std::lock_guard lock(link_->mutex);
    link_->source = nullptr;
}

void MpvVideoSource::setAttached(bool attached)
{
    // A repeated state gives no signal, so a waiter in videoReady() wakes for real changes.
    if (attached_ == attached)
        return;
    attached_ = attached;
    emit attachedChanged();
}

void MpvVideoSource::addFrame()
{
    ++frames_;
    emit frameRendered();
}

// The target of libmpv's wakeup callback, which may run on any thread: it
// queues one pump at a time on the UI thread while the backend lives.
struct MpvBackend::Relay
{
    // Guards target, so the backend cannot finish its destructor between the test and the
    // queueing.
    std::mutex mutex;
    MpvBackend *target = nullptr;
    std::atomic<bool> queued{false};

    static void wakeup(void *context)
    {
        auto *relay = static_cast<Relay *>(context);
        std::lock_guard lock(relay->mutex);
        // The first wakeup turns queued from false to true and posts a pump; further ones find
        // true and post nothing until pump() clears it. The target is tested first, so the flag is
        // not set when no pump would follow to clear it.
        if (relay->target && !relay->queued.exchange(true))
            QMetaObject::invokeMethod(relay->target, "pump", Qt::QueuedConnection);
    }
};

namespace {

QString errorText(int code)
{
    return QString::fromUtf8(mpv_error_string(code));
}

// Makes a deep copy, calling itself for lists and maps, because the node's memory belongs to
// libmpv and does not outlast the event. A format not handled here becomes an invalid QVariant.
QVariant fromNode(const mpv_node &node)
{
    switch (node.format) {
    case MPV_FORMAT_STRING: return QString::fromUtf8(node.u.string);
    case MPV_FORMAT_FLAG: return bool(node.u.flag);
    case MPV_FORMAT_INT64: return qint64(node.u.int64);
    case MPV_FORMAT_DOUBLE: return node.u.double_;
    case MPV_FORMAT_NODE_ARRAY: {
        QVariantList list;
        for (int i = 0; i < node.u.list->num; ++i)
            list.append(fromNode(node.u.list->values[i]));
        return list;
    }
    case MPV_FORMAT_NODE_MAP: {
        QVariantMap map;
        for (int i = 0; i < node.u.list->num; ++i)
            map.insert(QString::fromUtf8(node.u.list->keys[i]), fromNode(node.u.list->values[i]));
        return map;
    }
    default: return {};
    }
}

// The data points at the value, so for a string it points at a char pointer and needs one more
// step. An unavailable property arrives without a format and becomes an invalid QVariant, which
// receivers can tell from 0 or false.
QVariant fromProperty(const mpv_event_property &p)
{
    switch (p.format) {
    case MPV_FORMAT_STRING: return QString::fromUtf8(*static_cast<char **>(p.data));
    case MPV_FORMAT_FLAG: return bool(*static_cast<int *>(p.data));
    case MPV_FORMAT_DOUBLE: return *static_cast<double *>(p.data);
    case MPV_FORMAT_INT64: return qint64(*static_cast<int64_t *>(p.data));
    case MPV_FORMAT_NODE: return fromNode(*static_cast<mpv_node *>(p.data));
    default: return {};
    }
}

mpv_format formatOf(PlayerBackend::Format format)
{
    switch (format) {
    case PlayerBackend::Format::Text: return MPV_FORMAT_STRING;
    case PlayerBackend::Format::Flag: return MPV_FORMAT_FLAG;
    // Asking for a double makes libmpv convert, so whole numbers arrive as doubles as well.
    case PlayerBackend::Format::Number: return MPV_FORMAT_DOUBLE;
    case PlayerBackend::Format::Node: return MPV_FORMAT_NODE;
    }
    return MPV_FORMAT_NONE;
}

} // namespace

namespace {

// A new libmpv handle with the options of the configuration and the outputs,
// initialised; fails with PlayerError. Makes no Qt object, so it may run on
// any thread.
mpv_handle *startHandle(const PlayerConfig &config, const MpvOutputs &outputs)
{
    mpv_handle *handle = mpv_create();
    if (!handle)
        throw PlayerError(QStringLiteral("libmpv could not be created (it needs LC_NUMERIC \"C\")"));
    // Does not return: it frees the handle and throws, so no path below goes on with a failed
    // handle or leaks it.
    auto fail = [handle](const QString &what, int code) {
        mpv_terminate_destroy(handle);
        throw PlayerError(what + QStringLiteral(": ") + errorText(code));
    };
    // The outputs are appended last and the options are set in order, so these win over a "vo" or
    // "ao" in the configuration.
    QList<QPair<QString, QString>> options = config.options;
    options.append({QStringLiteral("vo"), outputs.video});
    if (!outputs.audio.isEmpty())
        options.append({QStringLiteral("ao"), outputs.audio});
    for (const auto &[name, value] : options) {
        const int r = mpv_set_option_string(handle, name.toUtf8().constData(), value.toUtf8().constData());
        if (r < 0)
            fail(QStringLiteral("option ") + name, r);
    }
    // An option this libmpv does not know is passed over, but a known one with an unacceptable
    // value still fails the start.
    for (const auto &[name, value] : config.optionalOptions) {
        const int r = mpv_set_option_string(handle, name.toUtf8().constData(), value.toUtf8().constData());
        if (r < 0 && r != MPV_ERROR_OPTION_NOT_FOUND)
            fail(QStringLiteral("option ") + name, r);
    }
    // Requested before initialisation, so that messages from the start itself are caught.
    if (!config.logLevel.isEmpty()) {
        const int r = mpv_request_log_messages(handle, config.logLevel.toUtf8().constData());
        if (r < 0)
            fail(QStringLiteral("log level"), r);
    }
    // Comes after the options because some of them take effect only when set before
    // initialisation.
    if (const int r = mpv_initialize(handle); r < 0)
        fail(QStringLiteral("libmpv did not start"), r);
    return handle;
}

// The handle a factory's warm-up started, until the factory takes it.
struct ParkedHandle
{
    // Guards the handle and its configuration together: a warm-up may fill them on another thread
    // while the factory takes them.
    std::mutex mutex;
    mpv_handle *handle = nullptr;
    PlayerConfig config;

    ~ParkedHandle()
    {
        // A handle that was parked but not taken has no other owner.
        if (handle)
            mpv_terminate_destroy(handle);
    }

    // The parked handle when it was started with this configuration.
    mpv_handle *take(const PlayerConfig &wanted)
    {
        // On a mismatch the handle stays parked and the caller starts its own. The exchange
        // empties the slot, so one handle cannot go to two backends. The outputs need no
        // comparison, as the warm-up and the factory hold copies of the same ones.
        std::lock_guard lock(mutex);
        if (!handle || wanted.options != config.options || wanted.optionalOptions != config.optionalOptions
            || wanted.logLevel != config.logLevel)
            return nullptr;
        return std::exchange(handle, nullptr);
    }
};

} // namespace

std::unique_ptr<MpvBackend> MpvBackend::create(const PlayerConfig &config, const MpvOutputs &outputs)
{
    return std::unique_ptr<MpvBackend>(new MpvBackend(startHandle(config, outputs), outputs));
}

PlayerBackendFactory MpvBackend::factory(MpvOutputs outputs, PlayerBackendWarmUp *warmUp)
{
    // The factory holds the slot and the warm-up just watches it, so a warm-up that outlives the
    // factory keeps nothing alive.
    auto parked = std::make_shared<ParkedHandle>();
    if (warmUp) {
        *warmUp = [outputs, weak = std::weak_ptr<ParkedHandle>(parked)](const PlayerConfig &config) {
#if !defined(_WIN32)
            // The longest part, and the one that cannot fail halfway.
            if (!openMpvLibrary())
                return;
#endif
            {
                // An early look that spares a needless start. Slot and lock are let go at the end
                // of this block, so that the slow start below does not block take().
                const auto slot = weak.lock();
                if (!slot)
                    return;
                std::lock_guard lock(slot->mutex);
                if (slot->handle)
                    return;
            }
            mpv_handle *handle = nullptr;
            try {
                handle = startHandle(config, outputs);
            } catch (const PlayerError &) {
                return; // the factory's own start fails the same way and says why
            }
            // Looked at again because the state may have changed during the start. Ownership
            // passes to the slot here, or the handle is destroyed below.
            if (const auto slot = weak.lock()) {
                std::lock_guard lock(slot->mutex);
                if (!slot->handle) {
                    slot->handle = handle;
                    slot->config = config;
                    return;
                }
            }
            // The factory went meanwhile, or another warm-up was quicker.
            mpv_terminate_destroy(handle);
        };
    }
    return [outputs, parked](const PlayerConfig &config) -> std::unique_ptr<PlayerBackend> {
        // If the warm-up is still running, this finds nothing and starts a handle of its own; the
        // warm-up's handle is then parked for a later call.
        mpv_handle *handle = parked->take(config);
        if (!handle)
            handle = startHandle(config, outputs);
        return std::unique_ptr<MpvBackend>(new MpvBackend(handle, outputs));
    };
}

MpvBackend::MpvBackend(mpv_handle *handle, MpvOutputs outputs)
    : handle_(handle, mpv_terminate_destroy), relay_(std::make_shared<Relay>()), outputs_(std::move(outputs))
{
    // Only this output is drawn by the application. With any other, video_ stays null, so
    // clearVideo() does nothing and videoReady() finishes at once.
    if (outputs_.video == u"libmpv")
        video_ = new MpvVideoSource(handle_, this);
    // Set before the callback is registered, since a wakeup that finds no target is dropped.
    relay_->target = this;
    mpv_set_wakeup_callback(handle, &Relay::wakeup, relay_.get());
    // What a handle started beforehand has already queued (its log) is
    // drained as well: the callback only tells of events to come.
    Relay::wakeup(relay_.get());
}

MpvBackend::~MpvBackend()
{
    // No callback runs once this returns; then nothing may queue a pump.
    mpv_set_wakeup_callback(handle_.get(), nullptr, nullptr);
    {
        std::lock_guard lock(relay_->mutex);
        relay_->target = nullptr;
    }
    // Deleted by hand: as a child object it would go in the QObject destructor, after the members
    // of this class.
    delete video_;
    video_ = nullptr;
    // A renderer may still hold the handle; it is destroyed after the
    // renderer has freed its render context.
}

// The reply is shared between the map, where pump() finds it, and the coroutine that waits for it.
std::pair<std::uint64_t, std::shared_ptr<PlayerReply>> MpvBackend::newReply()
{
    const std::uint64_t id = nextReply_++;
    auto reply = std::make_shared<PlayerReply>();
    replies_.emplace(id, reply);
    return {id, reply};
}

QCoro::Task<> MpvBackend::setProperty(QString name, QString value)
{
    auto [id, reply] = newReply();
    const QByteArray n = name.toUtf8();
    QByteArray v = value.toUtf8();
    // For a string libmpv wants the address of a char pointer, so the pointer needs a variable of
    // its own.
    char *text = v.data();
    const int r = mpv_set_property_async(handle_.get(), id, n.constData(), MPV_FORMAT_STRING, &text);
    if (r < 0) {
        // A request refused at once gets no reply event, so its entry would stay in the map for
        // good.
        replies_.erase(id);
        throwSetFailure(name, r, errorText(r));
    }
    auto answered = co_await awaitReply(reply);
    if (answered->error < 0)
        throwSetFailure(name, answered->error, answered->errorText);
}

QCoro::Task<QVariant> MpvBackend::command(QStringList arguments)
{
    auto [id, reply] = newReply();
    std::vector<QByteArray> bytes;
    bytes.reserve(size_t(arguments.size()));
    for (const QString &a : arguments)
        bytes.push_back(a.toUtf8());
    // The pointers lead into the byte arrays, so these are completed first and must live until the
    // call has returned.
    std::vector<const char *> argv;
    for (const QByteArray &b : bytes)
        argv.push_back(b.constData());
    // libmpv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    const QString name = arguments.value(0);
    const int r = mpv_command_async(handle_.get(), id, argv.data());
    if (r < 0) {
        replies_.erase(id);
        throw PlayerError(name + QStringLiteral(": ") + errorText(r));
    }
    auto answered = co_await awaitReply(reply);
    if (answered->error < 0)
        throw PlayerError(name + QStringLiteral(": ") + answered->errorText);
    QVariant result = answered->result;
    co_return result;
}

void MpvBackend::observe(const QString &name, Format format)
{
    // Observed again, the property is first dropped: libmpv then tells the
    // new observation's first value whatever it told before.
    if (const auto old = observed_.constFind(name); old != observed_.constEnd())
        mpv_unobserve_property(handle_.get(), *old);
    // A fresh number each time, kept under the name so that the next call can drop this
    // observation. Without that, both observations would report every change.
    const std::uint64_t id = nextObservation_++;
    observed_.insert(name, id);
    mpv_observe_property(handle_.get(), id, name.toUtf8().constData(), formatOf(format));
}

QObject *MpvBackend::video() const
{
    return video_;
}

void MpvBackend::clearVideo()
{
    if (!video_)
        return;
    // The count goes up before the signal, so whoever reacts to it already sees the new round.
    video_->link()->clear();
    emit video_->cleared();
}

// Running out of time is not an error: the task then ends normally, and the caller can go on
// without an attached renderer.
QCoro::Task<> MpvBackend::videoReady()
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + outputs_.videoWait;
    while (video_ && !video_->attached()) {
        // Worked out anew from the fixed deadline at each pass, so changes do not prolong the
        // wait. With a limit of 2000 ms, a change after 500 ms leaves 1500.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            break;
        const auto changed = co_await qCoro(video_, &MpvVideoSource::attachedChanged, left);
        Q_UNUSED(changed);
    }
}

void MpvBackend::pump()
{
    // Cleared before the events are read: a wakeup during the loop then queues another pump.
    // Cleared afterwards, such a wakeup could be lost and its event left waiting.
    relay_->queued = false;
    // A handler may destroy the backend; the loop then ends without touching the handle again.
    QPointer<MpvBackend> self(this);
    while (self) {
        // A timeout of 0 returns at once, so the UI thread does not block. The event is valid
        // until the next call on this handle.
        mpv_event *event = mpv_wait_event(handle_.get(), 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        // Everything is copied out first: a handler may run code that waits
        // for the next event.
        switch (event->event_id) {
        case MPV_EVENT_SET_PROPERTY_REPLY:
        case MPV_EVENT_COMMAND_REPLY: {
            const auto it = replies_.find(event->reply_userdata);
            if (it == replies_.end())
                break;
            // Taken out of the map before it is completed, because completing may resume a
            // coroutine that sends a new request and so changes the map.
            std::shared_ptr<PlayerReply> reply = it->second;
            replies_.erase(it);
            QVariant result;
            // Replies to a property set, and failed commands, carry no result to read, so theirs
            // stays invalid.
            if (event->event_id == MPV_EVENT_COMMAND_REPLY && event->error >= 0)
                result = fromNode(static_cast<mpv_event_command *>(event->data)->result);
            const int error = event->error;
            reply->complete(error, error < 0 ? errorText(error) : QString(), std::move(result));
            break;
        }
        case MPV_EVENT_PROPERTY_CHANGE: {
            const auto *p = static_cast<mpv_event_property *>(event->data);
            const QString name = QString::fromUtf8(p->name);
            const QVariant value = fromProperty(*p);
            emit propertyChanged(name, value);
            break;
        }
        case MPV_EVENT_START_FILE: {
            const qint64 id = static_cast<mpv_event_start_file *>(event->data)->playlist_entry_id;
            // Noted in the link before the signal, so that handlers find its counters up to date.
            if (video_)
                video_->link()->noteFileStarted();
            emit fileStarted(id);
            break;
        }
        case MPV_EVENT_VIDEO_RECONFIG:
            if (video_)
                video_->link()->noteVideoSetUp();
            break;
        case MPV_EVENT_PLAYBACK_RESTART:
            if (video_)
                video_->link()->notePlaybackStarted();
            break;
        case MPV_EVENT_END_FILE: {
            const auto *end = static_cast<mpv_event_end_file *>(event->data);
            const qint64 id = end->playlist_entry_id;
            // A file that ended, was stopped or was replaced gives an empty text, which
            // MediaPlayer::onFileEnded() takes as no error.
            const QString error = end->reason == MPV_END_FILE_REASON_ERROR ? errorText(end->error) : QString();
            emit fileEnded(id, error);
            break;
        }
        case MPV_EVENT_LOG_MESSAGE: {
            const auto *m = static_cast<mpv_event_log_message *>(event->data);
            const QString prefix = QString::fromUtf8(m->prefix);
            const QString level = QString::fromUtf8(m->level);
            // libmpv ends its log lines with a newline, which would otherwise show up in the error
            // text.
            const QString text = QString::fromUtf8(m->text).trimmed();
            emit logMessage(prefix, level, text);
            break;
        }
        default: break;
        }
    }
}

} // namespace velmora
