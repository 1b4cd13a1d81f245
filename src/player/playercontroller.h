#pragma once

#include "core/links/mediaactions.h"
#include "player/playerbackend.h"
#include "player/playertypes.h"
#include "player/tracklistmodel.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace velmora {

class MediaPlayer;

// The time constants of the player; tests shrink them.
struct PlayerTiming
{
    // How often the position and the continue-watching entry are saved.
    static std::chrono::milliseconds saveInterval; // 5 s
};

// The one playback controller of the process. It holds the current play
// request, drives one player (made on the first load, kept for the life of
// the process), resumes items, saves their positions and the
// continue-watching entry, and publishes the state the player view binds
// to. Position and buffer notify on their own signals; everything else on
// changed().
class PlayerController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString itemLabel READ itemLabel NOTIFY changed)
    Q_PROPERTY(int index READ index NOTIFY changed)
    Q_PROPERTY(int itemCount READ itemCount NOTIFY changed)
    Q_PROPERTY(bool paused READ paused NOTIFY changed)
    Q_PROPERTY(bool buffering READ buffering NOTIFY changed)
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(bool completed READ completed NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(double duration READ durationUs NOTIFY changed)
    Q_PROPERTY(double position READ positionUs NOTIFY positionChanged)
    Q_PROPERTY(double buffer READ bufferUs NOTIFY bufferChanged)
    Q_PROPERTY(double volume READ volume NOTIFY changed)
    Q_PROPERTY(bool muted READ muted NOTIFY changed)
    Q_PROPERTY(double rate READ rate NOTIFY changed)
    Q_PROPERTY(QString audioId READ audioId NOTIFY changed)
    Q_PROPERTY(QString subtitleId READ subtitleId NOTIFY changed)
    Q_PROPERTY(velmora::SubtitleStyle subStyle READ subStyle NOTIFY changed)
    Q_PROPERTY(double subDelay READ subDelay NOTIFY changed)
    Q_PROPERTY(QObject *video READ video NOTIFY changed)
    Q_PROPERTY(velmora::TrackListModel *audioTracks READ audioTracks CONSTANT)
    Q_PROPERTY(velmora::TrackListModel *subtitleTracks READ subtitleTracks CONSTANT)

public:
    // The texts the view shows for a failed item.
    static const QString openFailedText; // "پلیر اجرا نشد"
    static const QString playFailedText; // "پخش این فایل ممکن نشد. …" (check the connection)
    // The subtitles' distance from the bottom edge (libmpv's
    // "sub-margin-y", in its pixels of a 720 px high picture).
    static constexpr int subtitleMargin = 48;
    // Their usual height (libmpv's "sub-pos": 100 is their own place, less
    // raises them by that share of the way to the top).
    static constexpr int usualSubtitlePosition = 100;

    static const QString localFailedText; // the same for a file on this computer (damaged or unknown format)

    // A controller whose player comes from the factory (the process-wide
    // one: defaultBackendFactory()).
    explicit PlayerController(PlayerBackendFactory factory, QObject *parent = nullptr);
    ~PlayerController() override;

    // The process-wide controller, made on first use with the default factory.
    static PlayerController *instance();
    static PlayerController *create(QQmlEngine *, QJSEngine *);
    // How the process-wide controller makes its player (start-up sets the
    // libmpv one; without one, loads fail as a player that cannot start),
    // and what it does beforehand off the UI thread (see setWarmUp).
    static void setDefaultBackendFactory(PlayerBackendFactory factory, PlayerBackendWarmUp warmUp = {});
    // The factory's warm-up, run on the thread pool before the factory
    // whenever the player is made, the UI thread waiting for neither.
    void setWarmUp(PlayerBackendWarmUp warmUp) { warmUp_ = std::move(warmUp); }

    // The options the player is made with, in order, and those set once it
    // runs, in order.
    static PlayerConfig playerConfig();
    static const QList<QPair<QString, QString>> &playerProperties();
    // Set after those, in order; a libmpv without one leaves it unset (and
    // the log tells so).
    static const QList<QPair<QString, QString>> &optionalPlayerProperties();

    // A stream the player may open: an http or https address with a host, or
    // an absolute path of an existing local file.
    static bool isPlayableAddress(const QString &address);

    // Makes the player now, without a request, unless it is made or being
    // made: loading its library and starting it (the warm-up, off the UI
    // thread), then setting it up. A play asked for meanwhile waits for it
    // and takes it. A failure is logged; the next play tries again.
    QCoro::Task<> prepare();

    // The operations.
    QCoro::Task<> play(PlayRequest request);
    QCoro::Task<> goTo(int index);
    QCoro::Task<> close();
    QCoro::Task<> togglePause();
    QCoro::Task<> seekBy(int seconds);
    QCoro::Task<> seekTo(std::chrono::microseconds target);
    QCoro::Task<> setVolume(double volume);
    QCoro::Task<> setMuted(bool muted);
    QCoro::Task<> setRate(double rate);
    QCoro::Task<> setAudioTrack(PlayerTrack track);
    QCoro::Task<> setSubtitleTrack(PlayerTrack track);
    QCoro::Task<> setSubStyle(SubtitleStyle style);
    QCoro::Task<> changeSubDelay(double seconds);
    QCoro::Task<> resetSubDelay();
    // Raises the subtitles (libmpv's "sub-pos", which libmpv applies to the
    // lines shown, unlike "sub-margin-y", which a track takes only as it
    // opens); kept for the next items and the player made later.
    QCoro::Task<> setSubtitlePosition(int position);

    // The state.
    const std::optional<PlayRequest> &request() const { return request_; }
    const PlayItem *currentItem() const;
    bool active() const { return request_.has_value(); }
    QString title() const;
    QString itemLabel() const;
    int index() const;
    int itemCount() const;
    bool paused() const { return paused_; }
    bool buffering() const { return buffering_; }
    bool ready() const { return ready_; }
    bool completed() const { return completed_; }
    const std::optional<QString> &error() const { return error_; }
    QString errorText() const { return error_.value_or(QString()); }
    bool hasError() const { return error_.has_value(); }
    std::chrono::microseconds duration() const { return duration_; }
    std::chrono::microseconds position() const { return position_; }
    std::chrono::microseconds buffer() const { return buffer_; }
    double durationUs() const { return double(duration_.count()); }
    double positionUs() const { return double(position_.count()); }
    double bufferUs() const { return double(buffer_.count()); }
    double volume() const { return volume_; }
    bool muted() const { return muted_; }
    double rate() const { return rate_; }
    const PlayerTracks &tracks() const { return tracks_; }
    QString audioId() const { return audioId_; }
    QString subtitleId() const { return subtitleId_; }
    SubtitleStyle subStyle() const { return subStyle_; }
    double subDelay() const { return subDelay_; }
    int subtitlePositionNow() const { return subPosition_; }
    QObject *video() const { return video_; }
    TrackListModel *audioTracks() const { return audioTracks_; }
    TrackListModel *subtitleTracks() const { return subtitleTracks_; }
    // The player, once the first load has made it.
    MediaPlayer *player() const { return player_.get(); }
    bool saving() const { return saveTimer_ != nullptr; }

signals:
    void changed();
    void positionChanged();
    void bufferChanged();
    // The first load has made the player and set it up (or failed to).
    void playerSetUp();

private:
    QCoro::Task<> load();
    QCoro::Task<> ensurePlayer();
    void subscribe();
    void onLoaded();
    void maybeResume();
    void rememberCurrent();
    QCoro::Task<> applySubStyle();
    void onPlayerError(const QString &text);
    void resetItemState();
    void restartSaveTimer();
    void cancelSaveTimer();

    PlayerBackendFactory factory_;
    PlayerBackendWarmUp warmUp_;
    std::unique_ptr<MediaPlayer> player_;
    QPointer<QObject> video_;
    std::optional<PlayRequest> request_;
    bool paused_ = false;
    bool buffering_ = true;
    bool ready_ = false;
    bool completed_ = false;
    std::optional<QString> error_;
    std::chrono::microseconds duration_{0};
    std::chrono::microseconds position_{0};
    std::chrono::microseconds buffer_{0};
    double volume_ = 100;
    bool muted_ = false;
    double rate_ = 1.0;
    PlayerTracks tracks_;
    QString audioId_;
    QString subtitleId_ = QStringLiteral("no");
    SubtitleStyle subStyle_;
    double subDelay_ = 0;
    int subPosition_ = usualSubtitlePosition;
    QTimer *saveTimer_ = nullptr;
    bool resumed_ = false;
    int loadToken_ = 0;
    bool creatingPlayer_ = false;
    TrackListModel *audioTracks_;
    TrackListModel *subtitleTracks_;
};

} // namespace velmora
