#pragma once

#include "PixkernExport.h"

class IfFrame;

// Frame memory, byte copies and conversion of YUV 4:2:0 pictures to packed
// RGB. Safe from any thread.
class PIXKERN_EXPORT QFrameUtils
{
public:
    // A block of at least `bytes` bytes, aligned for the vector units of the
    // codecs (so decoders may write into it); null for 0 or less or when no
    // memory is left.
    static unsigned char* alloc(int bytes);
    // Releases a block of alloc; null is ignored.
    static void free(void* block);
    // Copies `count` bytes; false for a negative count or a null range.
    static bool copy(const void* source, void* destination, int count);
    // Writes the picture at its own size as rows of bytes red, green, blue,
    // `bytesPerLine` apart. False for a frame that is no picture or a row
    // too short for it.
    static bool toRgbBuffer(IfFrame* frame, unsigned char* buffer, int bytesPerLine);
    // The same with 32-bit pixels, bytes red, green, blue, alpha (255).
    static bool toArgbBuffer(IfFrame* frame, unsigned char* buffer, int bytesPerLine);

private:
    QFrameUtils() = delete;
};
