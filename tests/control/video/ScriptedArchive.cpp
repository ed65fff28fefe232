/*
 * A scripted archive stream over a sorted list of frame times, which the test drives by hand, and
 * a core app whose archive hands out such streams. A seek sets the current time and leaves the
 * next time at 0 until ready() picks the neighbouring frame in the current direction. step() moves
 * to that next time and records the step with the elapsed time on the stream's own timer. Every
 * member takes the one mutex, but the observer is called only after it is released.
 */
#include "ScriptedArchive.h"

#include "IfMediaStreamObserver.h"

#include <QDateTime>

#include <algorithm>

ScriptedStream::ScriptedStream(QVector<qint64> frames)
    : m_frames(std::move(frames))
{
    // Sorted order lets following() search by bisection and makes beginTime and endTime the first
    // and last entries.
    std::sort(m_frames.begin(), m_frames.end());
    m_clock.start();
}

bool ScriptedStream::setObserver(IfMediaStreamObserver* observer)
{
    QMutexLocker lock(&m_mutex);
    // Only one observer at a time; a second setObserver is refused until the first is removed.
    if (m_observer)
        return false;
    m_observer = observer;
    return true;
}

bool ScriptedStream::removeObserver(IfMediaStreamObserver* observer)
{
    QMutexLocker lock(&m_mutex);
    if (m_observer != observer)
        return false;
    m_observer = nullptr;
    return true;
}

bool ScriptedStream::hasObserver()
{
    QMutexLocker lock(&m_mutex);
    return m_observer != nullptr;
}

qint64 ScriptedStream::beginTime()
{
    QMutexLocker lock(&m_mutex);
    return m_frames.isEmpty() ? 0 : m_frames.first();
}

qint64 ScriptedStream::endTime()
{
    QMutexLocker lock(&m_mutex);
    return m_frames.isEmpty() ? 0 : m_frames.last();
}

qint64 ScriptedStream::currentTime()
{
    QMutexLocker lock(&m_mutex);
    return m_current;
}

void ScriptedStream::setMode(int mode)
{
    QMutexLocker lock(&m_mutex);
    if (m_mode == mode)
        return;
    m_mode = mode;
    // Only a pending positive next time is looked up again in the new direction. A 0 left by a
    // seek stays until ready().
    if (m_next > 0)
        m_next = following(m_current);
}

int ScriptedStream::mode()
{
    QMutexLocker lock(&m_mutex);
    return m_mode;
}

bool ScriptedStream::seek(qint64 time)
{
    {
        QMutexLocker lock(&m_mutex);
        ++m_seeks;
        m_current = time;
        // Next stays 0 until ready(), and the observer is told 0, as during a wait for the server.
        m_next = 0;
    }
    notify(0);
    return true;
}

qint64 ScriptedStream::nextTime()
{
    QMutexLocker lock(&m_mutex);
    return m_next;
}

bool ScriptedStream::step()
{
    qint64 next;
    {
        QMutexLocker lock(&m_mutex);
        // Steps refuse while the next time is 0, after a seek, or has no frame left.
        if (m_next <= 0)
            return false;
        m_current = m_next;
        m_steps.push_back({m_current, m_clock.elapsed()});
        m_next = following(m_current);
        next = m_next;
    }
    // An ordinary step tells nobody. Only a step that leaves no frame after it notifies, passing
    // that value.
    if (next <= 0)
        notify(next);
    return true;
}

void ScriptedStream::ready()
{
    qint64 next;
    {
        QMutexLocker lock(&m_mutex);
        m_next = following(m_current);
        next = m_next;
    }
    notify(next);
}

void ScriptedStream::announce(qint64 nextTime)
{
    {
        QMutexLocker lock(&m_mutex);
        m_next = nextTime;
    }
    notify(nextTime);
}

std::vector<ScriptedStream::Step> ScriptedStream::steps()
{
    QMutexLocker lock(&m_mutex);
    return m_steps;
}

void ScriptedStream::clearSteps()
{
    QMutexLocker lock(&m_mutex);
    m_steps.clear();
}

int ScriptedStream::seeks()
{
    QMutexLocker lock(&m_mutex);
    return m_seeks;
}

qint64 ScriptedStream::following(qint64 time) const
{
    if (m_mode == 0) {
        // Forward takes the first frame strictly after time. With frames 10, 20, 30, a time of 20
        // gives 30, and 30 gives kNothingNow.
        auto it = std::upper_bound(m_frames.begin(), m_frames.end(), time);
        return it == m_frames.end() ? IfMediaStream::kNothingNow : *it;
    }
    // Backward takes the last frame strictly before time. With frames 10, 20, 30, a time of 20
    // gives 10, and 10 gives kNothingNow.
    auto it = std::lower_bound(m_frames.begin(), m_frames.end(), time);
    return it == m_frames.begin() ? IfMediaStream::kNothingNow : *(it - 1);
}

void ScriptedStream::notify(qint64 nextTime)
{
    // Told outside the lock; the player only queues the notice anyway.
    IfMediaStreamObserver* observer;
    {
        QMutexLocker lock(&m_mutex);
        observer = m_observer;
    }
    if (observer)
        observer->onStreamChanged(this, nextTime);
}

// Each list becomes a Reader owning its own stream, so stream(i) and reader(i) share one index.
ScriptedApp::ScriptedApp(const std::vector<QVector<qint64>>& readers)
{
    for (const QVector<qint64>& frames : readers)
        m_readers.push_back(std::make_unique<Reader>(frames));
}

ScriptedApp::~ScriptedApp() = default;

IfArchiveReader* ScriptedApp::reader(int index)
{
    // An index out of range gives nullptr rather than throwing.
    return index >= 0 && index < readerCount() ? m_readers[size_t(index)].get() : nullptr;
}
