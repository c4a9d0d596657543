#pragma once

#include <QtTest/qtestcase.h>

// How long a test waits for something that must happen: far past what it takes on a quiet machine
// (milliseconds), so that a machine loaded by other builds still passes. QtTest's own default of
// 5 s is not enough there for a window to be shown or a reply to come. A wait only runs this long
// when the awaited thing never happens, and then the test fails anyway.
inline constexpr int kSignalWaitMs = 30000;
inline constexpr int kWindowWaitMs = 30000;

// QtTest's QTRY_* wait 5 s when no time is given: the tests' budget stands in for it. Only an
// awaited thing that never comes waits that long.
#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT((expr), kSignalWaitMs)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression)                                                                \
    QTRY_VERIFY2_WITH_TIMEOUT((expr), (messageExpression), kSignalWaitMs)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT((expr), expected, kSignalWaitMs)
