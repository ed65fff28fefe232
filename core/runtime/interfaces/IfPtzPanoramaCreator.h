#pragma once

#include <QtGlobal>

// Blends YUV 4:2:0 pictures into one panorama that wraps around horizontally,
// each pixel the weighted mean of the pictures that covered it, the centres
// of the pictures weighing most.
class IfPtzPanoramaCreator
{
public:
    // Blends one picture with its top-left corner at column x, row y. The luma
    // stride serves as the picture's width.
    virtual void add(const uchar* planeY, const uchar* planeU, const uchar* planeV, int strideY, int strideUV,
                     int height, int x, int y) = 0;
    // Bytes that render needs for the whole panorama: 4 per pixel.
    virtual int bufferSize() = 0;
    // Writes the panorama row by row as the bytes blue, green, red, 255 per
    // pixel, as many whole pixels as fit into `length`; returns the bytes written.
    virtual int render(uchar* destination, int length) = 0;

    virtual ~IfPtzPanoramaCreator() = default;
};
