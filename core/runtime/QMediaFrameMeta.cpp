/*
 * Resets and copies a frame's meta fields and answers queries for the meta interface without
 * taking a reference.
 */
#include "QMediaFrameMeta.h"

#include "QueryAnswer.h"

// Called when a pooled frame returns to its class, so a reused frame starts with no format, size
// or time.
void QMediaFrameMeta::reset()
{
    m_flag = false;
    m_channel = 0;
    m_time = 0;
    m_format = 0;
    m_frameType = false;
    m_userValue = 0;
    m_sampleRate = 0;
    m_sampleCount = 0;
    m_width = 0;
    m_height = 0;
}

bool QMediaFrameMeta::copyFrom(IfFrameMeta* other)
{
    // A null source leaves every field unchanged.
    if (!other)
        return false;
    m_flag = other->flag();
    m_channel = other->channel();
    m_time = other->time();
    m_format = other->format();
    m_frameType = other->frameType();
    m_userValue = other->userValue();
    m_sampleRate = other->sampleRate();
    m_sampleCount = other->sampleCount();
    m_width = other->width();
    m_height = other->height();
    return true;
}

bool QMediaFrameMeta::_query(const Uuid& id, void** out)
{
    if (!out)
        return false;
    if (id == IfUnknownInterface::IID || id == IfFrameMeta::IID)
        return QueryAnswer::give<IfFrameMeta>(out, this);
    return QueryAnswer::refuse(out);
}
