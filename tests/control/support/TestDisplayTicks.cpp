#include "TestDisplayTicks.h"

#include "QVideoDisplay.h"

#include <QMutexLocker>
#include <QTest>

namespace {

// The ticks that must pass without drawing for the picture to stand still,
// and how long each run of them may take.
constexpr qint64 kDisplayTicksIdleRun = 12;
constexpr int kDisplayTicksIdleRunTimeoutMs = 5000;

} // namespace

qint64 TestDisplayTicks::ticks(QVideoDisplay& display)
{
    QMutexLocker lock(display.mutex());
    return display.tickCount();
}

qint64 TestDisplayTicks::drawn(QVideoDisplay& display)
{
    QMutexLocker lock(display.mutex());
    return display.drawnFrames();
}

bool TestDisplayTicks::waitTicks(QVideoDisplay& display, qint64 count, int timeoutMs)
{
    const qint64 until = ticks(display) + count;
    return QTest::qWaitFor([&] { return ticks(display) >= until; }, timeoutMs);
}

bool TestDisplayTicks::waitIdle(QVideoDisplay& display, int timeoutMs)
{
    return QTest::qWaitFor(
        [&] {
            const qint64 before = drawn(display);
            return waitTicks(display, kDisplayTicksIdleRun, kDisplayTicksIdleRunTimeoutMs) && drawn(display) == before;
        },
        timeoutMs);
}
