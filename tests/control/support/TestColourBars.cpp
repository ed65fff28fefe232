#include "TestColourBars.h"

#include "IfFrame.h"
#include "IfFrameAllocator.h"
#include "QFramePlanes.h"

#include <cmath>

namespace {

constexpr int kBorder = 16;

struct Yuv
{
    int y;
    int u;
    int v;
};

Yuv toYuv(const QColor& c)
{
    const double r = c.red();
    const double g = c.green();
    const double b = c.blue();
    return {int(std::lround(16.0 + (65.481 * r + 128.553 * g + 24.966 * b) / 255.0)),
            int(std::lround(128.0 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255.0)),
            int(std::lround(128.0 + (112.0 * r - 93.786 * g - 18.214 * b) / 255.0))};
}

} // namespace

QColor TestColourBars::colour(int bar)
{
    static const QColor bars[Count] = {{191, 191, 191}, {191, 191, 0}, {0, 191, 191}, {0, 191, 0},
                                       {191, 0, 191},   {191, 0, 0},   {0, 0, 191},   {0, 0, 0}};
    return bars[qBound(0, bar, Count - 1)];
}

IfFrame* TestColourBars::frame(IfFrameAllocator* allocator, int width, int height)
{
    IfFrame* frame = nullptr;
    if (!allocator || !allocator->allocVideo(&frame, width, height, kBorder))
        return nullptr;
    QFramePlanes planes;
    if (!planes.assign(frame)) {
        frame->decRef();
        return nullptr;
    }
    Yuv bars[Count];
    for (int i = 0; i < Count; ++i)
        bars[i] = toYuv(colour(i));
    auto barAt = [&](int x) { return bars[x * Count / planes.width()]; };
    for (int y = 0; y < planes.height(); ++y) {
        unsigned char* row = planes.plane(0) + y * planes.stride(0);
        for (int x = 0; x < planes.width(); ++x)
            row[x] = static_cast<unsigned char>(barAt(x).y);
    }
    for (int y = 0; y < (planes.height() + 1) / 2; ++y) {
        unsigned char* u = planes.plane(1) + y * planes.stride(1);
        unsigned char* v = planes.plane(2) + y * planes.stride(2);
        for (int x = 0; x < (planes.width() + 1) / 2; ++x) {
            const Yuv yuv = barAt(2 * x);
            u[x] = static_cast<unsigned char>(yuv.u);
            v[x] = static_cast<unsigned char>(yuv.v);
        }
    }
    return frame;
}
