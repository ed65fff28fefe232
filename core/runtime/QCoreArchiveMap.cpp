#include "QCoreArchiveMap.h"

#include "QueryAnswer.h"

#include <QDateTime>

#include <algorithm>
#include <limits>

namespace {

constexpr qint64 kNotifyGapMsecs = 2000;

using Wide = __int128;

// a + (b - a) style arithmetic on times that come from the servers: worked
// out in 128 bits so that no value of theirs can overflow, with the result
// truncated toward zero as 64-bit arithmetic would and held to 64 bits.
qint64 narrow(Wide value)
{
    const Wide low = std::numeric_limits<qint64>::min();
    const Wide high = std::numeric_limits<qint64>::max();
    return qint64(std::min(std::max(value, low), high));
}

// y0 + (y1 - y0) * (t - t0) / (t1 - t0); y0 when t0 = t1.
qint64 interpolate(qint64 t, qint64 t0, qint64 t1, qint64 y0, qint64 y1)
{
    if (t0 == t1)
        return y0;
    return narrow(Wide(y0) + (Wide(y1) - y0) * (Wide(t) - t0) / (Wide(t1) - t0));
}

// (a - b) * n / (c - d), c not d.
qint64 scaledOffset(qint64 a, qint64 b, qint64 n, qint64 c, qint64 d)
{
    return narrow((Wide(a) - b) * n / (Wide(c) - d));
}

// Start time of bucket j over begin .. end.
qint64 bucketStart(qint64 begin, qint64 end, int j)
{
    return narrow(Wide(begin) + (Wide(end) - begin) * j / QCoreArchiveMap::kBucketCount);
}

} // namespace

QCoreArchiveMap::QCoreArchiveMap(IfApp* /*app*/, const QString& name)
    : m_buckets(kBucketCount, 0)
    , m_name(name)
{
}

QCoreArchiveMap::~QCoreArchiveMap() = default;

bool QCoreArchiveMap::_query(const Uuid& id, void** out)
{
    if (!out)
        return false;
    if (id == IfUnknownObject::IID || id == IfArchiveMapEx::IID || id == IfArchiveMap::IID)
        return QueryAnswer::giveCounted<IfArchiveMapEx>(out, this);
    return QueryAnswer::refuse(out);
}

void QCoreArchiveMap::resample(int* out, int count)
{
    if (!out || count <= 0)
        return;
    QMutexLocker lock(&m_mutex);
    if (count == kBucketCount) {
        std::copy(m_buckets.cbegin(), m_buckets.cend(), out);
        return;
    }
    for (int b = 0; b < count; ++b) {
        const qint64 t = narrow(Wide(m_begin) + (Wide(m_end) - m_begin) * b / count);
        const qint64 f = m_begin == m_end ? 0 : scaledOffset(t, m_begin, kBucketCount, m_end, m_begin);
        // Outputs before the range keep what the caller put there.
        if (f < 0)
            continue;
        if (f < kBucketCount)
            out[b] = m_buckets[int(f)];
    }
}

qint64 QCoreArchiveMap::beginTime()
{
    QMutexLocker lock(&m_mutex);
    return m_begin;
}

qint64 QCoreArchiveMap::endTime()
{
    QMutexLocker lock(&m_mutex);
    return m_end;
}

IfNotify* QCoreArchiveMap::changeNotify()
{
    return &m_changeNotify;
}

void QCoreArchiveMap::update(qint64 rangeBegin, qint64 rangeEnd, qint64 from, qint64 to, const int* values,
                             int count)
{
    bool notify = false;
    {
        QMutexLocker lock(&m_mutex);
        if (rangeBegin != m_begin || rangeEnd != m_end)
            rebase(rangeBegin, rangeEnd);
        fill(from, to, values, count);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // The wall clock may step back: a negative gap does not notify.
        notify = to == rangeEnd || now - m_lastUpdate > kNotifyGapMsecs;
        m_lastUpdate = now;
    }
    if (notify)
        m_changeNotify.notify();
}

void QCoreArchiveMap::fill(qint64 from, qint64 to, const int* values, int count)
{
    if (!values)
        count = 0;
    // A span outside the range touches no bucket.
    const qint64 low = std::max<qint64>(interpolate(from, m_begin, m_end, 0, kBucketCount), 0);
    const qint64 high = std::min<qint64>(narrow(Wide(interpolate(to, m_begin, m_end, 0, kBucketCount)) + 1),
                                         kBucketCount);
    for (qint64 j = low; j < high; ++j) {
        const qint64 tj = bucketStart(m_begin, m_end, int(j));
        const qint64 index = from == to ? 0 : scaledOffset(tj, from, count, to, from);
        if (index < 0)
            continue;
        if (index < count)
            m_buckets[int(j)] = values[index];
    }
}

void QCoreArchiveMap::rebase(qint64 begin, qint64 end)
{
    const QVector<qint32> old = m_buckets;
    const qint64 oldBegin = m_begin;
    const qint64 oldEnd = m_end;
    m_begin = begin;
    m_end = end;
    m_buckets.fill(0);
    // The old content lands on the buckets that cover its times in the new
    // range; all others stay empty.
    fill(oldBegin, oldEnd, old.constData(), kBucketCount);
}
