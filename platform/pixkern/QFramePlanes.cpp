/*
 * Checks a YUV 4:2:0 frame's plane offsets and strides against its buffer capacity. assign records
 * the layout first, then fits tests it at the full size and, failing that, with odd sides rounded
 * down to even, before caching the plane pointers and usable size.
 */
#include "QFramePlanes.h"

#include "IfFrame.h"
#include "IfFrameMeta.h"
#include "IfFrameRaw.h"

bool QFramePlanes::assign(IfFrame* frame)
{
    if (!frame || !frame->data())
        return false;
    IfFrameMeta* meta = frame->meta();
    IfFrameRaw* raw = frame->raw();
    if (!meta || !raw || meta->format() != IfFrameMeta::FormatYuv420)
        return false;
    int width = meta->width();
    int height = meta->height();
    if (width < 1 || height < 1)
        return false;
    m_base = frame->data();
    m_capacity = frame->capacity();
    for (int i = 0; i < 3; ++i) {
        m_offset[i] = raw->offset(i);
        m_stride[i] = raw->stride(i);
    }
    if (!fits(width, height)) {
        // A tight layout built for width / 2 chroma columns and height / 2
        // chroma rows has no room for the rounded-up half of an odd size.
        if ((width & 1) && width > 1)
            width &= ~1;
        if ((height & 1) && height > 1)
            height &= ~1;
        if (!fits(width, height))
            return false;
    }
    m_width = width;
    m_height = height;
    for (int i = 0; i < 3; ++i)
        m_plane[i] = m_base + m_offset[i];
    return true;
}

bool QFramePlanes::fits(int width, int height) const
{
    for (int i = 0; i < 3; ++i) {
        // Chroma takes the rounded-up half: a 5 x 3 picture needs 3 chroma columns and 2 chroma
        // rows.
        const qint64 columns = i == 0 ? width : (width + 1) / 2;
        const qint64 rows = i == 0 ? height : (height + 1) / 2;
        if (m_offset[i] < 0 || m_stride[i] < columns)
            return false;
        // The last row needs only its pixels, not a whole stride, so a plane may end right after
        // its final column.
        if (m_offset[i] + (rows - 1) * m_stride[i] + columns > m_capacity)
            return false;
    }
    return true;
}
