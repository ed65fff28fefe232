/*
 * Keeps a sliding two-second window of frame arrivals under one mutex, each sample being a time on
 * the steady clock and a byte count. Every public call first drops the samples that have left the
 * window. Both rates are measured over the span from the oldest kept sample to the newest, so the
 * oldest sample's bytes are left out of the byte sum.
 */
#include "QMediaBitrate.h"

#include <chrono>

namespace {

// A burst far above any camera's frame rate must not grow the window
// without bound.
constexpr size_t kMaxSamples = 4096;

} // namespace

QMediaBitrate::QMediaBitrate() = default;

QMediaBitrate::~QMediaBitrate() = default;

qint64 QMediaBitrate::now()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void QMediaBitrate::onData(int bytes)
{
    onData(bytes, now());
}

qint64 QMediaBitrate::bitrate()
{
    return bitrate(now());
}

int QMediaBitrate::fps()
{
    return fps(now());
}

void QMediaBitrate::onData(int bytes, qint64 nowMsecs)
{
    QMutexLocker lock(&m_mutex);
    // A negative size counts as 0 bytes. A sample that lands in an empty window adds nothing to
    // the sum, because its bytes arrived before the span begins.
    const qint64 size = bytes > 0 ? bytes : 0;
    if (!m_samples.empty())
        m_bytesAfterFirst += size;
    m_samples.push_back({nowMsecs, size});
    if (m_samples.size() > kMaxSamples) {
        m_samples.pop_front();
        // The new front is now the oldest sample, so its bytes leave the sum.
        m_bytesAfterFirst -= m_samples.front().bytes;
    }
    expire(nowMsecs);
}

qint64 QMediaBitrate::bitrate(qint64 nowMsecs)
{
    QMutexLocker lock(&m_mutex);
    expire(nowMsecs);
    if (m_samples.size() < 2)
        return 0;
    const qint64 span = m_samples.back().time - m_samples.front().time;
    if (span <= 0)
        return 0;
    // The result is rounded to the nearest value: three 100-byte frames at 0, 500 and 1000 ms give
    // (200*1000+500)/1000 = 200.
    return (m_bytesAfterFirst * 1000 + span / 2) / span;
}

int QMediaBitrate::fps(qint64 nowMsecs)
{
    QMutexLocker lock(&m_mutex);
    expire(nowMsecs);
    if (m_samples.size() < 2)
        return 0;
    const qint64 span = m_samples.back().time - m_samples.front().time;
    if (span <= 0)
        return 0;
    // Three samples make two intervals, so those frames over 1000 ms give (2000+500)/1000 = 2
    // frames per second.
    const qint64 intervals = static_cast<qint64>(m_samples.size()) - 1;
    return static_cast<int>((intervals * 1000 + span / 2) / span);
}

void QMediaBitrate::expire(qint64 nowMsecs)
{
    while (!m_samples.empty() && m_samples.front().time <= nowMsecs - WindowMsecs) {
        m_samples.pop_front();
        if (!m_samples.empty())
            m_bytesAfterFirst -= m_samples.front().bytes;
        else
            m_bytesAfterFirst = 0;
    }
}
