/*
 * Stores one frame's metadata as plain fields behind getters and setters, with no lock and no
 * reference count: the frame embeds it, and its query hands out a pointer with give rather than
 * giveCounted. allocVideo, allocAudio and allocText fill it, and reset and copyFrom rewrite every
 * field at once.
 */
#pragma once

#include "IfFrameMeta.h"

// The meta part of a frame: plain fields, all 0 when built and after reset.
class QMediaFrameMeta final : public IfFrameMeta
{
    Q_DISABLE_COPY(QMediaFrameMeta)

public:
    QMediaFrameMeta() = default;

    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    void setFlag(bool flag) override { m_flag = flag; }
    void setChannel(int channel) override { m_channel = channel; }
    // The setter's parameter gives the time in milliseconds, kept in 64 bits.
    void setTime(qint64 msecs) override { m_time = msecs; }
    void setFormat(int format) override { m_format = format; }
    // allocText stores false here; the other allocation paths leave the value that construction or
    // reset gave.
    void setFrameType(bool frameType) override { m_frameType = frameType; }
    void setUserValue(int value) override { m_userValue = value; }
    void setWidth(int width) override { m_width = width; }
    void setHeight(int height) override { m_height = height; }
    void setSampleCount(int count) override { m_sampleCount = count; }
    void setSampleRate(int rate) override { m_sampleRate = rate; }
    bool flag() override { return m_flag; }
    qint64 time() override { return m_time; }
    int channel() override { return m_channel; }
    int format() override { return m_format; }
    bool frameType() override { return m_frameType; }
    int userValue() override { return m_userValue; }
    int width() override { return m_width; }
    int height() override { return m_height; }
    int sampleRate() override { return m_sampleRate; }
    int sampleCount() override { return m_sampleCount; }
    void reset() override;
    bool copyFrom(IfFrameMeta* other) override;

    virtual bool _query(const Uuid& id, void** out);

private:
    bool m_flag = false;
    int m_channel = 0;
    qint64 m_time = 0;
    int m_format = 0;
    bool m_frameType = false;
    int m_userValue = 0;
    int m_sampleRate = 0;
    int m_sampleCount = 0;
    int m_width = 0;
    int m_height = 0;
};
