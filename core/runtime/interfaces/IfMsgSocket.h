#pragma once

#include "IfUnknownObject.h"

#include <QtGlobal>

class IfMsgSocketObserver;

// A TCP connection cut into frames: a little-endian 32-bit type, a 32-bit
// length and the payload. Every call is made on the network thread, and every
// callback arrives there.
class IfMsgSocket : public IfUnknownObject
{
public:
    static constexpr const Uuid& IID = IID_IfMsgSocket;

    enum State { Idle = 0, Connecting = 1, Connected = 2, Closed = 3, Error = 4 };

    virtual int id() = 0;
    virtual int state() = 0;
    // The text of the last error, empty before any; valid until the next one.
    virtual const char* errorText() = 0;
    virtual void setObserver(IfMsgSocketObserver* observer, int id) = 0;
    // SO_SNDBUF and SO_RCVBUF of the TCP socket; a failure is an error.
    virtual void setSendBufferSize(int bytes) = 0;
    virtual void setReceiveBufferSize(int bytes) = 0;
    // Queues one frame; false when the send buffer has no room for it.
    virtual bool send(quint32 type, const void* data, quint32 length) = 0;
    // Resolves and connects; the outcome arrives through onState.
    virtual void connect(const char* host, quint16 port) = 0;
    // Orderly shutdown, then close.
    virtual void disconnect() = 0;
    // Closes at once and drops the observer.
    virtual void close() = 0;

protected:
    ~IfMsgSocket() = default;
};
