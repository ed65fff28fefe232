#include "OvraSimPicture.h"

#include <algorithm>
#include <cstring>

namespace ovrasim {

namespace {

// Far enough apart that a lossy encoder cannot blur one into the next.
constexpr uint8_t kLuma[8] = {40, 65, 90, 115, 140, 165, 190, 215};
constexpr uint8_t kChroma[4][2] = {{128, 128}, {90, 170}, {170, 90}, {90, 90}};

void fill(uint8_t* plane, int stride, int x, int y, int width, int height, uint8_t value)
{
    for (int row = y; row < y + height; ++row)
        std::memset(plane + size_t(row) * size_t(stride) + size_t(x), value, size_t(width));
}

} // namespace

OvraSimColour OvraSimPicture::background(int camera)
{
    const int index = ((camera % 32) + 32) % 32;
    OvraSimColour colour;
    colour.y = kLuma[index % 8];
    colour.u = kChroma[index / 8][0];
    colour.v = kChroma[index / 8][1];
    return colour;
}

OvraSimColour OvraSimPicture::marker()
{
    return {235, 128, 128};
}

int OvraSimPicture::bandHeight(int width, int height)
{
    // A multiple of 8 so that the marker's chroma and its macroblocks stay
    // inside the band.
    const int side = std::min(width, height) / 8;
    return std::max(8, side - side % 8);
}

OvraSimRect OvraSimPicture::markerRect(int frameIndex, int width, int height)
{
    const int side = bandHeight(width, height);
    const int travel = std::max(1, width - side + 1);
    const int step = std::max(2, side / 4) & ~1;
    OvraSimRect rect;
    rect.x = int((int64_t(std::max(0, frameIndex)) * step) % travel) & ~1;
    rect.y = 0;
    rect.width = side;
    rect.height = side;
    return rect;
}

void OvraSimPicture::render(int camera, int frameIndex, int width, int height,
                            uint8_t* y, int yStride, uint8_t* u, int uStride, uint8_t* v, int vStride)
{
    const OvraSimColour back = background(camera);
    const OvraSimColour mark = marker();
    fill(y, yStride, 0, 0, width, height, back.y);
    fill(u, uStride, 0, 0, width / 2, height / 2, back.u);
    fill(v, vStride, 0, 0, width / 2, height / 2, back.v);
    const OvraSimRect r = markerRect(frameIndex, width, height);
    fill(y, yStride, r.x, r.y, r.width, r.height, mark.y);
    fill(u, uStride, r.x / 2, r.y / 2, r.width / 2, r.height / 2, mark.u);
    fill(v, vStride, r.x / 2, r.y / 2, r.width / 2, r.height / 2, mark.v);
}

} // namespace ovrasim
