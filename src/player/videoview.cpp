#include "player/videoview.h"

#include "core/base/applog.h"
#include "player/mpvbackend.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>

#include <mpv/render_gl.h>

namespace velmora {

// The item's side shared with its renderer: which source to draw, and the
// item to ask for a repaint (cleared when the item goes).
struct VideoView::Shared
{
    std::mutex mutex;
    VideoView *item = nullptr;
    std::shared_ptr<MpvVideoLink> link;

    static void onUpdate(void *context)
    {
        auto *shared = static_cast<Shared *>(context);
        std::lock_guard lock(shared->mutex);
        if (shared->item)
            QMetaObject::invokeMethod(shared->item, "update", Qt::QueuedConnection);
    }
};

namespace {

void *procAddress(void *, const char *name)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(name)) : nullptr;
}

class MpvRenderer : public QQuickFramebufferObject::Renderer
{
public:
    explicit MpvRenderer(std::shared_ptr<VideoView::Shared> shared) : shared_(std::move(shared)) { }

    ~MpvRenderer() override { detach(); }

    QOpenGLFramebufferObject *createFramebufferObject(const QSize &size) override
    {
        return new QOpenGLFramebufferObject(size);
    }

    void synchronize(QQuickFramebufferObject *) override
    {
        std::lock_guard lock(shared_->mutex);
        wanted_ = shared_->link;
    }

    void render() override
    {
        if (wanted_ != link_) {
            detach();
            attach(wanted_);
        }
        QOpenGLFramebufferObject *fbo = framebufferObject();
        if (!fbo)
            return;
        if (!context_) {
            // Black until libmpv draws.
            QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
            gl->glClearColor(0, 0, 0, 1);
            gl->glClear(GL_COLOR_BUFFER_BIT);
            return;
        }
        quint64 clears = 0;
        quint64 started = 0;
        {
            std::lock_guard lock(link_->mutex);
            clears = link_->clears;
            started = link_->videoAfterClear;
        }
        if (clears != seenClears_) {
            seenClears_ = clears;
            blank_ = true;
        }
        const bool newFrame = mpv_render_context_update(context_) & MPV_RENDER_UPDATE_FRAME;
        // Black from a clear until the first new frame (not a redraw of the
        // last one) after the next file's video was set up.
        if (blank_ && newFrame && started == clears) {
            mpv_render_frame_info info{};
            mpv_render_param query{MPV_RENDER_PARAM_NEXT_FRAME_INFO, &info};
            if (mpv_render_context_get_info(context_, query) >= 0 && (info.flags & MPV_RENDER_FRAME_INFO_PRESENT)
                && !(info.flags & (MPV_RENDER_FRAME_INFO_REDRAW | MPV_RENDER_FRAME_INFO_REPEAT)))
                blank_ = false;
        }
        mpv_opengl_fbo target{int(fbo->handle()), fbo->width(), fbo->height(),
                              int(fbo->format().internalTextureFormat())};
        int flipY = 0;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_OPENGL_FBO, &target},
            {MPV_RENDER_PARAM_FLIP_Y, &flipY},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        // libmpv draws even while the picture is black: it waits for its
        // frames to be taken.
        mpv_render_context_render(context_, params);
        if (blank_) {
            QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
            fbo->bind();
            gl->glDisable(GL_SCISSOR_TEST);
            gl->glClearColor(0, 0, 0, 1);
            gl->glClear(GL_COLOR_BUFFER_BIT);
        }
        QQuickOpenGLUtils::resetOpenGLState();
        if (newFrame)
            link_->noteFrame();
    }

private:
    void attach(const std::shared_ptr<MpvVideoLink> &link)
    {
        if (!link || !link->claim())
            return;
        mpv_opengl_init_params gl{&procAddress, nullptr};
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL)},
            {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        if (const int r = mpv_render_context_create(&context_, link->handle.get(), params); r < 0) {
            AppLog::write(QStringLiteral("player error: no render context: ") + QString::fromUtf8(mpv_error_string(r)));
            context_ = nullptr;
            link->release();
            return;
        }
        link_ = link;
        {
            // Clears asked for before this context count as done.
            std::lock_guard lock(link->mutex);
            seenClears_ = link->clears;
        }
        blank_ = false;
        mpv_render_context_set_update_callback(context_, &VideoView::Shared::onUpdate, shared_.get());
    }

    void detach()
    {
        if (context_) {
            // Before the handle: the context is freed on this thread, with
            // its OpenGL context current.
            mpv_render_context_free(context_);
            context_ = nullptr;
        }
        if (link_) {
            link_->release();
            link_.reset();
        }
    }

    std::shared_ptr<VideoView::Shared> shared_;
    std::shared_ptr<MpvVideoLink> wanted_;
    std::shared_ptr<MpvVideoLink> link_;
    mpv_render_context *context_ = nullptr;
    quint64 seenClears_ = 0;
    bool blank_ = false;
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
    auto *video = qobject_cast<MpvVideoSource *>(source);
    if (video == source_)
        return;
    if (source_)
        disconnect(source_, &MpvVideoSource::cleared, this, nullptr);
    source_ = video;
    if (video)
        connect(video, &MpvVideoSource::cleared, this, &QQuickItem::update);
    {
        std::lock_guard lock(shared_->mutex);
        shared_->link = video ? video->link() : nullptr;
    }
    emit sourceChanged();
    update();
}

QQuickFramebufferObject::Renderer *VideoView::createRenderer() const
{
    return new MpvRenderer(shared_);
}

} // namespace velmora
