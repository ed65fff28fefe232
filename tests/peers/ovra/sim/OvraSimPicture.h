#pragma once

#include <cstdint>
#include <string>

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
// decoded frame which camera it came from, and an operator sees a live
// camera: a solid background of a colour of its own (eight luma levels times
// four chroma pairs, distinct for cameras 0..31); a white square that moves
// along the top band from frame to frame; and a dark caption band at the
// bottom, as high as the top band, with the camera's number (from 1) at its
// left and a clock of the stream time (seconds and hundredths, from the
// frame's index and the frame rate) at its right, both in light block
// digits, over a light bar that grows through each second.
// Everything between the two bands is the background alone.
class OvraSimPicture
{
public:
    static OvraSimColour background(int camera);
    static OvraSimColour marker();
    // Height of the top band; the marker never leaves it.
    static int bandHeight(int width, int height);
    // Where the marker is in frame `frameIndex` of the clip (0-based).
    static OvraSimRect markerRect(int frameIndex, int width, int height);
    // The first row of the caption band; the background ends above it.
    static int captionTop(int width, int height);
    // The caption band's ground, and its digits' and bar's colour.
    static OvraSimColour caption();
    static OvraSimColour captionText();
    // The clock's text for a frame: the seconds within the minute (two
    // digits) and the hundredths of the stream time, as "SS.CC".
    static std::string clockText(int frameIndex, int frameRate);
    // Draws frame `frameIndex` of camera `camera`, shot at `frameRate`
    // frames per second, into YUV 4:2:0 planes.
    static void render(int camera, int frameIndex, int frameRate, int width, int height,
                       uint8_t* y, int yStride, uint8_t* u, int uStride, uint8_t* v, int vStride);

private:
    OvraSimPicture() = delete;
};

} // namespace ovrasim
