#pragma once

#include "PixkernExport.h"

#include <QtGlobal>

class IfFrame;

// The three planes of a YUV 4:2:0 picture frame, checked against the frame's
// buffer so that no conversion reads or writes outside it.
class PIXKERN_EXPORT QFramePlanes
{
public:
    // False unless the frame is a picture (format 0) of at least 1 x 1 whose
    // planes, as its offsets and strides say, lie inside its buffer. A
    // picture of odd size whose last half-height chroma row or column lies
    // outside is taken one pixel smaller in that direction.
    bool assign(IfFrame* frame);

    unsigned char* plane(int index) const { return m_plane[index]; }
    int stride(int index) const { return m_stride[index]; }
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    bool fits(int width, int height) const;

    unsigned char* m_base = nullptr;
    qint64 m_capacity = 0;
    qint64 m_offset[3] = {0, 0, 0};
    unsigned char* m_plane[3] = {nullptr, nullptr, nullptr};
    int m_stride[3] = {0, 0, 0};
    int m_width = 0;
    int m_height = 0;
};
