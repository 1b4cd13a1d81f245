#pragma once

#include <QPointer>
#include <QQuickFramebufferObject>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <mutex>

namespace velmora {

class MpvVideoSource;

// The video of the libmpv player inside Qt Quick, in a part of the window (a
// card): libmpv's OpenGL render API draws into the item's framebuffer on the
// scene graph's render thread, which is then drawn as a texture. The
// picture is fitted inside the item with black around it (libmpv's own
// letterboxing). Needs the OpenGL scene graph; under the software one it
// draws nothing.
class VideoView : public QQuickFramebufferObject
{
    Q_OBJECT
    QML_ELEMENT
    // The controller's `video` (an MpvVideoSource), or null.
    Q_PROPERTY(QObject *source READ source WRITE setSource NOTIFY sourceChanged)

public:
    explicit VideoView(QQuickItem *parent = nullptr);
    ~VideoView() override;

    QObject *source() const;
    void setSource(QObject *source);

    Renderer *createRenderer() const override;

    // What the renderer reads while the UI thread waits (synchronize).
    struct Shared;
    std::shared_ptr<Shared> shared() const { return shared_; }

signals:
    void sourceChanged();

private:
    QPointer<MpvVideoSource> source_;
    std::shared_ptr<Shared> shared_;
};

} // namespace velmora
