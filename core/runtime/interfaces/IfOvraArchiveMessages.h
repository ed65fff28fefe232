#pragma once

// The two messages with which an archive stream asks its archive connection,
// on the network thread, to seek and to send frames. They go through the
// connection's object proxy and never leave the process: no binary or XML
// form, no registration with the IO manager.

#include "IfMsgBase.h"

#include <QBitArray>
#include <QtGlobal>

// Request ids carry the seek number in the high 16 bits and the request
// number within that seek in the low 16 bits.
struct QOvraSeek
{
    qint64 time = 0;
    qint32 requestId = 0;
    // Bit i: camera i takes part.
    QBitArray cameras;
};

struct QOvraGetFrames
{
    qint32 requestId = 0;
    // 1 or 99.
    qint32 count = 0;
};

class IfOvraSeekMsg : public IfMsgBase
{
public:
    static constexpr const Uuid& IID = IID_IfOvraSeekMsg;
    using Body = QOvraSeek;

    // Valid while the caller holds a reference.
    virtual Body* body() = 0;

protected:
    ~IfOvraSeekMsg() = default;
};

class IfOvraGetFramesMsg : public IfMsgBase
{
public:
    static constexpr const Uuid& IID = IID_IfOvraGetFramesMsg;
    using Body = QOvraGetFrames;

    virtual Body* body() = 0;

protected:
    ~IfOvraGetFramesMsg() = default;
};
