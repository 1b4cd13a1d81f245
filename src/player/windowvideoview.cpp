#include "player/windowvideoview.h"

#include "core/base/applog.h"
#include "player/mpvbackend.h"
#include "player/videoview_p.h"

#include <QOpenGLContext>
#include <QQuickWindow>
#include <QSGRenderNode>
#include <QSGRendererInterface>

#include <mpv/render_gl.h>

namespace velmora {

namespace {

// The full window's video: libmpv draws straight into the framebuffer the
// scene graph renders the window into, in the item's place among the
// others, with no framebuffer of its own to copy from.
class MpvWindowNode : public QSGRenderNode
{
public:
    explicit MpvWindowNode(std::shared_ptr<VideoView::Shared> shared) : drawer_(std::move(shared)) { }

    // While the UI thread waits: the source, the item's size and the size
    // of the window's framebuffer in pixels.
    void synchronize(QSizeF size, QSize pixels)
    {
        drawer_.synchronize(true);
        size_ = size;
        pixels_ = pixels;
    }

    StateFlags changedStates() const override
    {
        return DepthState | StencilState | ScissorState | ColorState | BlendState | CullState | ViewportState
            | RenderTargetState;
    }

    // Not depth aware: the scene is then drawn back to front, so nothing
    // drawn before the video is covered by it except what lies beneath.
    RenderingFlags flags() const override { return BoundedRectRendering | OpaqueRendering; }

    QRectF rect() const override { return QRectF(QPointF(0, 0), size_); }

    void render(const RenderState *) override
    {
        if (pixels_.isEmpty())
            return;
        GLint fbo = 0;
        QOpenGLContext::currentContext()->functions()->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
        drawer_.draw(GLuint(fbo), pixels_.width(), pixels_.height(), 0, true);
    }

private:
    MpvDrawer drawer_;
    QSizeF size_;
    QSize pixels_;
};

} // namespace

WindowVideoView::WindowVideoView(QQuickItem *parent)
    : QQuickItem(parent), shared_(std::make_shared<VideoView::Shared>())
{
    shared_->item = this;
    setFlag(ItemHasContents, true);
}

WindowVideoView::~WindowVideoView()
{
    std::lock_guard lock(shared_->mutex);
    shared_->item = nullptr;
}

QObject *WindowVideoView::source() const
{
    return source_;
}

void WindowVideoView::setSource(QObject *source)
{
    if (linkSource(this, source_, *shared_, source))
        emit sourceChanged();
}

QSGNode *WindowVideoView::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    QQuickWindow *w = window();
    // Only the OpenGL scene graph can take libmpv's drawing.
    if (!w || w->rendererInterface()->graphicsApi() != QSGRendererInterface::OpenGL || width() <= 0 || height() <= 0) {
        delete old;
        return nullptr;
    }
    auto *node = static_cast<MpvWindowNode *>(old);
    if (!node)
        node = new MpvWindowNode(shared_);
    const qreal ratio = w->effectiveDevicePixelRatio();
    node->synchronize(size(), (QSizeF(w->size()) * ratio).toSize());
    // A frame or a clear of libmpv's: the window draws again.
    node->markDirty(QSGNode::DirtyMaterial);
    return node;
}

} // namespace velmora
