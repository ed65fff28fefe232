#pragma once

#include <QtGlobal>

#include <atomic>

// Whether the next tick of a video display has to draw: a display draws only
// when what it shows changed (a new picture, a moved or faded overlay, a new
// size, an expose) and keeps its last picture on the screen otherwise. Each
// display owns one, found by the display's tick clock, so that whatever
// holds only that clock (an animator, an on-video button) can ask for a
// drawing too. Every operation may be called from any thread.
class QVideoRedraw
{
    Q_DISABLE_COPY(QVideoRedraw)

public:
    // Answers for the clock from now on; a new one asks for a drawing.
    explicit QVideoRedraw(const qint64* clock);
    ~QVideoRedraw();

    // The picture is out of date: the next tick draws.
    void request();
    // Something moves with the clock: every tick draws until one drew with
    // the clock at that tick or later.
    void requestUntil(qint64 tick);
    // Called by the tick: true when it has to draw, given the clock at the
    // last drawing; takes the request.
    bool take(qint64 drawnAt);

    // The same for the display that owns the clock; nothing for any other
    // clock (or null).
    static void requestFor(const qint64* clock);
    static void requestFor(const qint64* clock, qint64 untilTick);

private:
    const qint64* m_clock;
    std::atomic<bool> m_requested{true};
    std::atomic<qint64> m_until{0};
};
