#pragma once

#include "IfFrameRaw.h"

#include <QtGlobal>

#include <atomic>

// The raw part of a frame: plane offsets and strides. It has a count of its
// own so that it can be handed out like any counted interface, but the frame
// owns it: the count never frees it.
class QMediaFrameRaw final : public IfFrameRaw
{
    Q_DISABLE_COPY(QMediaFrameRaw)

public:
    static constexpr int PlaneCount = 3;

    QMediaFrameRaw() = default;

    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    int incRef() override;
    int decRef() override;
    // A plane outside 0..2 is ignored on writes and reads as 0.
    int setOffset(int plane, int value) override;
    int offset(int plane) override;
    void setStride(int plane, int value) override;
    int stride(int plane) override;
    bool copyFrom(IfFrameRaw* other) override;

    virtual bool _query(const Uuid& id, void** out);

private:
    static bool isPlane(int plane) { return plane >= 0 && plane < PlaneCount; }

    std::atomic<int> m_refCount{0};
    int m_offset[PlaneCount] = {0, 0, 0};
    int m_stride[PlaneCount] = {0, 0, 0};
};
