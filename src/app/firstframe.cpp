#include "app/firstframe.h"

#include "app/appboot.h"

#include <QPointer>
#include <QQuickWindow>
#include <QTimer>

#include <atomic>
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

void afterShellFrame(QQuickWindow *window, std::function<void()> next)
{
    // The frame signals come from the render thread. The stages: 0 before
    // the boot is ready, 1 once it is (the main view is then in the item
    // tree), 2 once a synchronisation has taken it to the render thread, 3
    // once that frame is on the screen.
    struct Pending
    {
        std::function<void()> next; // the UI thread's
        std::atomic<int> stage{0};
        QMetaObject::Connection boot, synced, swapped;
    };
    auto pending = std::make_shared<Pending>();
    pending->next = std::move(next);
    QPointer<QQuickWindow> target(window);
    auto run = [pending] {
        QObject::disconnect(pending->synced);
        QObject::disconnect(pending->swapped);
        if (const std::function<void()> once = std::exchange(pending->next, nullptr))
            once();
    };
    pending->synced = QObject::connect(
        window, &QQuickWindow::afterSynchronizing, window,
        [pending] {
            int ready = 1;
            pending->stage.compare_exchange_strong(ready, 2);
        },
        Qt::DirectConnection);
    pending->swapped = QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [pending, target, run] {
            int synced = 2;
            if (pending->stage.compare_exchange_strong(synced, 3) && target)
                QMetaObject::invokeMethod(target, run, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    AppBoot *boot = AppBoot::instance();
    auto onBoot = [pending, boot, target] {
        if (boot->phase() != AppBoot::Phase::Ready || !boot->session())
            return;
        QObject::disconnect(pending->boot);
        int before = 0;
        // A frame is asked for, so that one comes even when nothing changes.
        if (pending->stage.compare_exchange_strong(before, 1) && target)
            target->update();
    };
    pending->boot = QObject::connect(boot, &AppBoot::changed, window, onBoot);
    onBoot();
}

} // namespace velmora::startup
