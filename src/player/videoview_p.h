#pragma once

// What the two video items share: the render state each shares with its
// renderer, the source link and the libmpv drawer. Not for use outside this
// folder.

#include "core/base/applog.h"
#include "player/mpvbackend.h"
#include "player/videoview.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>
#include <QSGRenderNode>
#include <QSGRendererInterface>

#include <mpv/render_gl.h>

namespace velmora {

// The item's side shared with its renderer: which source to draw, and the
// item to ask for a repaint (cleared when the item goes).
struct VideoView::Shared
{
    std::mutex mutex;
    QQuickItem *item = nullptr;
    std::shared_ptr<MpvVideoLink> link;

    static void onUpdate(void *context)
    {
        auto *shared = static_cast<Shared *>(context);
        std::lock_guard lock(shared->mutex);
        if (shared->item)
            QMetaObject::invokeMethod(shared->item, "update", Qt::QueuedConnection);
    }
};

// Points an item and the render state it shares with its renderer at a
// video source, and asks for a repaint; false when it shows that source
// already.
inline bool linkSource(QQuickItem *item, QPointer<MpvVideoSource> &current, VideoView::Shared &shared, QObject *source)
{
    auto *video = qobject_cast<MpvVideoSource *>(source);
    if (video == current)
        return false;
    if (current)
        QObject::disconnect(current, &MpvVideoSource::cleared, item, nullptr);
    current = video;
    if (video)
        QObject::connect(video, &MpvVideoSource::cleared, item, &QQuickItem::update);
    {
        std::lock_guard lock(shared.mutex);
        shared.link = video ? video->link() : nullptr;
    }
    item->update();
    return true;
}

inline void *procAddress(void *, const char *name)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(name)) : nullptr;
}

// One libmpv render context and what it draws, on the scene graph's render
// thread with the OpenGL context current: the source the item names, and
// black from a clear until the next file's first new frame.
class MpvDrawer
{
public:
    explicit MpvDrawer(std::shared_ptr<VideoView::Shared> shared) : shared_(std::move(shared)) { }
    MpvDrawer(const MpvDrawer &) = delete;
    MpvDrawer &operator=(const MpvDrawer &) = delete;
    ~MpvDrawer() { detach(); }

    // While the UI thread waits. With `attachNow` a new source's render
    // context is made at once (the scene graph's OpenGL context is current
    // while it synchronises), not at the next frame drawn: a hidden video view
    // has none, and a player made ready before it shows can then open a
    // file the moment it is asked to. Making one takes a few milliseconds.
    void synchronize(bool attachNow)
    {
        {
            std::lock_guard lock(shared_->mutex);
            wanted_ = shared_->link;
        }
        if (attachNow && wanted_ != link_ && QOpenGLContext::currentContext()) {
            detach();
            attach(wanted_);
        }
    }

    // Draws the picture over the whole of the framebuffer `fbo` (w x h
    // pixels); `flipY` for a window's framebuffer, whose rows go upwards.
    void draw(GLuint fbo, int w, int h, int internalFormat, bool flipY)
    {
        if (wanted_ != link_) {
            detach();
            attach(wanted_);
        }
        if (!context_) {
            // Black until libmpv draws.
            clear(fbo);
            return;
        }
        quint64 clears = 0;
        quint64 started = 0;
        quint64 playing = 0;
        {
            std::lock_guard lock(link_->mutex);
            clears = link_->clears;
            started = link_->videoAfterClear;
            playing = link_->playingAfterClear;
        }
        if (clears != seenClears_) {
            seenClears_ = clears;
            blank_ = true;
        }
        const bool newFrame = mpv_render_context_update(context_) & MPV_RENDER_UPDATE_FRAME;
        // Black from a clear until the first new frame (not a redraw of the
        // last one) after the next file's video was set up, or until that
        // file plays. The news of the file comes through the UI thread, and
        // its frames may all have been drawn (or dropped by libmpv, tired of
        // waiting) before: a clip of a frame or two has none left to come.
        // libmpv tells that a file plays only once its first frame went to
        // the render context, so the frame it keeps then is that file's.
        if (blank_ && playing == clears)
            blank_ = false;
        if (blank_ && newFrame && started == clears) {
            mpv_render_frame_info info{};
            mpv_render_param query{MPV_RENDER_PARAM_NEXT_FRAME_INFO, &info};
            if (mpv_render_context_get_info(context_, query) >= 0 && (info.flags & MPV_RENDER_FRAME_INFO_PRESENT)
                && !(info.flags & (MPV_RENDER_FRAME_INFO_REDRAW | MPV_RENDER_FRAME_INFO_REPEAT)))
                blank_ = false;
        }
        mpv_opengl_fbo target{int(fbo), w, h, internalFormat};
        int flip = flipY ? 1 : 0;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_OPENGL_FBO, &target},
            {MPV_RENDER_PARAM_FLIP_Y, &flip},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        // libmpv draws even while the picture is black: it waits for its
        // frames to be taken.
        mpv_render_context_render(context_, params);
        if (blank_)
            clear(fbo);
        QQuickOpenGLUtils::resetOpenGLState();
        if (newFrame)
            link_->noteFrame();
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

private:
    static void clear(GLuint fbo)
    {
        QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
        gl->glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        gl->glDisable(GL_SCISSOR_TEST);
        gl->glClearColor(0, 0, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
    }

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
        // Only now: a file opened before the render context exists gets no
        // video output.
        link->noteAttached();
    }

    std::shared_ptr<VideoView::Shared> shared_;
    std::shared_ptr<MpvVideoLink> wanted_;
    std::shared_ptr<MpvVideoLink> link_;
    mpv_render_context *context_ = nullptr;
    quint64 seenClears_ = 0;
    bool blank_ = false;
};

} // namespace velmora
