#pragma once

#include "IfObjectProxyService.h"

#include <QSize>
#include <QString>

class IfFrame;
class IfNotify;

// The provider's side of a video channel. A provider sets the stream count,
// attaches, subscribes to the size and subscription notifiers, reports
// name, PTZ type, presets and states and feeds the streams; at the end it
// detaches. Stream indexes above 3 are ignored.
class IfVideoChannelService : public IfObjectProxyService
{
public:
    static constexpr const Uuid& IID = IID_IfVideoChannelService;

    // A stream's requested size changed: object the channel, data the
    // stream index (see NotifyData.h).
    virtual IfNotify* sizeNotify() = 0;
    // A stream gained its first or lost its last live or other subscriber:
    // object the channel, data the stream index.
    virtual IfNotify* subscriptionNotify() = 0;
    virtual void setName(const QString& name) = 0;
    // Clamped to 1..3; refused while a provider is attached.
    virtual bool setStreamCount(int count) = 0;
    virtual bool streamHasLive(unsigned index) = 0;
    virtual bool streamHasOther(unsigned index) = 0;
    virtual bool streamHasAny(unsigned index) = 0;
    // (-1, -1) for an index above 3.
    virtual QSize streamRequestedSize(unsigned index) = 0;
    // The stream's new current frame (a decoded picture or a status text).
    virtual void setStreamFrame(unsigned index, IfFrame* frame) = 0;
    // A coded frame as received, for the stream's coded-data subscribers
    // and its rate meter.
    virtual void publishStreamData(unsigned index, IfFrame* frame) = 0;
    virtual void setPtzType(int type) = 0;
    virtual void setMotion(int motion) = 0;
    virtual void setStatusKnown(int known) = 0;
    virtual void setSignal(bool signal) = 0;
    virtual void setStreamStopped(unsigned index, bool stopped) = 0;
    virtual void setPresetName(int preset, const QString& name) = 0;
    virtual void removePreset(int preset) = 0;
    virtual void setMotionWindowCount(int count) = 0;
    // The size of the stream's pictures as they were coded, before the
    // decoder scaled them to what the subscribers asked for; given before
    // the picture it belongs to becomes the current frame.
    virtual void setStreamPictureSize(unsigned index, int width, int height) = 0;

protected:
    ~IfVideoChannelService() = default;
};
