#pragma once

// What a video channel observer calls when its channel tells that a stream's
// requested size or its subscriptions changed: the observer's tag (its
// channel index) and the stream index. Called on the observer's scheduler.
class IfVideoChannelObserverHandler
{
public:
    virtual ~IfVideoChannelObserverHandler() = default;
    virtual void handle(int tag, int value) = 0;
};
