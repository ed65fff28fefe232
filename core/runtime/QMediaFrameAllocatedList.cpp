#include "QMediaFrameAllocatedList.h"

#include "QMediaFrame.h"

#include <algorithm>

namespace {

// The counters change only under the class's lock; they are atomic only so
// that the statistics may read them without it. A plain load and store under
// the lock spares the bus lock of a read-modify-write.
inline void add(std::atomic<int>& counter, int delta)
{
    counter.store(counter.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
}

} // namespace

QMediaFrameAllocatedList::QMediaFrameAllocatedList(int classSize)
    : m_classSize(classSize)
{
}

// Reached only when no frame holds the class any more, so no frame is left.
QMediaFrameAllocatedList::~QMediaFrameAllocatedList() = default;

bool QMediaFrameAllocatedList::take(int size, IfFrame** out)
{
    QMediaFrame* frame = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_free.empty()) {
            frame = m_free.back();
            m_free.pop_back();
            add(m_freeCount, -1);
            add(m_inUse, 1);
            m_lowWater = std::min(m_lowWater, static_cast<int>(m_free.size()));
        }
    }
    if (!frame) {
        // A new buffer is obtained outside the lock: other users of the class
        // need not wait for it.
        frame = new QMediaFrame(shared_from_this(), m_classSize + Slack);
        if (!frame->isValid()) {
            delete frame;
            return false;
        }
        QMutexLocker lock(&m_mutex);
        add(m_created, 1);
        add(m_inUse, 1);
    }
    frame->setSize(size);
    frame->incRef();
    *out = frame;
    return true;
}

void QMediaFrameAllocatedList::giveBack(QMediaFrame* frame)
{
    frame->metaPart().reset();
    // Keeps the class alive until the refused frame is gone: it may hold the
    // last reference to it.
    std::shared_ptr<QMediaFrameAllocatedList> self;
    {
        QMutexLocker lock(&m_mutex);
        add(m_inUse, -1);
        if (!m_closing) {
            m_free.push_back(frame);
            add(m_freeCount, 1);
            return;
        }
        add(m_created, -1);
        self = shared_from_this();
    }
    delete frame;
}

void QMediaFrameAllocatedList::trim()
{
    std::vector<QMediaFrame*> idle;
    {
        QMutexLocker lock(&m_mutex);
        const int count = std::min(static_cast<int>(m_free.size()), m_lowWater);
        idle.assign(m_free.begin(), m_free.begin() + count);
        m_free.erase(m_free.begin(), m_free.begin() + count);
        add(m_freeCount, -count);
        add(m_created, -count);
        // A frame returned from now on is not counted as idle before the
        // next trim has seen it free for a whole interval.
        m_lowWater = static_cast<int>(m_free.size());
    }
    destroy(idle);
}

void QMediaFrameAllocatedList::close()
{
    std::vector<QMediaFrame*> idle;
    {
        QMutexLocker lock(&m_mutex);
        m_closing = true;
        idle.swap(m_free);
        add(m_freeCount, -static_cast<int>(idle.size()));
        add(m_created, -static_cast<int>(idle.size()));
        m_lowWater = 0;
    }
    destroy(idle);
}

void QMediaFrameAllocatedList::destroy(std::vector<QMediaFrame*>& frames)
{
    // Outside the lock; the caller (or the allocator) still holds the class,
    // so deleting a frame never ends the class under our feet.
    for (QMediaFrame* frame : frames)
        delete frame;
    frames.clear();
}
