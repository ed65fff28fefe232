#pragma once

#include <QMutex>

#include <atomic>
#include <memory>
#include <vector>

class IfFrame;
class QMediaFrame;

// One size class of the frame allocator: the frames of one buffer size, free
// ones kept for reuse (most recently returned first) and given back to the
// system by trim once they stayed idle. Every frame of the class holds the
// class alive, so frames that outlive the allocator still find it when they
// are released.
class QMediaFrameAllocatedList : public std::enable_shared_from_this<QMediaFrameAllocatedList>
{
    Q_DISABLE_COPY(QMediaFrameAllocatedList)

public:
    // Extra bytes of every buffer beyond the size class.
    static constexpr int Slack = 16;

    explicit QMediaFrameAllocatedList(int classSize);
    ~QMediaFrameAllocatedList();

    // Hands out a frame with `size` bytes in use and one reference; false
    // when no buffer could be obtained.
    bool take(int size, IfFrame** out);
    // A frame of this class lost its last reference.
    void giveBack(QMediaFrame* frame);
    // Frees the frames that stayed free since the previous trim.
    void trim();
    // The allocator goes: free frames are destroyed now, the others when
    // they come back.
    void close();

    int classSize() const { return m_classSize; }
    // Read without the lock: approximate while frames move.
    int created() const { return m_created.load(std::memory_order_relaxed); }
    int inUse() const { return m_inUse.load(std::memory_order_relaxed); }
    int freeCount() const { return m_freeCount.load(std::memory_order_relaxed); }

private:
    static void destroy(std::vector<QMediaFrame*>& frames);

    QMutex m_mutex;
    bool m_closing = false;
    // The smallest free-list length that a take left since the last trim:
    // that many frames were not needed in the whole interval.
    int m_lowWater = 0;
    const int m_classSize;
    std::atomic<int> m_created{0};
    std::atomic<int> m_inUse{0};
    std::atomic<int> m_freeCount{0};
    // Oldest first: the back is the frame returned last.
    std::vector<QMediaFrame*> m_free;
};
