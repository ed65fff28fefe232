#pragma once

#include "IfObjectProxyService.h"

#include <QString>

class IfFrame;
class IfNotify;

// The provider's side of an audio channel: it publishes every coded frame
// and decodes only while live subscribers exist.
class IfAudioChannelService : public IfObjectProxyService
{
public:
    static constexpr const Uuid& IID = IID_IfAudioChannelService;

    virtual void setName(const QString& name) = 0;
    virtual bool hasLiveSubscribers() = 0;
    virtual bool hasOtherSubscribers() = 0;
    virtual bool hasSubscribers() = 0;
    // A decoded frame; null is ignored.
    virtual void publishFrame(IfFrame* frame) = 0;
    // A coded frame; null is ignored.
    virtual void publishData(IfFrame* frame) = 0;
    // Notified, with the channel as object, when the first subscription of
    // a kind came or the last one went.
    virtual IfNotify* subscriptionNotify() = 0;

protected:
    ~IfAudioChannelService() = default;
};
