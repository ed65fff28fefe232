#pragma once

#include <QTest>

#include <gtest/gtest.h>

// Waits, with the event loop running, until a condition holds. A timeout fails
// the GoogleTest test: QTRY_ macros report only to a QTest run, so under
// GoogleTest a timed-out QTRY_ would end the test early and let it pass.
#define KOV_WAIT_FOR(condition, timeout) QTest::qWaitFor([&] { return bool(condition); }, timeout)

#define EXPECT_SOON(condition, timeout) \
    EXPECT_TRUE(KOV_WAIT_FOR(condition, timeout)) << "never true: " #condition
#define ASSERT_SOON(condition, timeout) \
    ASSERT_TRUE(KOV_WAIT_FOR(condition, timeout)) << "never true: " #condition

// Waits until actual equals expected, then compares them, so that a timeout
// shows both values.
#define ASSERT_EQ_SOON(expected, actual, timeout)         \
    do {                                                  \
        (void)KOV_WAIT_FOR((actual) == (expected), timeout); \
        ASSERT_EQ(expected, actual);                      \
    } while (false)
