#pragma once

class QColor;

// A colour as BT.601 studio-range YUV levels, the way decoded frames carry it.
struct TestYuvColour
{
    int y;
    int u;
    int v;

    // The nearest levels of an RGB colour.
    static TestYuvColour fromRgb(const QColor& colour);
};
