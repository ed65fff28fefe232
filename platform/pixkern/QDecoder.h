#pragma once

#include "PixkernExport.h"

#include <QtGlobal>

#include <memory>

class IfFrame;
class IfFrameAllocator;
class QCodecDecoder;

// A synchronous video decoder: one coded frame in, its picture out, in the
// calling thread. Used by one thread at a time.
class PIXKERN_EXPORT QDecoder
{
    Q_DISABLE_COPY(QDecoder)

public:
    explicit QDecoder(IfFrameAllocator* allocator);
    ~QDecoder();

    // Decodes a coded frame (formats 1, 2 and 5). True when it finished a
    // picture: *out is then a YUV 4:2:0 frame of the allocator with one
    // reference for the caller. Should a frame finish several pictures,
    // the last one is given.
    bool process(IfFrame* in, IfFrame** out);

private:
    std::unique_ptr<QCodecDecoder> m_codec;
};
