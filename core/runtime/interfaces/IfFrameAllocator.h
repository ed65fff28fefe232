#pragma once

#include "IfUnknownInterface.h"

#include <QtGlobal>

class IfFrame;
class QString;

// Hands out pooled frames. Every alloc* gives *out one reference on success
// and leaves it untouched on failure; `out` must not be null.
class IfFrameAllocator : public IfUnknownInterface
{
public:
    static constexpr const Uuid& IID = IID_IfFrameAllocator;

    // 1 to 2^27 bytes.
    virtual bool alloc(int size, IfFrame** out) = 0;
    // A YUV 4:2:0 picture with `border` pixels around it and rows aligned to
    // 32 bytes; the border is not initialised.
    virtual bool allocVideo(IfFrame** out, int width, int height, int border) = 0;
    // sampleCount 16-bit samples.
    virtual bool allocAudio(IfFrame** out, int sampleCount, int sampleRate) = 0;
    // The text's UTF-16 code units and a terminating zero.
    virtual bool allocText(IfFrame** out, const QString& text) = 0;
    virtual int framesInUse() = 0;
    virtual int freeFrames() = 0;
    virtual qint64 totalBytes() = 0;
    // Frees the pooled frames that stayed idle since the previous trim.
    virtual void trim() = 0;
    virtual ~IfFrameAllocator() = default;
};
