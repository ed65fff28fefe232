#pragma once

#include "IfUnknownObject.h"

// The plane layout of a frame: byte offset of the first visible pixel and the
// bytes per row of planes 0, 1 and 2. Part of its frame and living as long as
// it; references taken on it never free it.
class IfFrameRaw : public IfUnknownObject
{
public:
    static constexpr const Uuid& IID = IID_IfFrameRaw;

    // Returns the value set.
    virtual int setOffset(int plane, int value) = 0;
    virtual int offset(int plane) = 0;
    virtual void setStride(int plane, int value) = 0;
    virtual int stride(int plane) = 0;
    // Copies the three offsets and strides; false for a null source.
    virtual bool copyFrom(IfFrameRaw* other) = 0;
    virtual ~IfFrameRaw() = default;
};
