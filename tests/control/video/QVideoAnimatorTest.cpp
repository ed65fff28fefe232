#include "QVideoRectAnimator.h"
#include "QVideoRedraw.h"
#include "QVideoValueAnimator.h"

#include <gtest/gtest.h>

#include <functional>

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

// What a change asks of the display that owns the clock: a jump one drawing,
// a movement a drawing at every tick up to the one that shows its end, and a
// change that leaves the picture as it is nothing.
TEST(QVideoAnimatorRedraw, AJumpDrawsOnceAMovementUpToItsLastTickNoChangeNever)
{
    const QRectF a(0, 0, 10, 10);
    const QRectF b(20, 20, 10, 10);
    constexpr qint64 kNone = -1;
    constexpr qint64 kOnce = 0;
    const struct
    {
        const char* what;
        std::function<void(QVideoValueAnimator&, QVideoRectAnimator&)> before;
        std::function<void(QVideoValueAnimator&, QVideoRectAnimator&)> change;
        qint64 lastTick;
    } cases[] = {
        {"a value jumps", [](auto& v, auto&) { v.setValue(0.0); }, [](auto& v, auto&) { v.setValue(1.0); }, kOnce},
        {"a value is set where it stands", [](auto& v, auto&) { v.setValue(1.0); },
         [](auto& v, auto&) { v.setValue(1.0); }, kNone},
        {"a value moves at 0.1 a tick", [](auto& v, auto&) { v.setValue(0.0); },
         [](auto& v, auto&) { v.animateTo(1.0); }, 110},
        {"a value is sent where it stands", [](auto& v, auto&) { v.setValue(0.5); },
         [](auto& v, auto&) { v.animateTo(0.5); }, kNone},
        {"a standing value gets a new speed", [](auto& v, auto&) { v.setValue(1.0); },
         [](auto& v, auto&) { v.setSpeed(0.5); }, kNone},
        {"a value starts from elsewhere", [](auto& v, auto&) { v.setValue(0.0); },
         [](auto& v, auto&) { v.setRange(0.5, 1.0); }, 105},
        {"a rectangle glides over 5 ticks", [a](auto&, auto& r) { r.setRect(a); },
         [b](auto&, auto& r) { r.animateTo(b, 5); }, 105},
        {"a rectangle jumps", [a](auto&, auto& r) { r.setRect(a); }, [b](auto&, auto& r) { r.setRect(b); }, kOnce},
        {"a rectangle goes", [a](auto&, auto& r) { r.setRect(a); }, [](auto&, auto& r) { r.reset(); }, kOnce},
        {"a rectangle glides to where it stands", [a](auto&, auto& r) { r.setRect(a); },
         [a](auto&, auto& r) { r.animateTo(a, 10); }, kNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qint64 clock = 100;
        QVideoRedraw redraw(&clock);
        QVideoValueAnimator value(&clock);
        QVideoRectAnimator rect(&clock);
        c.before(value, rect);
        // Drawn with the clock at 100.
        redraw.take(100);
        c.change(value, rect);
        if (c.lastTick == kNone) {
            EXPECT_FALSE(redraw.take(100));
            continue;
        }
        EXPECT_TRUE(redraw.take(100));
        if (c.lastTick == kOnce) {
            EXPECT_FALSE(redraw.take(100));
            continue;
        }
        EXPECT_TRUE(redraw.take(c.lastTick - 1));
        EXPECT_FALSE(redraw.take(c.lastTick));
    }
}

// Animators on a clock that no display owns, or no longer does, ask nothing
// of anyone.
TEST(QVideoAnimatorRedraw, AClockWithoutADisplayIsLeftAlone)
{
    qint64 clock = 0;
    QVideoValueAnimator value(&clock);
    {
        QVideoRedraw gone(&clock);
    }
    value.animateTo(1.0);
    QVideoRectAnimator rect;
    rect.animateTo(QRectF(0, 0, 5, 5), 3);
    QVideoRedraw::requestFor(nullptr);
    QVideoRedraw::requestFor(&clock, 10);

    // A new display on the clock starts with a drawing of its own only.
    QVideoRedraw redraw(&clock);
    EXPECT_TRUE(redraw.take(-1));
    EXPECT_FALSE(redraw.take(0));
}
