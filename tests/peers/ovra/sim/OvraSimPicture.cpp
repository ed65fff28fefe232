#include "OvraSimPicture.h"

#include <algorithm>
#include <cstdio>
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

// Segments of a block digit, bit 0 to 6: top, upper right, lower right,
// bottom, lower left, upper left, middle.
constexpr uint8_t kSimPictureSegments[10] = {0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f};

// Draws luma only, clipped to the picture; every edge is kept even so that
// the shapes sit on whole chroma samples.
struct SimPictureLuma
{
    uint8_t* plane;
    int stride;
    int width;
    int height;

    void box(int x, int y, int w, int h, uint8_t value) const
    {
        const int left = std::max(0, x) & ~1;
        const int top = std::max(0, y) & ~1;
        const int right = std::min(width, x + w) & ~1;
        const int bottom = std::min(height, y + h) & ~1;
        if (right > left && bottom > top)
            fill(plane, stride, left, top, right - left, bottom - top, value);
    }

    // A character of the caption: a digit, '.' or ':'; returns its advance.
    int glyph(char c, int x, int y, int size, uint8_t value) const
    {
        const int w = (size / 2) & ~1;
        const int t = std::max(2, (size / 8) & ~1);
        if (c == '.') {
            box(x, y + size - t, t, t, value);
            return 2 * t;
        }
        if (c < '0' || c > '9')
            return 0;
        // A one is narrow: its right-hand segments start where it starts.
        if (c == '1')
            x -= w - t;
        const uint8_t on = kSimPictureSegments[c - '0'];
        const int half = (size / 2) & ~1;
        const struct
        {
            int x, y, w, h;
        } segments[7] = {{0, 0, w, t},           {w - t, 0, t, half},  {w - t, half, t, size - half},
                         {0, size - t, w, t},    {0, half, t, size - half}, {0, 0, t, half},
                         {0, half - t / 2, w, t}};
        for (int k = 0; k < 7; ++k)
            if (on & (1u << k))
                box(x + segments[k].x, y + segments[k].y, segments[k].w, segments[k].h, value);
        return c == '1' ? 2 * t + 2 : w + t + 2;
    }

    int text(const std::string& characters, int x, int y, int size, uint8_t value) const
    {
        for (char c : characters)
            x += glyph(c, x, y, size, value);
        return x;
    }
};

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

int OvraSimPicture::captionTop(int width, int height)
{
    return std::max(0, height - bandHeight(width, height));
}

OvraSimColour OvraSimPicture::caption()
{
    return {16, 128, 128};
}

OvraSimColour OvraSimPicture::captionText()
{
    // A light grey rather than the marker's white: the encoder then holds
    // the camera's bit rate as closely as without the caption.
    return {200, 128, 128};
}

std::string OvraSimPicture::clockText(int frameIndex, int frameRate)
{
    const int rate = std::max(1, frameRate);
    const int64_t hundredths = int64_t(std::max(0, frameIndex)) * 100 / rate;
    const int seconds = int((hundredths / 100) % 60);
    const int fraction = int(hundredths % 100);
    char text[8];
    std::snprintf(text, sizeof text, "%02d.%02d", seconds, fraction);
    return text;
}

void OvraSimPicture::render(int camera, int frameIndex, int frameRate, int width, int height,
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

    // The caption band: a flat dark ground, cheap to encode, with light
    // block digits and the second's bar.
    const int top = captionTop(width, height) & ~1;
    const int band = height - top;
    if (band < 2)
        return;
    const OvraSimColour ground = caption();
    fill(y, yStride, 0, top, width, band, ground.y);
    fill(u, uStride, 0, top / 2, width / 2, band / 2, ground.u);
    fill(v, vStride, 0, top / 2, width / 2, band / 2, ground.v);

    const SimPictureLuma luma{y, yStride, width, height};
    const int margin = std::max(2, (band / 8) & ~1);
    const int rate = std::max(1, frameRate);
    const int bar = std::max(2, (margin / 2) & ~1);
    const int inSecond = std::max(0, frameIndex) % rate;
    const uint8_t ink = captionText().y;
    luma.box(0, top, int(int64_t(width) * (inSecond + 1) / rate), bar, ink);

    const int size = (band - 2 * margin - bar) & ~1;
    if (size < 8)
        return;
    const int digitsTop = top + bar + margin;
    char number[8];
    std::snprintf(number, sizeof number, "%02d", (((camera % 100) + 100) % 100) + 1);
    luma.text(number, margin, digitsTop, size, ink);
    const std::string clock = clockText(frameIndex, frameRate);
    // Right-aligned: measured by drawing it off the picture first.
    const SimPictureLuma measure{y, yStride, 0, 0};
    const int clockWidth = measure.text(clock, 0, 0, size, ink);
    luma.text(clock, width - margin - clockWidth, digitsTop, size, ink);
}

} // namespace ovrasim
