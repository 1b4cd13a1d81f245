#pragma once

#include "player/videoview.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <mutex>

namespace velmora {

class MpvVideoSource;

// The video of the full-window player: libmpv draws straight into the
// window's framebuffer in the item's place among the others, without a
// framebuffer of its own drawn again as a texture (a pass over every pixel
// of every frame less). It must cover its whole window, with nothing opaque
// beneath it that should show (libmpv paints the whole window, black around
// the picture). Needs the OpenGL scene graph; under the software one it
// draws nothing.
class WindowVideoView : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    // The controller's `video` (an MpvVideoSource), or null.
    Q_PROPERTY(QObject *source READ source WRITE setSource NOTIFY sourceChanged)

public:
    explicit WindowVideoView(QQuickItem *parent = nullptr);
    ~WindowVideoView() override;

    QObject *source() const;
    void setSource(QObject *source);

signals:
    void sourceChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    QPointer<MpvVideoSource> source_;
    std::shared_ptr<VideoView::Shared> shared_;
};

} // namespace velmora
