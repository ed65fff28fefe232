/*
 * The registry maps each tick clock to the QVideoRedraw of its display. Constructing one registers
 * it, destroying it unregisters it, and the static requestFor calls find it there, all under one
 * mutex.
 */
#include "QVideoRedraw.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

// The displays by their clocks. A lookup holds the mutex while it asks, and
// a display leaves under it, so the one found is alive while it is asked.
struct QVideoRedrawRegistry
{
    QMutex mutex;
    QHash<const qint64*, QVideoRedraw*> byClock;
};

QVideoRedrawRegistry& videoRedrawRegistry()
{
    // A function-local static, built on first use whichever thread comes first.
    static QVideoRedrawRegistry registry;
    return registry;
}

} // namespace

QVideoRedraw::QVideoRedraw(const qint64* clock) : m_clock(clock)
{
    if (!m_clock)
        return;
    QVideoRedrawRegistry& registry = videoRedrawRegistry();
    QMutexLocker lock(&registry.mutex);
    registry.byClock.insert(m_clock, this);
}

QVideoRedraw::~QVideoRedraw()
{
    if (!m_clock)
        return;
    QVideoRedrawRegistry& registry = videoRedrawRegistry();
    QMutexLocker lock(&registry.mutex);
    // A later QVideoRedraw for the same clock overwrote the entry when it was inserted; removing
    // it then would leave that display unreachable.
    if (registry.byClock.value(m_clock) == this)
        registry.byClock.remove(m_clock);
}

void QVideoRedraw::request()
{
    m_requested.store(true);
}

void QVideoRedraw::requestUntil(qint64 tick)
{
    qint64 until = m_until.load();
    // Raises m_until only upward, to the largest tick asked for; a failed exchange reloads the
    // current value and tries again.
    while (until < tick && !m_until.compare_exchange_weak(until, tick)) {
    }
}

bool QVideoRedraw::take(qint64 drawnAt)
{
    // The one-shot request is used up, but a pending end tick keeps answering true. With m_until
    // at 120, drawnAt 119 draws and drawnAt 120 does not.
    const bool requested = m_requested.exchange(false);
    return requested || m_until.load() > drawnAt;
}

void QVideoRedraw::requestFor(const qint64* clock)
{
    if (!clock)
        return;
    QVideoRedrawRegistry& registry = videoRedrawRegistry();
    QMutexLocker lock(&registry.mutex);
    if (QVideoRedraw* redraw = registry.byClock.value(clock))
        redraw->request();
}

void QVideoRedraw::requestFor(const qint64* clock, qint64 untilTick)
{
    if (!clock)
        return;
    QVideoRedrawRegistry& registry = videoRedrawRegistry();
    QMutexLocker lock(&registry.mutex);
    if (QVideoRedraw* redraw = registry.byClock.value(clock))
        redraw->requestUntil(untilTick);
}
