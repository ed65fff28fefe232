#pragma once

#include <QColor>

class IfFrame;
class IfFrameAllocator;

// The eight 75% colour bars, left to right: white, yellow, cyan, green,
// magenta, red, blue, black; each channel 191 or 0.
class TestColourBars
{
public:
    static constexpr int Count = 8;

    static QColor colour(int bar);
    // A YUV 4:2:0 picture of the bars (BT.601 studio range) from the
    // allocator, with a border as decoded frames have; one reference for the
    // caller, null when the allocator refused.
    static IfFrame* frame(IfFrameAllocator* allocator, int width, int height);
};
