/*
 * Provides the colour bars and paints them into a frame. colour looks up a bar by index. frame
 * allocates a bordered video frame, converts each bar to YUV once, then fills the luma plane pixel
 * by pixel and the two half-size chroma planes once per pixel pair.
 */
#include "TestColourBars.h"

#include "IfFrame.h"
#include "IfFrameAllocator.h"
#include "QFramePlanes.h"
#include "TestYuvColour.h"

namespace {

constexpr int kBorder = 16;

} // namespace

QColor TestColourBars::colour(int bar)
{
    static const QColor bars[Count] = {{191, 191, 191}, {191, 191, 0}, {0, 191, 191}, {0, 191, 0},
                                       {191, 0, 191},   {191, 0, 0},   {0, 0, 191},   {0, 0, 0}};
    // Indexes outside 0..7 are clamped, so -1 gives white and 9 gives black.
    return bars[qBound(0, bar, Count - 1)];
}

IfFrame* TestColourBars::frame(IfFrameAllocator* allocator, int width, int height)
{
    IfFrame* frame = nullptr;
    if (!allocator || !allocator->allocVideo(&frame, width, height, kBorder))
        return nullptr;
    QFramePlanes planes;
    if (!planes.assign(frame)) {
        // The frame's reference is dropped when its planes cannot be assigned, so a null result
        // leaves nothing held.
        frame->decRef();
        return nullptr;
    }
    TestYuvColour bars[Count];
    for (int i = 0; i < Count; ++i)
        bars[i] = TestYuvColour::fromRgb(colour(i));
    // The bar comes from x: at a width of 640, x = 100 gives 100*8/640 = 1, yellow, and the last
    // column 639 gives 7.
    auto barAt = [&](int x) { return bars[x * Count / planes.width()]; };
    for (int y = 0; y < planes.height(); ++y) {
        unsigned char* row = planes.plane(0) + y * planes.stride(0);
        for (int x = 0; x < planes.width(); ++x)
            row[x] = static_cast<unsigned char>(barAt(x).y);
    }
    // Chroma rows and columns round up, so an odd size of 5 gets 3. Each chroma sample takes the
    // bar of luma pixel 2x.
    for (int y = 0; y < (planes.height() + 1) / 2; ++y) {
        unsigned char* u = planes.plane(1) + y * planes.stride(1);
        unsigned char* v = planes.plane(2) + y * planes.stride(2);
        for (int x = 0; x < (planes.width() + 1) / 2; ++x) {
            const TestYuvColour yuv = barAt(2 * x);
            u[x] = static_cast<unsigned char>(yuv.u);
            v[x] = static_cast<unsigned char>(yuv.v);
        }
    }
    return frame;
}
