#pragma once

#include "player/playercontroller.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

namespace velmora {

// The time constants of the player view; tests shrink them.
struct PlayerViewTiming
{
    static std::chrono::milliseconds hideAfter; // bars and pointer: 3 s after the last activity
    static std::chrono::milliseconds countdownTick; // 1 s
    static int countdownFrom; // 8 ticks before the next item
    // How long a tap waits for a second one (0: the system's double-click interval).
    static std::chrono::milliseconds doubleTapWait;
};

// Full screen of the window, for the life of the process: whether it is on
// and whether the window was maximised when it began.
class Fullscreen
{
public:
    Fullscreen() = delete;
    static bool active;
    static bool wasMaximized;
    // Entering unmaximises a maximised window first and remembers it;
    // leaving maximises it again. Nothing happens when on equals active.
    static void set(QWindow *window, bool on);
};

// The state of the full-window player view, from the moment a request is
// installed until it is removed: the bars' visibility and their hide timer,
// the open menu, full screen, the next-item countdown and the keys. The view
// (QML) shows it and forwards its input here.
class PlayerViewState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velmora::PlayerController *controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(QWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY changed)
    Q_PROPERTY(bool barsShown READ barsShown NOTIFY changed)
    Q_PROPERTY(Menu menu READ menu NOTIFY changed)
    Q_PROPERTY(bool fullscreen READ fullscreen NOTIFY changed)
    Q_PROPERTY(int countdown READ countdown NOTIFY changed)
    Q_PROPERTY(bool hasCountdown READ hasCountdown NOTIFY changed)
    Q_PROPERTY(bool hasNext READ hasNext NOTIFY changed)
    Q_PROPERTY(bool showsAudioButton READ showsAudioButton NOTIFY changed)
    Q_PROPERTY(bool showsSpinner READ showsSpinner NOTIFY changed)
    // How far up from the view's bottom edge the bottom bar reaches while
    // shown, and the view's height, both in pixels: the subtitles stay above
    // the bar while it shows.
    Q_PROPERTY(double subtitleClearance READ subtitleClearance WRITE setSubtitleClearance NOTIFY geometryChanged)
    Q_PROPERTY(double viewHeight READ viewHeight WRITE setViewHeight NOTIFY geometryChanged)

public:
    enum class Menu { None, Speed, Audio, Subs };
    Q_ENUM(Menu)

    explicit PlayerViewState(QObject *parent = nullptr);
    ~PlayerViewState() override;

    PlayerController *controller() const { return controller_; }
    void setController(PlayerController *controller);
    QWindow *window() const { return window_; }
    void setWindow(QWindow *window);

    bool controlsVisible() const { return controlsVisible_; }
    // The bars show after recent activity, and while paused, loading, failed
    // or with a menu open.
    bool barsShown() const;
    Menu menu() const { return menu_; }
    bool fullscreen() const { return fullscreen_; }
    // Seconds left before the next item, or -1.
    int countdown() const { return countdown_.value_or(-1); }
    bool hasCountdown() const { return countdown_.has_value(); }
    bool hasNext() const;
    // Two or more real audio tracks.
    bool showsAudioButton() const;
    // Loading or waiting for data, and no error.
    bool showsSpinner() const;
    double subtitleClearance() const { return subtitleClearance_; }
    void setSubtitleClearance(double pixels);
    double viewHeight() const { return viewHeight_; }
    void setViewHeight(double pixels);
    // The subtitles' height as libmpv's "sub-pos": the usual one, or above
    // the bottom bar while it shows.
    int subtitlePosition() const;

    // Shows the bars and restarts the hide timer.
    Q_INVOKABLE void wake();
    // The pointer is at this place of the window: a wake when it moved (the
    // scene also reports a pointer that stays where it is, after frames).
    Q_INVOKABLE void pointerAt(double x, double y);
    // Opens the menu, or closes it when it is the one open.
    Q_INVOKABLE void toggleMenu(velmora::PlayerViewState::Menu menu);
    Q_INVOKABLE void closeMenu();
    // A key press or repeat; true when the player handled it.
    Q_INVOKABLE bool handleKey(int key, int modifiers, bool autoRepeat);
    // The video area: a tap closes the open menu or toggles pause, once it
    // is clear that no second tap follows; a double tap toggles full screen.
    Q_INVOKABLE void tap();
    Q_INVOKABLE void doubleTap();
    Q_INVOKABLE void next();
    Q_INVOKABLE void cancelCountdown();
    Q_INVOKABLE void toggleFullscreen();
    Q_INVOKABLE void close();

    // The controls and menus act on the controller through these.
    Q_INVOKABLE void togglePause();
    Q_INVOKABLE void seekBy(int seconds);
    Q_INVOKABLE void setVolume(double volume);
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void setRate(double rate);
    Q_INVOKABLE void setAudioTrack(const QString &id);
    Q_INVOKABLE void setSubtitleTrack(const QString &id);
    Q_INVOKABLE void setSubScale(double scale);
    Q_INVOKABLE void setSubColor(const QString &color);
    Q_INVOKABLE void toggleSubBox();
    Q_INVOKABLE void changeSubDelay(double seconds);
    Q_INVOKABLE void resetSubDelay();

signals:
    void controllerChanged();
    void windowChanged();
    void changed();
    void geometryChanged();

private:
    void onController();
    void startCountdown();
    void tick();
    void update();
    void placeSubtitles();
    void keepAwake(bool on);
    std::optional<PlayerTrack> findTrack(const QList<PlayerTrack> &tracks, const QString &id) const;

    QPointer<PlayerController> controller_;
    QPointer<QWindow> window_;
    bool controlsVisible_ = true;
    QTimer hideTimer_;
    Menu menu_ = Menu::None;
    bool fullscreen_ = false;
    std::optional<int> countdown_;
    QTimer countdownTimer_;
    QTimer tapTimer_;
    bool ended_ = false;
    bool awake_ = false;
    std::optional<QPointF> pointer_;
    double subtitleClearance_ = 0;
    double viewHeight_ = 0;
};

} // namespace velmora
