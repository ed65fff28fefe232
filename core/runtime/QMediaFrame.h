#pragma once

#include "IfFrame.h"
#include "QMediaFrameMeta.h"
#include "QMediaFrameRaw.h"

#include <atomic>
#include <memory>

class QMediaFrameAllocatedList;

// A frame of the frame allocator: a fixed buffer from the media library with
// its raw and meta parts. A pooled frame goes back to its size class when its
// last reference goes; an unpooled one (no class) is destroyed then.
class QMediaFrame final : public IfFrame
{
    Q_DISABLE_COPY(QMediaFrame)

public:
    // Allocates `capacity` bytes; check isValid afterwards.
    QMediaFrame(std::shared_ptr<QMediaFrameAllocatedList> list, int capacity);
    ~QMediaFrame() override;

    bool isValid() const { return m_buffer != nullptr; }

    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    int incRef() override;
    int decRef() override;
    unsigned char* data() override { return m_buffer; }
    void setSize(int size) override { m_size = size; }
    int size() override { return m_size; }
    IfFrameRaw* raw() override { return &m_raw; }
    IfFrameMeta* meta() override { return &m_meta; }
    int capacity() override { return m_capacity; }

    QMediaFrameMeta& metaPart() { return m_meta; }

    virtual bool _query(const Uuid& id, void** out);

private:
    std::atomic<int> m_refCount{0};
    std::shared_ptr<QMediaFrameAllocatedList> m_list;
    int m_size = 0;
    int m_capacity;
    unsigned char* m_buffer;
    QMediaFrameRaw m_raw;
    QMediaFrameMeta m_meta;
};
