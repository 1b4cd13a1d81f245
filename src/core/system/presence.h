#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>

namespace velmora {

// Presence reports: "active" when a session starts, after every sign-in or
// sign-out and at every interval, "closed" when the window closes.
struct PresenceTiming
{
    static std::chrono::milliseconds interval; // 180 s
    static std::chrono::milliseconds timeout; // 20 s for "active"
    static std::chrono::milliseconds closedTimeout; // 1500 ms for "closed"
};

// (Re)starts the reports to the URL: one at once, then one every interval.
// An empty URL (no "user-status" route) turns them off.
void startPresence(const QString &url);
// Stops the reports and sends "closed", waiting at most PresenceTiming::closedTimeout.
// Nothing is sent when presence is off. Never fails.
QCoro::Task<> reportClosed();
// Stops the timer and forgets the URL (tests).
void resetPresence();
// Whether the repeating timer runs.
bool presenceRunning();

} // namespace velmora
