/*
 * Small helpers over libavutil and libswscale: av_malloc buffers with a matching free, a checked
 * byte copy, and conversion of a YUV 4:2:0 frame into a caller's packed RGB24 or RGBA buffer. Both
 * conversions go through toPacked, which validates the frame with QFramePlanes, checks the row
 * length, and leases a same-size context from QSwsContextCache.
 */
#include "QFrameUtils.h"

#include "QFramePlanes.h"
#include "QSwsContextCache.h"

#include <cstring>

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace {

bool toPacked(IfFrame* frame, unsigned char* buffer, int bytesPerLine, AVPixelFormat format, int bytesPerPixel)
{
    QFramePlanes planes;
    if (!buffer || !planes.assign(frame))
        return false;
    // Each row must hold every pixel, so 640 pixels of RGBA need at least 2560 bytes per line.
    if (qint64(bytesPerLine) < qint64(planes.width()) * bytesPerPixel)
        return false;
    // The exact path writes each row's pixels and nothing behind them; the
    // fast one writes whole blocks, past the end of a caller's row.
    QSwsContextCache::Lease context({planes.width(), planes.height(), AV_PIX_FMT_YUV420P, false,
                                     planes.width(), planes.height(), format, true, SWS_ACCURATE_RND});
    if (!context)
        return false;
    const uint8_t* const source[4] = {planes.plane(0), planes.plane(1), planes.plane(2), nullptr};
    const int sourceStride[4] = {planes.stride(0), planes.stride(1), planes.stride(2), 0};
    uint8_t* const target[4] = {buffer, nullptr, nullptr, nullptr};
    const int targetStride[4] = {bytesPerLine, 0, 0, 0};
    // The result is true only when all rows of the picture were converted.
    return sws_scale(context.get(), source, sourceStride, 0, planes.height(), target, targetStride) == planes.height();
}

} // namespace

unsigned char* QFrameUtils::alloc(int bytes)
{
    // A size of zero or less gives null without calling av_malloc.
    if (bytes <= 0)
        return nullptr;
    return static_cast<unsigned char*>(av_malloc(static_cast<size_t>(bytes)));
}

void QFrameUtils::free(void* block)
{
    av_free(block);
}

bool QFrameUtils::copy(const void* source, void* destination, int count)
{
    if (count < 0)
        return false;
    // An empty copy succeeds even with null pointers, since those are checked only after this.
    if (count == 0)
        return true;
    if (!source || !destination)
        return false;
    // Callers pass separate ranges; memmove keeps an overlap harmless.
    std::memmove(destination, source, static_cast<size_t>(count));
    return true;
}

bool QFrameUtils::toRgbBuffer(IfFrame* frame, unsigned char* buffer, int bytesPerLine)
{
    return toPacked(frame, buffer, bytesPerLine, AV_PIX_FMT_RGB24, 3);
}

bool QFrameUtils::toArgbBuffer(IfFrame* frame, unsigned char* buffer, int bytesPerLine)
{
    return toPacked(frame, buffer, bytesPerLine, AV_PIX_FMT_RGBA, 4);
}
