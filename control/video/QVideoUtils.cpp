/*
 * Crops a frame to a cell's zoom rectangle and scales it on the CPU to a size bounded by the
 * texture, then uploads the copy. A YUV texture takes it as is; an RGB texture takes it after
 * conversion into a reused buffer of four bytes per pixel. The scaled copy is held only for the
 * upload and released when the call returns.
 */
#include "QVideoUtils.h"

#include "IfFrame.h"
#include "IfFrameMeta.h"
#include "QFrameUtils.h"
#include "QIfPtr.h"
#include "VideoRendererTextureRGBInterface.h"
#include "VideoRendererTextureYUVInterface.h"

#include <QRect>

namespace {

constexpr qint64 kZoomUnits = 10000;

int targetSide(int frameSide, int zoomSide, int textureSide)
{
    // Zoom sides are in 1/10000 of the frame: a 1920-wide frame with zoom width 5000 gives 960.
    // The low bit is cleared to keep sides even, then the side is raised to at least 2 and cut to
    // the texture side rounded down to even.
    qint64 side = (qint64(frameSide) * zoomSide / kZoomUnits) & ~qint64(1);
    side = qMax<qint64>(side, 2);
    return int(qMin<qint64>(side, textureSide & ~1));
}

bool isPicture(IfFrame* frame)
{
    // Only YUV 4:2:0 frames are scaled; anything else yields no copy.
    return frame && frame->meta() && frame->meta()->format() == IfFrameMeta::FormatYuv420;
}

} // namespace

QVideoUtils::QVideoUtils(IfFrameAllocator* allocator)
    : m_allocator(allocator)
{
}

QVideoUtils::~QVideoUtils() = default;

QSize QVideoUtils::targetSize(IfFrame* frame, const QRect& zoom, VideoRendererTextureInterface* texture)
{
    if (!frame || !frame->meta() || !texture)
        return QSize();
    const QSize storage = texture->textureSize();
    return QSize(targetSide(frame->meta()->width(), zoom.width(), storage.width()),
                 targetSide(frame->meta()->height(), zoom.height(), storage.height()));
}

IfFrame* QVideoUtils::zoomed(IfFrame* frame, const QRect& zoom, VideoRendererTextureInterface* texture)
{
    if (!isPicture(frame) || !texture)
        return nullptr;
    const QSize size = targetSize(frame, zoom, texture);
    IfFrame* out = nullptr;
    if (!m_resizer.zoomFrame(frame, m_allocator, &out, size.width(), size.height(), zoom))
        return nullptr;
    return out;
}

bool QVideoUtils::uploadYuv(IfFrame* frame, const QRect& zoom, VideoRendererTextureYUVInterface* texture)
{
    QIfPtr<IfFrame> picture;
    picture.adopt(zoomed(frame, zoom, texture));
    return picture && texture->upload(picture.get());
}

bool QVideoUtils::uploadRgb(IfFrame* frame, const QRect& zoom, VideoRendererTextureRGBInterface* texture)
{
    QIfPtr<IfFrame> picture;
    picture.adopt(zoomed(frame, zoom, texture));
    if (!picture)
        return false;
    const QSize size(picture->meta()->width(), picture->meta()->height());
    const int bytesPerLine = size.width() * 4;
    const int bytes = bytesPerLine * size.height();
    // Rows are packed tightly: 640 by 360 needs 2560 bytes a row, 921600 in all.
    if (m_buffer.size() < bytes)
        m_buffer.resize(bytes);
    // A failed conversion would upload the previous picture's bytes.
    if (!QFrameUtils::toArgbBuffer(picture.get(), reinterpret_cast<unsigned char*>(m_buffer.data()), bytesPerLine))
        return false;
    return texture->uploadRaw(m_buffer.constData(), bytesPerLine, size);
}
