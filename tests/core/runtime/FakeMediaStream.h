#pragma once

#include "IfMediaStream.h"
#include "IfMediaStreamObserver.h"

#include <QMutex>

#include <algorithm>
#include <utility>
#include <vector>

// A member stream as an archive connection would offer it, over a fixed list
// of recorded frame times (gaps allowed). A seek puts it at 0 until the test
// lets the frames "arrive"; each step moves to the next frame in the current
// direction and, past the last one, to -1. It tells its observer of every
// change of validity, synchronously and from inside the call that caused it,
// as real providers may. Safe to drive from two threads.
class FakeMediaStream final : public IfMediaStream
{
public:
    // Journal entry: which stream delivered which frame.
    using Delivery = std::pair<int, qint64>;

    FakeMediaStream(int id, std::vector<qint64> frames, std::vector<Delivery>* journal = nullptr)
        : m_id(id), m_frames(std::move(frames)), m_journal(journal)
    {
        std::sort(m_frames.begin(), m_frames.end());
    }

    // Test controls.
    void setNextTime(qint64 time)
    {
        {
            QMutexLocker lock(&m_mutex);
            m_next = time;
        }
        notify(time);
    }
    // The frames at the seek position arrive.
    void arrive()
    {
        qint64 next;
        {
            QMutexLocker lock(&m_mutex);
            m_next = next = frameAfter(m_current, true);
        }
        notify(next);
    }
    void setRefuseSeek(bool refuse) { QMutexLocker lock(&m_mutex); m_refuseSeek = refuse; }
    IfMediaStreamObserver* observer() { QMutexLocker lock(&m_mutex); return m_observer; }
    int seekCount() { QMutexLocker lock(&m_mutex); return m_seeks; }

    bool setObserver(IfMediaStreamObserver* observer) override
    {
        QMutexLocker lock(&m_mutex);
        if (m_observer)
            return false;
        m_observer = observer;
        return true;
    }
    bool removeObserver(IfMediaStreamObserver* observer) override
    {
        QMutexLocker lock(&m_mutex);
        if (!m_observer || m_observer != observer)
            return false;
        m_observer = nullptr;
        return true;
    }
    bool hasObserver() override { QMutexLocker lock(&m_mutex); return m_observer != nullptr; }
    qint64 beginTime() override { return m_frames.empty() ? 0 : m_frames.front(); }
    qint64 endTime() override { return m_frames.empty() ? 0 : m_frames.back(); }
    qint64 currentTime() override { QMutexLocker lock(&m_mutex); return m_current; }
    void setMode(int mode) override { QMutexLocker lock(&m_mutex); m_mode = mode; }
    int mode() override { QMutexLocker lock(&m_mutex); return m_mode; }
    qint64 nextTime() override { QMutexLocker lock(&m_mutex); return m_next; }

    bool seek(qint64 time) override
    {
        {
            QMutexLocker lock(&m_mutex);
            ++m_seeks;
            if (m_refuseSeek)
                return false;
            m_current = time;
            m_next = kSeeking;
        }
        notify(kSeeking);
        return true;
    }

    bool step() override
    {
        qint64 next;
        {
            QMutexLocker lock(&m_mutex);
            if (m_next <= 0)
                return false;
            m_current = m_next;
            if (m_journal)
                m_journal->push_back({m_id, m_current});
            m_next = next = frameAfter(m_current, false);
        }
        if (next <= 0)
            notify(next);
        return true;
    }

private:
    // The first frame at or after `time` (before, backward); with `inclusive`
    // false a frame at `time` itself does not count. -1 when there is none.
    qint64 frameAfter(qint64 time, bool inclusive) const
    {
        if (m_mode == 1) {
            for (auto it = m_frames.rbegin(); it != m_frames.rend(); ++it) {
                if (*it < time || (inclusive && *it == time))
                    return *it;
            }
            return kNothingNow;
        }
        for (qint64 frame : m_frames) {
            if (frame > time || (inclusive && frame == time))
                return frame;
        }
        return kNothingNow;
    }

    void notify(qint64 next)
    {
        IfMediaStreamObserver* observer = this->observer();
        if (observer)
            observer->onStreamChanged(this, next);
    }

    const int m_id;
    std::vector<qint64> m_frames;
    std::vector<Delivery>* m_journal;
    QMutex m_mutex;
    IfMediaStreamObserver* m_observer = nullptr;
    qint64 m_current = 0;
    qint64 m_next = kCannotDeliver;
    int m_mode = 0;
    int m_seeks = 0;
    bool m_refuseSeek = false;
};
