#pragma once

#include <QtGlobal>

class IfMediaStream;

// Told by a media stream that its next time changed between validity states
// or that a seek completed. No identifier: it is never asked for.
//
// A stream may call its observer while it holds its own lock, and the call
// may come from any thread. An observer may read the stream from inside the
// call, but it must never wait there for a lock that a caller of the stream
// may hold while it calls into the stream (a player's own mutex, for
// instance): that caller waits for the stream's lock while the observer
// waits for the caller's. Hand such work to the owner's thread instead.
class IfMediaStreamObserver
{
public:
    // `nextTime` is the stream's new next time. Implementations return true.
    virtual bool onStreamChanged(IfMediaStream* stream, qint64 nextTime) = 0;

protected:
    ~IfMediaStreamObserver() = default;
};
