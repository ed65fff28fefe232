/*
 * Scales all or part of a YUV 4:2:0 frame into a new border-free frame using libswscale. Both
 * public methods check the source with QFramePlanes. zoomFrame first turns its rectangle into an
 * even-origin pixel crop. scale then allocates the target, lays out Y, U and V back to back,
 * converts, and copies the source meta before overriding format and size.
 */
#include "QFrameResizer.h"

#include "IfFrame.h"
#include "IfFrameAllocator.h"
#include "IfFrameMeta.h"
#include "IfFrameRaw.h"
#include "QFramePlanes.h"
#include "QSwsContextCache.h"

#include <QRect>

#include <algorithm>

extern "C" {
#include <libswscale/swscale.h>
}

namespace {

constexpr int kZoomUnits = 10000;
// Vector code may write a little past the last row of a plane.
constexpr int kTailBytes = 64;

// The part of the source picture to scale, in pixels; left and top even so
// that the chroma planes start on the same pixel.
struct Crop
{
    int x;
    int y;
    int width;
    int height;
};

bool scale(const QFramePlanes& planes, const Crop& crop, IfFrame* source, IfFrameAllocator* allocator,
           IfFrame** out, int width, int height)
{
    if (!allocator || !out || width < 1 || height < 1 || width > QFrameResizer::MaxSide
        || height > QFrameResizer::MaxSide)
        return false;
    // Width 17 gives a luma stride of 24.
    const int strideY = (width + 7) & ~7;
    // The chroma planes hold the rounded-up half of an odd width.
    const int strideC = ((width + 1) / 2 + 7) & ~7;
    const int chromaRows = (height + 1) / 2;
    const qint64 planeY = qint64(strideY) * height;
    const qint64 planeC = qint64(strideC) * chromaRows;
    // For 17 x 9: Y is 24 * 9 = 216, chroma stride is (9 + 7) & ~7 = 16 over 5 rows = 80 each, so
    // 376 bytes are used.
    const qint64 used = planeY + 2 * planeC;
    IfFrame* frame = nullptr;
    // The tail bytes are allocated but left out of the size set below.
    if (!allocator->alloc(static_cast<int>(used + kTailBytes), &frame))
        return false;
    frame->setSize(static_cast<int>(used));
    IfFrameRaw* raw = frame->raw();
    raw->setStride(0, strideY);
    raw->setStride(1, strideC);
    raw->setStride(2, strideC);
    raw->setOffset(0, 0);
    raw->setOffset(1, static_cast<int>(planeY));
    raw->setOffset(2, static_cast<int>(planeY + planeC));

    // Chroma starts at half the crop origin, which is exact because the origin is always even.
    const uint8_t* const from[4] = {
        planes.plane(0) + qint64(crop.y) * planes.stride(0) + crop.x,
        planes.plane(1) + qint64(crop.y / 2) * planes.stride(1) + crop.x / 2,
        planes.plane(2) + qint64(crop.y / 2) * planes.stride(2) + crop.x / 2,
        nullptr,
    };
    const int fromStride[4] = {planes.stride(0), planes.stride(1), planes.stride(2), 0};
    uint8_t* const to[4] = {frame->data(), frame->data() + planeY, frame->data() + planeY + planeC, nullptr};
    const int toStride[4] = {strideY, strideC, strideC, 0};
    QSwsContextCache::Lease context({crop.width, crop.height, AV_PIX_FMT_YUV420P, false,
                                     width, height, AV_PIX_FMT_YUV420P, false});
    // A short row count from sws_scale counts as failure, and the new frame's reference is
    // dropped.
    if (!context || sws_scale(context.get(), from, fromStride, 0, crop.height, to, toStride) != height) {
        frame->decRef();
        return false;
    }
    IfFrameMeta* meta = frame->meta();
    // The source meta is copied first so time, channel and flags carry over; format and size are
    // then set for the new picture.
    meta->copyFrom(source->meta());
    meta->setFormat(IfFrameMeta::FormatYuv420);
    meta->setWidth(width);
    meta->setHeight(height);
    *out = frame;
    return true;
}

} // namespace

QFrameResizer::QFrameResizer() = default;

QFrameResizer::~QFrameResizer() = default;

bool QFrameResizer::scaleFrame(IfFrame* source, IfFrameAllocator* allocator, IfFrame** out, int width, int height)
{
    QFramePlanes planes;
    if (!planes.assign(source))
        return false;
    return scale(planes, {0, 0, planes.width(), planes.height()}, source, allocator, out, width, height);
}

bool QFrameResizer::zoomFrame(IfFrame* source, IfFrameAllocator* allocator, IfFrame** out, int width, int height,
                              const QRect& zoom)
{
    QFramePlanes planes;
    if (!planes.assign(source))
        return false;
    // The zoom rectangle, limited to the picture, in pixels.
    const qint64 left = std::clamp(zoom.x(), 0, kZoomUnits);
    const qint64 top = std::clamp(zoom.y(), 0, kZoomUnits);
    const qint64 right = std::clamp(qint64(zoom.x()) + zoom.width(), left, qint64(kZoomUnits));
    const qint64 bottom = std::clamp(qint64(zoom.y()) + zoom.height(), top, qint64(kZoomUnits));
    Crop crop;
    // For a width of 1920 and left 3333: 1920 * 3333 / 10000 = 639, and rounding down to even
    // gives 638, which widens the crop by one pixel.
    crop.x = static_cast<int>(planes.width() * left / kZoomUnits) & ~1;
    crop.y = static_cast<int>(planes.height() * top / kZoomUnits) & ~1;
    const int cropRight = static_cast<int>(planes.width() * right / kZoomUnits);
    const int cropBottom = static_cast<int>(planes.height() * bottom / kZoomUnits);
    crop.width = cropRight - crop.x;
    crop.height = cropBottom - crop.y;
    // A rectangle that comes to less than one pixel on either side fails.
    if (crop.width < 1 || crop.height < 1)
        return false;
    return scale(planes, crop, source, allocator, out, width, height);
}
