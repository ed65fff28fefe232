#pragma once

#include <QtPlugin>

// The states of an archive player, the value of ArchivePlayerInterface::state.
enum ArchivePlayerState
{
    PlayX1 = 0,
    PlayX2 = 1,
    PlayMax = 2,
    PlayBack = 3,
    StepForw = 4,
    StepBack = 5,
    Stopped = 6,
    Error = 7
};

// One archive player: it drives the merged stream of one core archive reader
// and holds the reader's map range. Times are milliseconds since the epoch.
// The commands block their caller until the archive thread ran them; never
// call them from the archive thread.
class ArchivePlayerInterface
{
public:
    virtual bool isSyncing() = 0;
    virtual int state() = 0;
    // The time of the last frame delivered or sought.
    virtual qint64 position() = 0;
    virtual qint64 minTime() = 0;
    virtual qint64 maxTime() = 0;
    virtual bool seek(qint64 time) = 0;
    virtual bool stepForw() = 0;
    virtual bool stepBack() = 0;
    virtual bool playX1() = 0;
    virtual bool playX2() = 0;
    virtual bool playMax() = 0;
    virtual bool playBack() = 0;
    virtual bool stop() = 0;
    // Ignored unless time1 < time2 and the range is shorter than 90 days.
    virtual void setMapRange(qint64 time1, qint64 time2) = 0;
    // (0, 0) until a range was set.
    virtual qint64 mapRangeBegin() = 0;
    virtual qint64 mapRangeEnd() = 0;

protected:
    ~ArchivePlayerInterface() = default;
};

Q_DECLARE_INTERFACE(ArchivePlayerInterface, "com.ordex.Kov.ArchivePlayerInterface/1.0")
