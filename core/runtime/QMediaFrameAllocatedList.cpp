#include "QMediaFrameAllocatedList.h"

#include "QMediaFrame.h"

#include <algorithm>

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
            m_freeCount.fetch_sub(1, std::memory_order_relaxed);
            m_inUse.fetch_add(1, std::memory_order_relaxed);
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
        m_created.fetch_add(1, std::memory_order_relaxed);
        m_inUse.fetch_add(1, std::memory_order_relaxed);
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
        m_inUse.fetch_sub(1, std::memory_order_relaxed);
        if (!m_closing) {
            m_free.push_back(frame);
            m_freeCount.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        m_created.fetch_sub(1, std::memory_order_relaxed);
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
        m_freeCount.fetch_sub(count, std::memory_order_relaxed);
        m_created.fetch_sub(count, std::memory_order_relaxed);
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
        m_freeCount.fetch_sub(static_cast<int>(idle.size()), std::memory_order_relaxed);
        m_created.fetch_sub(static_cast<int>(idle.size()), std::memory_order_relaxed);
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
