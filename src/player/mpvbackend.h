#pragma once

#include "player/playerbackend.h"

#include <QHash>
#include <QObject>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

struct mpv_handle;

namespace velmora {

// How the libmpv player shows its picture and plays its sound.
struct MpvOutputs
{
    // "libmpv": the picture is drawn by a VideoView through libmpv's render
    // API; "null": no picture (tests, headless use).
    QString video = QStringLiteral("libmpv");
    // Empty: libmpv's own choice; "null" in tests.
    QString audio;
    // How long a file waits for a video view before it opens anyway.
    std::chrono::milliseconds videoWait{5000};
};

// What a VideoView's renderer shares with the player: the handle, and the
// source to tell about the render context. Guarded by its mutex, since the
// renderer lives on the scene graph's render thread.
struct MpvVideoLink
{
    std::mutex mutex;
    std::shared_ptr<mpv_handle> handle;
    class MpvVideoSource *source = nullptr; // cleared when the source goes
    bool claimed = false; // one render context at a time
    // Clears asked for (clearVideo), the newest of them after which a file
    // started, the newest after which that file's video was set up, and the
    // newest after which it began to play: the picture stays black from a
    // clear until a new frame comes after the next file's video is set up,
    // or until that file plays.
    quint64 clears = 0;
    quint64 startedAfterClear = 0;
    quint64 videoAfterClear = 0;
    quint64 playingAfterClear = 0;

    // Takes the handle for one render context; false when another holds it.
    bool claim();
    // The claimed render context exists: a file may open now.
    void noteAttached();
    void release();
    void noteFrame();
    void clear();
    void noteFileStarted();
    void noteVideoSetUp();
    void notePlaybackStarted();
};

// The picture side of the libmpv player (the controller's `video`), drawn by
// a VideoView. Lives on the UI thread.
class MpvVideoSource : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool attached READ attached NOTIFY attachedChanged)
    Q_PROPERTY(int framesRendered READ framesRendered NOTIFY frameRendered)

public:
    MpvVideoSource(std::shared_ptr<mpv_handle> handle, QObject *parent);
    ~MpvVideoSource() override;

    std::shared_ptr<MpvVideoLink> link() const { return link_; }
    // A render context exists for the handle.
    bool attached() const { return attached_; }
    // Frames with new video drawn so far.
    int framesRendered() const { return frames_; }

    Q_INVOKABLE void setAttached(bool attached);
    Q_INVOKABLE void addFrame();

signals:
    void attachedChanged();
    void frameRendered();
    // The picture is to turn black now (the video view repaints).
    void cleared();

private:
    std::shared_ptr<MpvVideoLink> link_;
    bool attached_ = false;
    int frames_ = 0;
};

// The libmpv back-end: one mpv handle driven through the asynchronous client
// API. libmpv's wakeup callback (on its own threads) only queues a call of
// pump(), which drains the events on the UI thread without waiting.
class MpvBackend : public PlayerBackend
{
    Q_OBJECT

public:
    // Creates and starts a player with the options of the configuration and
    // the outputs; fails with PlayerError.
    static std::unique_ptr<MpvBackend> create(const PlayerConfig &config, const MpvOutputs &outputs);
    // Players made as create() does. With `warmUp`, it is given the work
    // that loads libmpv and starts a player for the factory's next call
    // beforehand, off the UI thread: loading libmpv and its libraries takes
    // a few hundred milliseconds, starting it a few dozen, the wrapping no
    // time. A started player the factory's call does not take (another
    // configuration) is ended when the factory goes.
    static PlayerBackendFactory factory(MpvOutputs outputs, PlayerBackendWarmUp *warmUp = nullptr);
    ~MpvBackend() override;

    QCoro::Task<> setProperty(QString name, QString value) override;
    QCoro::Task<QVariant> command(QStringList arguments) override;
    void observe(const QString &name, Format format) override;
    QObject *video() const override;
    QCoro::Task<> videoReady() override;
    void clearVideo() override;

    // Drains libmpv's pending events.
    Q_INVOKABLE void pump();

private:
    struct Relay;
    MpvBackend(mpv_handle *handle, MpvOutputs outputs);
    std::pair<std::uint64_t, std::shared_ptr<PlayerReply>> newReply();

    std::shared_ptr<mpv_handle> handle_;
    std::shared_ptr<Relay> relay_;
    MpvOutputs outputs_;
    MpvVideoSource *video_ = nullptr;
    std::unordered_map<std::uint64_t, std::shared_ptr<PlayerReply>> replies_;
    std::uint64_t nextReply_ = 1;
    // The observations made with libmpv, by property name.
    QHash<QString, std::uint64_t> observed_;
    std::uint64_t nextObservation_ = 1;
};

} // namespace velmora
