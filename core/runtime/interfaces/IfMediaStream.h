#pragma once

#include <QtGlobal>

class IfMediaStreamObserver;

// A seekable stream of recorded frames that a player advances one frame at
// a time. Not counted and without identifier: its owner lends it out.
//
// Times are milliseconds since the epoch. The next time is
//   > 0  the time of the frame that step() delivers next,
//     0  a seek is under way and no frame has arrived yet,
//    -1  nothing is available at the moment,
//    -2  the stream cannot deliver (closed, disconnected, mode not served).
class IfMediaStream
{
public:
    static constexpr qint64 kSeeking = 0;
    static constexpr qint64 kNothingNow = -1;
    static constexpr qint64 kCannotDeliver = -2;

    // A time that is neither -1 nor -2.
    static constexpr bool isValidTime(qint64 time) { return time != kNothingNow && time != kCannotDeliver; }

    // False when an observer is already set.
    virtual bool setObserver(IfMediaStreamObserver* observer) = 0;
    // False when `observer` is not the one set.
    virtual bool removeObserver(IfMediaStreamObserver* observer) = 0;
    virtual bool hasObserver() = 0;
    // Span of recorded time the stream can deliver; 0 while it has none.
    virtual qint64 beginTime() = 0;
    virtual qint64 endTime() = 0;
    // The time of the frame last stepped to, or of the last seek.
    virtual qint64 currentTime() = 0;
    // 0 forward, 1 backward.
    virtual void setMode(int mode) = 0;
    virtual int mode() = 0;
    // Positions the stream; its next time is 0 until frames arrive.
    virtual bool seek(qint64 time) = 0;
    virtual qint64 nextTime() = 0;
    // Delivers the next frame to the stream's consumers and advances; false
    // when there is none.
    virtual bool step() = 0;

protected:
    ~IfMediaStream() = default;
};
