#pragma once

#include "QFrameResizer.h"

#include <QByteArray>
#include <QSize>

class IfFrame;
class IfFrameAllocator;
class QRect;
class VideoRendererTextureInterface;
class VideoRendererTextureRGBInterface;
class VideoRendererTextureYUVInterface;

// Turns a YUV 4:2:0 frame of core into the picture of one cell: the cell's
// zoom rectangle (in 1/10000 of the frame) is cropped and scaled on the CPU
// down to the texture, then uploaded as it is, or converted to 32-bit RGBA
// where the GL has no shaders. Used in the display thread; the source frame
// is never changed.
class QVideoUtils
{
    Q_DISABLE_COPY(QVideoUtils)

public:
    explicit QVideoUtils(IfFrameAllocator* allocator);
    virtual ~QVideoUtils();

    // The zoomed part's size in the frame's pixels, even, at least 2, at most
    // the texture's storage: never scaled above the zoomed part's own
    // resolution nor above the texture; the GPU stretches it to the cell.
    static QSize targetSize(IfFrame* frame, const QRect& zoom, VideoRendererTextureInterface* texture);
    bool uploadRgb(IfFrame* frame, const QRect& zoom, VideoRendererTextureRGBInterface* texture);
    bool uploadYuv(IfFrame* frame, const QRect& zoom, VideoRendererTextureYUVInterface* texture);

private:
    // The zoomed and scaled copy from the allocator, with one reference for
    // the caller; null when the frame is no picture or the scaling failed.
    IfFrame* zoomed(IfFrame* frame, const QRect& zoom, VideoRendererTextureInterface* texture);

    IfFrameAllocator* m_allocator;
    QFrameResizer m_resizer;
    // Only grows, so that pictures of a steady size allocate nothing.
    QByteArray m_buffer;
};
