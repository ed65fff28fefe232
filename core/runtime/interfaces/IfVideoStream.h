#pragma once

#include "IfUnknownInterface.h"

#include <QtGlobal>

class IfFrame;
class IfNotify;

// One of the four video streams of a video channel. Consumers subscribe
// with the picture size they need and receive every picture; the provider
// requests the largest wanted width and height from its source. Not
// counted: it lives as long as its channel.
//
// A subscriber is any pointer-sized identity (normally the subscribing
// object's address); it holds one subscription at a time, live (wants
// pictures) or other (wants the stream to run unseen), and unsubscribes
// with the kind it subscribed with.
class IfVideoStream : public IfUnknownInterface
{
public:
    static constexpr const Uuid& IID = IID_IfVideoStream;

    // False when the subscriber is already subscribed.
    virtual bool subscribeLive(void* subscriber, int width, int height) = 0;
    virtual bool subscribeOther(void* subscriber, int width, int height) = 0;
    // A new wanted size; false when the subscriber is not subscribed.
    virtual bool changeSubscription(void* subscriber, int width, int height) = 0;
    virtual bool unsubscribeLive(void* subscriber) = 0;
    virtual bool unsubscribeOther(void* subscriber) = 0;
    virtual bool hasLiveSubscribers() = 0;
    virtual bool hasOtherSubscribers() = 0;
    virtual bool hasSubscribers() = 0;
    // The largest wanted width and height; a null pointer is skipped.
    virtual void requestedSize(int* width, int* height) = 0;
    // Size of the current picture (0 x 0 without one), format of the last
    // coded frame, measured frame rate and bit rate.
    virtual void info(int* width, int* height, int* format, int* fps, qint64* bitrate) = 0;
    // Notified with each coded frame the provider publishes, as the object.
    virtual IfNotify* codedDataNotify() = 0;
    // Notified with each new current frame, as the object.
    virtual IfNotify* frameNotify() = 0;
    // The current frame with one reference for the caller; false without one.
    virtual bool lastFrame(IfFrame** out) = 0;
    virtual bool isStopped() = 0;
    virtual IfNotify* stoppedNotify() = 0;
    virtual ~IfVideoStream() = default;
};
