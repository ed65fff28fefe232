#pragma once

#include <QString>
#include <QtPlugin>

// The operator's current device, video channel and audio channel, by name.
// The slot order is binding for plug-ins.
class CurrentItemInterface
{
public:
    virtual ~CurrentItemInterface() = default;
    virtual void setDevice(const QString& device) = 0;
    virtual QString device() = 0;
    virtual void setVideoChannel(const QString& channel) = 0;
    virtual QString videoChannel() = 0;
    virtual void setAudioChannel(const QString& channel) = 0;
    virtual QString audioChannel() = 0;
};

Q_DECLARE_INTERFACE(CurrentItemInterface, "com.ordex.Kov.CurrentItemInterface/1.0")
