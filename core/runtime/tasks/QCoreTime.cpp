#include "QCoreTime.h"

#include "QCoreClock.h"

#include <QDateTime>

#include <cstdlib>
#include <string>

namespace QCoreTime {

namespace {

// Local time through Qt asks the C library, which, when TZ is not set,
// looks at the zone file (two stat() calls) on every conversion; every video
// frame converts its time. So the offsets found are kept, per quarter hour of
// time: no zone changes its offset twice within a quarter hour, so a quarter
// whose first and last moments have one offset has it throughout, and one
// that holds a change is converted moment by moment as before.
//
// Each thread keeps its own offsets, so the helpers share no state. They are
// dropped when TZ changes, and a minute after they were first kept, so that
// a new zone file (the system's zone changed while running) is read within
// a minute.
constexpr qint64 kSpanMsecs = 15 * 60 * 1000;
constexpr qint64 kRecheckMsecs = 60 * 1000;
// Times further than this (about 35000 years) from 1970 are converted
// directly; within it no sum below overflows.
constexpr qint64 kCachedRange = Q_INT64_C(1) << 50;
constexpr int kSpanCount = 4;

// Local minus UTC at a moment, as Qt's local time has it.
qint64 directOffset(qint64 utcMs)
{
    return qint64(QDateTime::fromMSecsSinceEpoch(utcMs, Qt::LocalTime).offsetFromUtc()) * 1000;
}

// The wall-clock fields of `localMs`, read as if it were UTC, placed in the
// local zone.
qint64 directLocalToUtc(qint64 localMs)
{
    const QDateTime wall = QDateTime::fromMSecsSinceEpoch(localMs, Qt::UTC);
    const QDateTime local(wall.date(), wall.time(), Qt::LocalTime);
    return local.toMSecsSinceEpoch();
}

qint64 spanBegin(qint64 ms)
{
    return ms - ((ms % kSpanMsecs) + kSpanMsecs) % kSpanMsecs;
}

bool cacheable(qint64 ms)
{
    return ms > -kCachedRange && ms < kCachedRange;
}

// A quarter hour whose offset is known: the same throughout (uniform), or
// changing within it.
struct Span
{
    qint64 begin = 0;
    qint64 offset = 0;
    bool used = false;
    bool uniform = false;
};

// The few quarter hours looked at last; the oldest goes first.
class SpanList
{
public:
    const Span* find(qint64 begin) const
    {
        for (const Span& span : m_spans) {
            if (span.used && span.begin == begin)
                return &span;
        }
        return nullptr;
    }

    void add(qint64 begin, bool uniform, qint64 offset)
    {
        m_spans[m_next] = {begin, offset, true, uniform};
        m_next = (m_next + 1) % kSpanCount;
    }

    void clear()
    {
        for (Span& span : m_spans)
            span.used = false;
    }

private:
    Span m_spans[kSpanCount];
    int m_next = 0;
};

class OffsetCache
{
public:
    qint64 utcToLocal(qint64 ms)
    {
        if (!cacheable(ms))
            return ms + directOffset(ms);
        refresh();
        return ms + offsetAt(ms);
    }

    qint64 localToUtc(qint64 ms)
    {
        if (!cacheable(ms))
            return directLocalToUtc(ms);
        refresh();
        const qint64 begin = spanBegin(ms);
        const Span* span = m_local.find(begin);
        if (!span) {
            // Uniform when both ends of the quarter map back with one offset
            // and that offset holds over the UTC quarter they map to: then
            // every wall time of the quarter has that preimage.
            const qint64 last = begin + kSpanMsecs - 1;
            const qint64 first = directLocalToUtc(begin);
            const qint64 offset = begin - first;
            const bool uniform = cacheable(first) && last - directLocalToUtc(last) == offset
                                 && offsetAt(first) == offset && offsetAt(first + kSpanMsecs - 1) == offset;
            m_local.add(begin, uniform, offset);
            span = m_local.find(begin);
        }
        return span->uniform ? ms - span->offset : directLocalToUtc(ms);
    }

private:
    // Drops the offsets when TZ changed or they are a minute old.
    void refresh()
    {
        const char* zone = std::getenv("TZ");
        const qint64 now = QCoreClock::now();
        if (m_filled && (zone != nullptr) == m_hasZone && (!zone || m_zone == zone)
            && now - m_filledAt < kRecheckMsecs)
            return;
        m_utc.clear();
        m_local.clear();
        m_hasZone = zone != nullptr;
        m_zone = zone ? zone : "";
        m_filled = true;
        m_filledAt = now;
    }

    qint64 offsetAt(qint64 ms)
    {
        if (!cacheable(ms))
            return directOffset(ms);
        const qint64 begin = spanBegin(ms);
        const Span* span = m_utc.find(begin);
        if (!span) {
            const qint64 offset = directOffset(begin);
            m_utc.add(begin, directOffset(begin + kSpanMsecs - 1) == offset, offset);
            span = m_utc.find(begin);
        }
        return span->uniform ? span->offset : directOffset(ms);
    }

    SpanList m_utc;
    SpanList m_local;
    std::string m_zone;
    bool m_hasZone = false;
    bool m_filled = false;
    qint64 m_filledAt = 0;
};

thread_local OffsetCache t_offsets;

} // namespace

QDateTime dateTimeFromMsecs(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
}

qint64 utcToLocalMsecs(qint64 ms)
{
    return t_offsets.utcToLocal(ms);
}

qint64 localToUtcMsecs(qint64 ms)
{
    return t_offsets.localToUtc(ms);
}

qint64 fileTimeToMsecs(qint64 fileTime)
{
    return localToUtcMsecs(fileTime / 10000 - kFileTimeEpochOffsetMsecs);
}

qint64 msecsToFileTime(qint64 ms)
{
    return (utcToLocalMsecs(ms) + kFileTimeEpochOffsetMsecs) * 10000;
}

} // namespace QCoreTime
