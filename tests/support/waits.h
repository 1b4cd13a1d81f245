#pragma once
// The waits of the tests: QTRY_VERIFY, QTRY_VERIFY2 and QTRY_COMPARE without
// a timeout of their own wait up to 20 s instead of QtTest's 5 s, since the
// whole suite runs at once, also on machines with only two cores. They still
// end as soon as the condition holds, so only a failure takes longer.

#include <QTest>
#include <QTimer>

#include <chrono>

#undef QTRY_VERIFY
#undef QTRY_VERIFY2
#undef QTRY_COMPARE
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, 20000)
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, 20000)
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, 20000)

namespace velmora::testing {

// Runs the event loop until a timer of `interval`, started now, has fired.
// The timers of a thread fire in the order they fall due, so every timer
// that falls due before it (a debounce, a tick, a tap's wait already
// running) has fired by the time this returns, however slow the machine:
// the way to check that such a timer did nothing, where a fixed wait could
// end before it. False if the marker never fired.
[[nodiscard]] inline bool waitPast(std::chrono::milliseconds interval)
{
    QTimer marker;
    marker.setSingleShot(true);
    marker.setTimerType(Qt::PreciseTimer);
    bool fired = false;
    QObject::connect(&marker, &QTimer::timeout, [&fired] { fired = true; });
    marker.start(interval);
    return QTest::qWaitFor([&fired] { return fired; }, int(interval.count()) + 60000);
}

// Lets `turns` rounds of zero-delay work run: each round ends once every
// zero-delay timer pending at its start has fired, so a chain of steps one
// turn of the loop apart (the fake player's answers, a task that awaits
// them) advances one step a round, however slow the machine. The way to
// check that such a chain did nothing, where a fixed wait may end midway.
[[nodiscard]] inline bool settle(int turns = 20)
{
    for (int i = 0; i < turns; ++i) {
        if (!waitPast(std::chrono::milliseconds(0)))
            return false;
    }
    return true;
}

} // namespace velmora::testing
