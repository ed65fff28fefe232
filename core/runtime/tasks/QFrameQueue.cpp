/*
 * Holds waiting frames in a list with one reference per frame. enqueue takes a reference before
 * appending, and dequeue either hands that reference to the caller or releases it. clear and the
 * destructor release every frame still queued.
 */
#include "QFrameQueue.h"

#include "IfFrame.h"
#include "IfFrameMeta.h"

#include <limits>

namespace {

// Status frames the backlog rule leaves alone: the flag set and a format
// that is neither video nor audio.
bool isExempt(IfFrameMeta* meta)
{
    // A missing meta or a zero frameType is never exempt, so such frames still follow the backlog
    // rule.
    if (!meta || !meta->frameType())
        return false;
    const int format = meta->format();
    return format != IfFrameMeta::FormatYuv420 && format != IfFrameMeta::FormatAudio;
}

qint64 timeOf(IfFrame* frame)
{
    IfFrameMeta* meta = frame->meta();
    // A frame without meta counts as time 0.
    return meta ? meta->time() : 0;
}

// newer - older, saturated: server times may lie anywhere in the range.
qint64 span(qint64 newer, qint64 older)
{
    qint64 result;
    // On overflow the result clamps to the side of the true difference. For example, newer = max
    // and older = -1 yields max, which is far above the threshold.
    if (__builtin_sub_overflow(newer, older, &result))
        return newer > older ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return result;
}

} // namespace

QFrameQueue::QFrameQueue() = default;

QFrameQueue::~QFrameQueue()
{
    clear();
}

void QFrameQueue::enqueue(IfFrame* frame)
{
    if (!frame)
        return;
    if (!m_frames.isEmpty() && !isExempt(frame->meta())) {
        // Only the first frame is compared, since the list is oldest first. For example, first at
        // 1000 and new at 1600 gives 600 > 500, so the queue empties and the new frame is then its
        // only entry.
        if (span(timeOf(frame), timeOf(m_frames.first())) > m_dropThreshold || m_frames.size() >= kMaxFrames)
            clear();
    }
    frame->incRef();
    m_frames.append(frame);
}

bool QFrameQueue::dequeue(IfFrame** out)
{
    if (m_frames.isEmpty())
        return false;
    IfFrame* frame = m_frames.takeFirst();
    if (out) {
        *out = frame;
        return true;
    }
    frame->decRef();
    return false;
}

void QFrameQueue::clear()
{
    QList<IfFrame*> dropped;
    // Swapped out first, so the queue is already empty while the releases run.
    dropped.swap(m_frames);
    for (IfFrame* frame : qAsConst(dropped))
        frame->decRef();
}

void QFrameQueue::swap(QFrameQueue& other)
{
    m_frames.swap(other.m_frames);
}
