/*
 * Turns a window's close request into one run of asynchronous shutdown steps, awaited one after
 * another. watch() routes the window's events through eventFilter(), which launches
 * onWindowClose() and returns without waiting for it.
 */
#include "app/closehandler.h"

#include "core/base/applog.h"
#include "core/base/errors.h"
#include "core/base/tasks.h"

#include <QCloseEvent>

namespace velmora {

CloseHandler &CloseHandler::instance()
{
    static CloseHandler handler;
    return handler;
}

void CloseHandler::watch(QWindow *window)
{
    window->installEventFilter(this);
}

bool CloseHandler::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close && qobject_cast<QWindow *>(watched)) {
        // Returning true keeps the event from the window, and its ignored state tells Qt not to
        // close it.
        event->ignore();
        spawn(onWindowClose());
        return true;
    }
    return QObject::eventFilter(watched, event);
}

QCoro::Task<> CloseHandler::onWindowClose()
{
    if (closing_)
        co_return;
    // Never cleared, so a repeated close request cannot run the steps again.
    closing_ = true;
    emit shutdownStarted();
    // Copied: a step may replace the steps of the handler.
    const std::vector<Step> steps = steps_;
    for (const Step &step : steps) {
        try {
            auto running = step.run();
            co_await std::move(running);
        } catch (...) {
            AppLog::write(QStringLiteral("shutdown step ") + step.name + QStringLiteral(" failed: ")
                          + describe(std::current_exception()));
        }
    }
}

} // namespace velmora
