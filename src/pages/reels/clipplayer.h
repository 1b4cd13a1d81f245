#pragma once

#include "player/playerbackend.h"

#include <QObject>
#include <QString>

#include <memory>

namespace velmora {

// The reels page's one clip player: a libmpv player of its own beside the
// main player, which loops the clip it opened. Its operations go to libmpv in
// the order they are called. A failure of libmpv is logged ("reels player:
// …") and never raised, so no caller has to catch it.
class ClipPlayer : public QObject
{
    Q_OBJECT

public:
    // What the clip player is made with: the title "Velmora", libmpv's log
    // at level "error", a 32 MiB demuxer buffer and the picture cropped to
    // fill the video item (panscan 1).
    static PlayerConfig config();
    // How clip players get their back-end: libmpv with its video drawn by a
    // VideoView, unless a test puts a fake in.
    static PlayerBackendFactory &backendFactory();

    // Makes the back-end at once; null when libmpv cannot be started (the
    // failure is logged).
    static std::unique_ptr<ClipPlayer> create();
    explicit ClipPlayer(std::unique_ptr<PlayerBackend> backend, QObject *parent = nullptr);
    ~ClipPlayer() override;

    // The picture the page's VideoView draws (null without one).
    QObject *video() const { return backend_->video(); }
    PlayerBackend *backend() const { return backend_.get(); }

    // loop-file "yes", loop-playlist "no": an opened clip starts again at
    // its end.
    QCoro::Task<> loopCurrentFile();
    // 0 to 100.
    QCoro::Task<> setVolume(int volume);
    QCoro::Task<> setProxy(QString proxy);
    // Replaces what plays with the clip, playing at once only when `play`.
    // Only http and https addresses are opened; another is logged and
    // ignored.
    QCoro::Task<> open(QString url, bool play);
    QCoro::Task<> play();
    QCoro::Task<> pause();
    QCoro::Task<> playOrPause();
    QCoro::Task<> stop();

    // A clip is loaded and not paused: what was asked last, corrected by
    // what libmpv reports.
    bool playing() const { return loaded_ && !paused_; }

    // Whether the clip player opens the address.
    static bool isClipAddress(const QString &url);

private:
    QCoro::Task<> set(QString name, QString value);
    QCoro::Task<> run(QStringList command);

    std::unique_ptr<PlayerBackend> backend_;
    bool loaded_ = false;
    bool paused_ = false;
};

} // namespace velmora
