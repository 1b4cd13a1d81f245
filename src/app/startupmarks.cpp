#include "app/startupmarks.h"

#include "app/appboot.h"

#include <QQuickWindow>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>

namespace velmora::startup {

bool marksEnabled()
{
    static const bool enabled = qEnvironmentVariable("VELMORA_STARTUP_MARKS") == QLatin1String("1");
    return enabled;
}

void mark(const char *name)
{
    if (!marksEnabled())
        return;
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const double ms = double(std::chrono::duration_cast<std::chrono::microseconds>(now).count()) / 1e3;
    // Called from the render thread too: one write per line.
    std::printf("velmora-mark %s %.3f\n", name, ms);
    std::fflush(stdout);
}

void watchFrames(QQuickWindow *window)
{
    if (!marksEnabled())
        return;
    // The frame signals come from the render thread. The stages: 0 before
    // the boot is ready, 1 once it is (the main view is then in the item
    // tree), 2 once a synchronisation has taken it to the render thread,
    // 3 once that frame is on the screen.
    struct Watch
    {
        std::atomic<bool> firstSwapped{false};
        std::atomic<int> shell{0};
    };
    auto watch = std::make_shared<Watch>();
    QObject::connect(
        window, &QQuickWindow::afterSynchronizing, window,
        [watch] {
            int ready = 1;
            watch->shell.compare_exchange_strong(ready, 2);
        },
        Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [watch] {
            if (!watch->firstSwapped.exchange(true))
                mark("first-frame");
            int synced = 2;
            if (watch->shell.compare_exchange_strong(synced, 3))
                mark("shell-frame");
        },
        Qt::DirectConnection);
    auto *boot = AppBoot::instance();
    QObject::connect(boot, &AppBoot::changed, window, [watch, boot] {
        if (boot->phase() != AppBoot::Phase::Ready || !boot->session())
            return;
        int before = 0;
        if (watch->shell.compare_exchange_strong(before, 1))
            mark("boot-ready");
    });
}

} // namespace velmora::startup
