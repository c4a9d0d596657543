#pragma once

// How long a test waits for something that must happen: far past what it takes on a quiet machine
// (milliseconds), so that a machine loaded by other builds still passes. QtTest's own default of
// 5 s is not enough there for a window to be shown or a reply to come. A wait only runs this long
// when the awaited thing never happens, and then the test fails anyway.
inline constexpr int kSignalWaitMs = 30000;
inline constexpr int kWindowWaitMs = 30000;
