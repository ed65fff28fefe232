#pragma once

#include <cstdint>

namespace ovrasim {

struct OvraSimColour
{
    uint8_t y = 0;
    uint8_t u = 128;
    uint8_t v = 128;
};

struct OvraSimRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The picture each simulated camera shows, so that a test can tell from a
// decoded frame which camera it came from: a solid background of a colour of
// its own (eight luma levels times four chroma pairs, distinct for cameras
// 0..31) and a white square that moves along the top band from frame to frame.
// Everything below the band is the background alone.
class OvraSimPicture
{
public:
    static OvraSimColour background(int camera);
    static OvraSimColour marker();
    // Height of the top band; the marker never leaves it.
    static int bandHeight(int width, int height);
    // Where the marker is in frame `frameIndex` of the clip (0-based).
    static OvraSimRect markerRect(int frameIndex, int width, int height);
    // Draws frame `frameIndex` of camera `camera` into YUV 4:2:0 planes.
    static void render(int camera, int frameIndex, int width, int height,
                       uint8_t* y, int yStride, uint8_t* u, int uStride, uint8_t* v, int vStride);

private:
    OvraSimPicture() = delete;
};

} // namespace ovrasim
