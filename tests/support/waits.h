#pragma once
// The waits of the tests: QTRY_VERIFY, QTRY_VERIFY2 and QTRY_COMPARE without
// a timeout of their own wait up to 20 s instead of QtTest's 5 s, since the
// whole suite runs at once, also on machines with only two cores. They still
// end as soon as the condition holds, so only a failure takes longer.

#include <QTest>

#undef QTRY_VERIFY
#undef QTRY_VERIFY2
#undef QTRY_COMPARE
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, 20000)
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, 20000)
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, 20000)
