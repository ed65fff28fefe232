#pragma once

#include "IfUnknownInterface.h"

#include <QtGlobal>

// What a frame holds: its format, picture size, time, channel and audio
// fields. Part of its frame; not counted.
class IfFrameMeta : public IfUnknownInterface
{
public:
    static constexpr const Uuid& IID = IID_IfFrameMeta;

    // Formats of the frames themselves; coded video carries the codec number
    // of its packet instead.
    static constexpr int FormatYuv420 = 0;
    static constexpr int FormatAudio = -1;
    static constexpr int FormatText = 20;

    virtual void setFlag(bool flag) = 0;
    virtual void setChannel(int channel) = 0;
    virtual void setTime(qint64 msecs) = 0;
    virtual void setFormat(int format) = 0;
    virtual void setFrameType(bool frameType) = 0;
    virtual void setUserValue(int value) = 0;
    virtual void setWidth(int width) = 0;
    virtual void setHeight(int height) = 0;
    virtual void setSampleCount(int count) = 0;
    virtual void setSampleRate(int rate) = 0;
    virtual bool flag() = 0;
    virtual qint64 time() = 0;
    virtual int channel() = 0;
    virtual int format() = 0;
    virtual bool frameType() = 0;
    virtual int userValue() = 0;
    virtual int width() = 0;
    virtual int height() = 0;
    virtual int sampleRate() = 0;
    virtual int sampleCount() = 0;
    // Every field back to 0.
    virtual void reset() = 0;
    // Copies all ten fields; false for a null source.
    virtual bool copyFrom(IfFrameMeta* other) = 0;
    virtual ~IfFrameMeta() = default;
};
