#pragma once

#include "IfUnknownObject.h"

class IfFrameRaw;
class IfFrameMeta;

// A counted media buffer: a picture, a block of sound or a status text.
// incRef and decRef return nonzero while references remain and 0 when the
// last one went.
class IfFrame : public IfUnknownObject
{
public:
    static constexpr const Uuid& IID = IID_IfFrame;

    virtual unsigned char* data() = 0;
    // Bytes in use; not compared with the capacity.
    virtual void setSize(int size) = 0;
    virtual int size() = 0;
    // Parts of the frame; no reference is taken.
    virtual IfFrameRaw* raw() = 0;
    virtual IfFrameMeta* meta() = 0;
    virtual int capacity() = 0;
    virtual ~IfFrame() = default;
};
