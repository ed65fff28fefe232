#pragma once

#include "IfObjectProxy.h"

#include <QString>

class IfNotify;

// The client side of a device's audio source. A consumer that wants to
// hear it subscribes live, then to the decoded frames; it unsubscribes in
// the reverse order, with the kind it subscribed with.
class IfAudioChannel : public IfObjectProxy
{
public:
    static constexpr const Uuid& IID = IID_IfAudioChannel;

    virtual QString name() = 0;
    // Always true. The first subscription of a kind notifies the provider.
    virtual bool subscribeLive() = 0;
    virtual bool subscribeOther() = 0;
    // True while subscriptions of the kind remain; the last one notifies
    // the provider.
    virtual bool unsubscribeLive() = 0;
    virtual bool unsubscribeOther() = 0;
    // Of the last frame published (0 and 0 before any); a null pointer is
    // skipped.
    virtual void format(int* sampleRate, int* sampleCount) = 0;
    // Notified with each coded audio frame, as the object.
    virtual IfNotify* codedDataNotify() = 0;
    // Notified with each decoded audio frame, as the object.
    virtual IfNotify* frameNotify() = 0;
    virtual ~IfAudioChannel() = default;
};
