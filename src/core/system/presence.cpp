/*
 * Posts the device fields with a status to a server, at once and then on a timer. One process-wide
 * state holds the URL and the timer: startPresence() sets both, and each report reads the URL when
 * it begins. reportClosed() stops the timer before it sends the last status, and an empty URL
 * makes a report end without sending.
 */
#include "core/system/presence.h"

#include "core/base/tasks.h"
#include "core/net/request.h"
#include "core/system/device.h"

#include <QCoreApplication>
#include <QTimer>

#include <memory>

namespace velmora {

using namespace std::chrono_literals;

std::chrono::milliseconds PresenceTiming::interval{180'000};
std::chrono::milliseconds PresenceTiming::timeout{20'000};
std::chrono::milliseconds PresenceTiming::closedTimeout{1'500};

namespace {

struct PresenceState
{
    QString url;
    std::unique_ptr<QTimer> timer;
};

PresenceState &state()
{
    static PresenceState s;
    return s;
}

// Sends one report; the answer is not read and every failure is ignored.
QCoro::Task<> report(QString status, std::chrono::milliseconds timeout)
{
    // A copy, since startPresence() or resetPresence() can change the shared URL while this
    // coroutine waits.
    const QString url = state().url;
    if (url.isEmpty())
        co_return;
    // Copied as well, so that the status is not written into the cached fields.
    Json body = deviceFields();
    body["status"] = toStd(status);
    PostOptions options;
    options.body = std::move(body);
    options.timeout = timeout;
    options.expect = Expect::Any;
    try {
        auto sending = post(url, std::move(options));
        co_await std::move(sending);
    } catch (...) { }
}

void stopTimer()
{
    if (auto &timer = state().timer)
        timer->stop();
}

} // namespace

void startPresence(const QString &url)
{
    auto &s = state();
    // Stopped ahead of the empty check, so that an empty URL also ends reports already running.
    stopTimer();
    s.url = url;
    if (url.isEmpty())
        return;
    spawn(report(QStringLiteral("active"), PresenceTiming::timeout));
    // Made and connected once, then reused; a second connection would send two reports at each
    // tick.
    if (!s.timer) {
        s.timer = std::make_unique<QTimer>();
        QObject::connect(s.timer.get(), &QTimer::timeout,
                         [] { spawn(report(QStringLiteral("active"), PresenceTiming::timeout)); });
    }
    s.timer->start(PresenceTiming::interval);
}

QCoro::Task<> reportClosed()
{
    // Stopped first, so that no tick sends "active" while "closed" is under way.
    stopTimer();
    auto sending = report(QStringLiteral("closed"), PresenceTiming::closedTimeout);
    co_await std::move(sending);
}

void resetPresence()
{
    stopTimer();
    state().timer.reset();
    state().url.clear();
}

bool presenceRunning()
{
    return state().timer && state().timer->isActive();
}

} // namespace velmora
