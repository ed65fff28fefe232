#pragma once

// What an audio channel observer calls when its channel gained its first or
// lost its last subscriber of a kind: the observer's tag (its channel
// index). Called on the observer's scheduler.
class IfAudioChannelObserverHandler
{
public:
    virtual ~IfAudioChannelObserverHandler() = default;
    virtual void handle(int tag) = 0;
};
