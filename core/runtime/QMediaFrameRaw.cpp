/*
 * Holds three planes' offsets and strides with range-checked access, and a reference count that
 * only reports.
 */
#include "QMediaFrameRaw.h"

#include "QueryAnswer.h"

int QMediaFrameRaw::incRef()
{
    m_refCount.fetch_add(1, std::memory_order_relaxed);
    return 1;
}

int QMediaFrameRaw::decRef()
{
    // Returns 0 when this drop leaves the count at zero and 1 otherwise.
    return m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1 ? 0 : 1;
}

int QMediaFrameRaw::setOffset(int plane, int value)
{
    if (isPlane(plane))
        m_offset[plane] = value;
    // The value is returned even when the plane is out of range and nothing was stored.
    return value;
}

int QMediaFrameRaw::offset(int plane)
{
    return isPlane(plane) ? m_offset[plane] : 0;
}

void QMediaFrameRaw::setStride(int plane, int value)
{
    if (isPlane(plane))
        m_stride[plane] = value;
}

int QMediaFrameRaw::stride(int plane)
{
    return isPlane(plane) ? m_stride[plane] : 0;
}

bool QMediaFrameRaw::copyFrom(IfFrameRaw* other)
{
    if (!other)
        return false;
    for (int plane = 0; plane < PlaneCount; ++plane) {
        m_offset[plane] = other->offset(plane);
        m_stride[plane] = other->stride(plane);
    }
    return true;
}

bool QMediaFrameRaw::_query(const Uuid& id, void** out)
{
    if (!out)
        return false;
    if (id == IfUnknownObject::IID || id == IfFrameRaw::IID)
        return QueryAnswer::giveCounted<IfFrameRaw>(out, this);
    return QueryAnswer::refuse(out);
}
