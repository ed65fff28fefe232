#include "QVideoRectAnimator.h"
#include "QVideoValueAnimator.h"

#include <gtest/gtest.h>

namespace {

struct ValueStep
{
    const char* what;
    qint64 tick;   // the clock when `value` is read
    double value;
};

} // namespace

// Values on the display's tick clock: 0 to 1 at 0.1 per tick takes 10 ticks.
TEST(QVideoValueAnimator, MovesByItsSpeedPerTickOfTheClock)
{
    qint64 clock = 100;
    QVideoValueAnimator animator(&clock);
    EXPECT_DOUBLE_EQ(0.0, animator.value());
    EXPECT_EQ(10, animator.setRange(0.0, 1.0));
    const ValueStep steps[] = {
        {"at the start", 100, 0.0},
        {"half way", 105, 0.5},
        {"one tick before the end", 109, 0.9},
        {"at the end", 110, 1.0},
        {"long after", 1000, 1.0},
    };
    for (const ValueStep& step : steps) {
        clock = step.tick;
        EXPECT_NEAR(step.value, animator.value(), 1e-9) << step.what;
    }
    EXPECT_DOUBLE_EQ(1.0, animator.target());

    // Retargeting starts from the value where it is now.
    clock = 200;
    EXPECT_EQ(5, animator.animateTo(0.5));
    clock = 203;
    EXPECT_NEAR(0.7, animator.value(), 1e-9);

    // A jump rests at once.
    EXPECT_EQ(0, animator.setValue(0.25));
    EXPECT_DOUBLE_EQ(0.25, animator.value());

    // The display's fade-in: from 0.4 to 1.0 at 0.02 per tick is 30 ticks.
    animator.setValue(0.4);
    animator.setSpeed(0.02);
    EXPECT_EQ(30, animator.animateTo(1.0));
}

TEST(QVideoValueAnimator, SpeedChangeGoesOnFromWhereTheValueIsWithoutAJump)
{
    qint64 clock = 0;
    QVideoValueAnimator animator(&clock);
    animator.setRange(0.0, 1.0);
    clock = 5;
    // The rest of the way, 0.5, at 0.05 per tick: 10 more ticks from now.
    EXPECT_EQ(10, animator.setSpeed(0.05));
    EXPECT_NEAR(0.5, animator.value(), 1e-9);
    clock = 10;
    EXPECT_NEAR(0.75, animator.value(), 1e-9);
    clock = 15;
    EXPECT_NEAR(1.0, animator.value(), 1e-9);

    // No speed is slower than 0.0001 per tick.
    animator.setSpeed(0.0);
    EXPECT_DOUBLE_EQ(0.0001, animator.speed());
    EXPECT_EQ(10000, animator.setRange(0.0, 1.0));
}

TEST(QVideoValueAnimator, FollowsItsEasingCurveAndLivesWithoutAClock)
{
    qint64 clock = 0;
    QVideoValueAnimator animator(&clock);
    animator.setEasingCurve(QEasingCurve::InQuad);
    animator.setRange(0.0, 1.0);
    clock = 5;
    EXPECT_NEAR(0.25, animator.value(), 1e-9);

    QVideoValueAnimator unclocked;
    unclocked.setRange(0.0, 1.0);
    EXPECT_DOUBLE_EQ(0.0, unclocked.value());
    clock = 20;
    unclocked.setClock(&clock);
    EXPECT_DOUBLE_EQ(1.0, unclocked.value());
}

TEST(QVideoRectAnimator, MovesEveryEdgeOverItsTicks)
{
    qint64 clock = 50;
    QVideoRectAnimator animator(&clock);
    EXPECT_TRUE(animator.value().isNull());

    animator.start(QRectF(0, 0, 100, 100), QRectF(100, 50, 200, 10), 10);
    clock = 55;
    // Left 0 -> 100, top 0 -> 50, right 100 -> 300, bottom 100 -> 60.
    EXPECT_EQ(QRectF(QPointF(50, 25), QPointF(200, 80)), animator.value());
    clock = 60;
    EXPECT_EQ(QRectF(100, 50, 200, 10), animator.value());

    // Retargeting from where it is, and a zero duration answers the target at once.
    animator.animateTo(QRectF(0, 0, 10, 10), 0);
    EXPECT_EQ(QRectF(0, 0, 10, 10), animator.value());
    EXPECT_EQ(QRectF(0, 0, 10, 10), animator.target());
    clock = 70;
    animator.animateTo(QRectF(10, 10, 10, 10), 4);
    clock = 72;
    EXPECT_EQ(QRectF(5, 5, 10, 10), animator.value());

    animator.setRect(QRectF(1, 2, 3, 4));
    EXPECT_EQ(QRectF(1, 2, 3, 4), animator.value());
    animator.reset();
    EXPECT_TRUE(animator.value().isNull());
}
