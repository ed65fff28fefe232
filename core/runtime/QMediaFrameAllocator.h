#pragma once

#include "IfFrameAllocator.h"

#include <array>
#include <memory>

class QMediaFrameAllocatedList;

// The frame allocator of the application: 14 pooled size classes of 1 KiB
// << k (1 KiB to 8 MiB); larger requests up to 128 MiB get frames of their
// own that are destroyed with their last reference.
class QMediaFrameAllocator final : public IfFrameAllocator
{
    Q_DISABLE_COPY(QMediaFrameAllocator)

public:
    static constexpr int ClassCount = 14;
    static constexpr int SmallestClass = 1024;
    static constexpr int LargestClass = SmallestClass << (ClassCount - 1);
    static constexpr int LargestFrame = 1 << 27;

    QMediaFrameAllocator();
    ~QMediaFrameAllocator() override;

    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    bool alloc(int size, IfFrame** out) override;
    bool allocVideo(IfFrame** out, int width, int height, int border) override;
    bool allocAudio(IfFrame** out, int sampleCount, int sampleRate) override;
    bool allocText(IfFrame** out, const QString& text) override;
    int framesInUse() override;
    int freeFrames() override;
    qint64 totalBytes() override;
    void trim() override;

    // The class that serves `size` bytes, -1 above the largest class.
    static int classOf(int size);

    virtual bool _query(const Uuid& id, void** out);

private:
    std::array<std::shared_ptr<QMediaFrameAllocatedList>, ClassCount> m_lists;
};
