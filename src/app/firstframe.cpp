#include "app/firstframe.h"

#include <QPointer>
#include <QQuickWindow>
#include <QTimer>

#include <memory>

namespace velmora::startup {

std::chrono::milliseconds FirstFrameTiming::limit{1000};

void afterFirstFrame(QQuickWindow *window, std::function<void()> next)
{
    struct Pending
    {
        std::function<void()> next;
        QMetaObject::Connection frames;
    };
    auto pending = std::make_shared<Pending>();
    pending->next = std::move(next);
    auto run = [pending] {
        if (!pending->next)
            return;
        QObject::disconnect(pending->frames);
        const std::function<void()> once = std::move(pending->next);
        pending->next = nullptr;
        once();
    };
    // The frame is swapped on the render thread; `run` goes to the UI thread.
    pending->frames = QObject::connect(window, &QQuickWindow::frameSwapped, window, run, Qt::QueuedConnection);
    QTimer::singleShot(FirstFrameTiming::limit, window, run);
}

} // namespace velmora::startup
