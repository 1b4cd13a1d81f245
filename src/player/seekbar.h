#pragma once

#include "player/playercontroller.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace velmora {

// The seek bar's state and rules: the played and buffered fractions, the
// hover time label, and click and drag seeking (a drag moves only the bar
// and seeks once, when it ends). The view forwards the pointer here.
class SeekBarState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velmora::PlayerController *controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY changed)
    // While the bar is hidden it does not follow the position (every change
    // would redraw the window); it catches up when shown.
    Q_PROPERTY(bool live READ live WRITE setLive NOTIFY changed)
    Q_PROPERTY(bool hovering READ hovering NOTIFY changed)
    Q_PROPERTY(bool dragging READ dragging NOTIFY changed)
    Q_PROPERTY(double playedRatio READ playedRatio NOTIFY changed)
    Q_PROPERTY(double bufferRatio READ bufferRatio NOTIFY changed)
    Q_PROPERTY(double barHeight READ barHeight NOTIFY changed)
    Q_PROPERTY(bool knobShown READ knobShown NOTIFY changed)
    Q_PROPERTY(bool labelShown READ labelShown NOTIFY changed)
    Q_PROPERTY(double labelX READ labelX NOTIFY changed)
    Q_PROPERTY(QString labelText READ labelText NOTIFY changed)

public:
    static constexpr double labelWidth = 60;

    explicit SeekBarState(QObject *parent = nullptr);

    PlayerController *controller() const { return controller_; }
    void setController(PlayerController *controller);
    double width() const { return width_; }
    void setWidth(double width);
    bool live() const { return live_; }
    void setLive(bool live);

    bool hovering() const { return hovering_; }
    bool dragging() const { return dragRatio_.has_value(); }
    // Position (or, while dragging, the dragged point) and buffer as fractions 0..1.
    double positionRatio() const;
    double playedRatio() const;
    double bufferRatio() const;
    double barHeight() const { return hovering_ || dragging() ? 6 : 4; }
    bool knobShown() const { return hovering_ || dragging(); }
    bool labelShown() const;
    // The label's left edge: under the pointer, kept inside the bar.
    double labelX() const;
    QString labelText() const;

    // x / width, clamped to 0..1 (0 for a bar without width).
    static double ratioAt(double x, double width);

    Q_INVOKABLE void enter();
    Q_INVOKABLE void hover(double x);
    Q_INVOKABLE void leave();
    // The pointer: pressed, moved while pressed, released, or taken away.
    // A press that moves far enough sideways becomes a drag; otherwise the
    // release is a tap.
    Q_INVOKABLE void press(double x);
    Q_INVOKABLE void move(double x);
    Q_INVOKABLE void release(double x);
    Q_INVOKABLE void cancel();

    // The gestures themselves.
    void tapAt(double x);
    void dragStart(double x);
    void dragUpdate(double x);
    void dragEnd();

signals:
    void controllerChanged();
    void changed();
    // Pointer activity that wakes the player's bars.
    void activity();

private:
    double durationUs() const;
    void seekToRatio(double ratio);
    void onPlayback();

    QPointer<PlayerController> controller_;
    double width_ = 0;
    bool live_ = true;
    std::optional<double> dragRatio_;
    std::optional<double> hoverX_;
    bool hovering_ = false;
    std::optional<double> pressX_;
};

} // namespace velmora
