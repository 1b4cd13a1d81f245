#include "player/videoview.h"

#include "core/base/applog.h"
#include "player/mpvbackend.h"
#include "player/videoview_p.h"

#include <QOpenGLFramebufferObject>

#include <mpv/render_gl.h>

namespace velmora {

namespace {

// The card's renderer: libmpv draws into the item's framebuffer, which the
// scene graph then draws as a texture.
class MpvRenderer : public QQuickFramebufferObject::Renderer
{
public:
    explicit MpvRenderer(std::shared_ptr<VideoView::Shared> shared) : drawer_(std::move(shared)) { }

    QOpenGLFramebufferObject *createFramebufferObject(const QSize &size) override
    {
        return new QOpenGLFramebufferObject(size);
    }

    void synchronize(QQuickFramebufferObject *) override { drawer_.synchronize(false); }

    void render() override
    {
        if (QOpenGLFramebufferObject *fbo = framebufferObject())
            drawer_.draw(fbo->handle(), fbo->width(), fbo->height(), int(fbo->format().internalTextureFormat()), false);
    }

private:
    MpvDrawer drawer_;
};

} // namespace

VideoView::VideoView(QQuickItem *parent) : QQuickFramebufferObject(parent), shared_(std::make_shared<Shared>())
{
    shared_->item = this;
    setMirrorVertically(false);
    // The framebuffer follows the item's size in device pixels, so the
    // picture maps one to one: the cheapest filter loses nothing.
    setSmooth(false);
}

VideoView::~VideoView()
{
    std::lock_guard lock(shared_->mutex);
    shared_->item = nullptr;
}

QObject *VideoView::source() const
{
    return source_;
}

void VideoView::setSource(QObject *source)
{
    if (linkSource(this, source_, *shared_, source))
        emit sourceChanged();
}

QQuickFramebufferObject::Renderer *VideoView::createRenderer() const
{
    return new MpvRenderer(shared_);
}

} // namespace velmora
