#pragma once

#include "PixkernExport.h"

#include <QtGlobal>

class IfFrame;
class IfFrameAllocator;
class QRect;

// Scales YUV 4:2:0 picture frames into new frames of the allocator. The new
// frame has no border; its luma rows are the width rounded up to a multiple
// of 8 (so equal to the width when that is a multiple of 8), its chroma rows
// half the width (rounded up) rounded up to a multiple of 8, planes Y, U, V
// one after the other. Safe from any thread.
class PIXKERN_EXPORT QFrameResizer
{
    Q_DISABLE_COPY(QFrameResizer)

public:
    // Largest side of a scaled picture.
    static constexpr int MaxSide = 16384;

    QFrameResizer();
    ~QFrameResizer();

    // The whole picture at width x height. On true *out holds the new frame
    // with one reference for the caller; the source keeps its meta time,
    // channel and flags in the copy.
    bool scaleFrame(IfFrame* source, IfFrameAllocator* allocator, IfFrame** out, int width, int height);
    // The part `zoom` of the picture, in 1/10000 of its width and height
    // ((0, 0, 10000, 10000) is the whole picture), at width x height.
    bool zoomFrame(IfFrame* source, IfFrameAllocator* allocator, IfFrame** out, int width, int height,
                   const QRect& zoom);
};
