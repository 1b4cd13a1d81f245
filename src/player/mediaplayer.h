#pragma once

#include "player/playerbackend.h"
#include "player/playertypes.h"

#include <QObject>
#include <QSet>

#include <memory>
#include <optional>

namespace velmora {

// The player over a back-end: the operations the controller uses and the
// state as streams (signals), each telling only changes. Values that belong
// to a file (position, duration, completed, buffer, buffering, tracks) are
// forgotten at every open, so the next file reports them afresh even when
// they equal the last file's; and until libmpv has started the newest file,
// what it reports about files belongs to an earlier one and is dropped.
class MediaPlayer : public QObject
{
    Q_OBJECT

public:
    explicit MediaPlayer(std::unique_ptr<PlayerBackend> backend, QObject *parent = nullptr);
    ~MediaPlayer() override;

    PlayerBackend *native() const { return backend_.get(); }
    QObject *video() const { return backend_->video(); }
    QCoro::Task<> videoReady();

    // Replaces whatever was loaded with the file and plays it; fails with PlayerError.
    // The file playing stops counting: its values (duration, position,
    // completion, errors) are dropped from now until the next open() has
    // started its file. For a caller that prepares the next file first.
    void prepareOpen();
    QCoro::Task<> open(QString url);
    // Stops and unloads the file.
    QCoro::Task<> stop();
    QCoro::Task<> setVolume(double volume);
    // Fails with ArgumentError for a rate of 0 or less.
    QCoro::Task<> setRate(double rate);
    QCoro::Task<> setAudioTrack(PlayerTrack track);
    QCoro::Task<> setSubtitleTrack(PlayerTrack track);
    // Toggles pause; at the end of the file it starts the file again.
    QCoro::Task<> playOrPause();
    QCoro::Task<> seek(qint64 microseconds);

    // A property set or command whose failure goes to the error stream
    // instead of the caller; true when it succeeded. A property the player
    // does not have is logged once ("player: no property …") instead, and
    // not tried again.
    QCoro::Task<bool> trySet(QString name, QString value);
    QCoro::Task<bool> tryCommand(QStringList arguments);

    // Reports the property's text form through textObserved, now (when
    // known) and at every change.
    void observeText(const QString &name);

    bool completed() const { return completed_.value_or(false); }

    // Whole microseconds of a number of seconds.
    static qint64 microseconds(double seconds);

signals:
    void playingChanged(bool playing);
    void bufferingChanged(bool buffering);
    void completedChanged(bool completed);
    void positionChanged(qint64 microseconds);
    void bufferChanged(qint64 microseconds);
    void durationChanged(qint64 microseconds);
    void volumeChanged(double volume);
    void rateChanged(double rate);
    void tracksChanged(const velmora::PlayerTracks &tracks);
    void trackChanged();
    void errorOccurred(const QString &text);
    void textObserved(const QString &name, const QString &text);

private:
    void onProperty(const QString &name, const QVariant &value);
    void onFileStarted(qint64 entryId);
    // The newest open's file has started: its values count from now.
    void takeStartedFile(qint64 entryId);
    void observeFileProperties();
    void onFileEnded(qint64 entryId, const QString &error);
    void onLog(const QString &prefix, const QString &level, const QString &text);
    void updateBuffering();
    void forgetFileValues();
    bool fileValuesBelongToOlderFile() const;

    std::unique_ptr<PlayerBackend> backend_;

    // The newest open: its generation, the entry it got and whether it started.
    quint64 openGeneration_ = 0;
    bool opening_ = false;
    std::optional<qint64> expectedEntry_;
    std::optional<qint64> startedEntry_;
    std::optional<qint64> currentEntry_;

    QSet<QString> textObserved_;
    // Properties this player does not have: set no more after the first try.
    QSet<QString> missing_;
    QHash<QString, QString> texts_;

    // Last values told, per stream.
    std::optional<bool> playing_;
    std::optional<bool> buffering_;
    std::optional<bool> completed_;
    std::optional<qint64> position_;
    std::optional<qint64> buffer_;
    std::optional<qint64> duration_;
    std::optional<double> volume_;
    std::optional<double> rate_;
    std::optional<PlayerTracks> tracks_;
    std::optional<QString> track_;
    bool paused_ = false;
    bool coreIdle_ = true;
    bool pausedForCache_ = false;
};

} // namespace velmora
