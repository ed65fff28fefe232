#pragma once

#include <QtGlobal>

// Implemented by the user of a message socket. Called on the network thread.
class IfMsgSocketObserver
{
public:
    // One received frame; `data` is valid only during the call and is not to
    // be read when `length` is 0.
    virtual void onData(int socketId, quint32 type, const void* data, quint32 length) = 0;
    // The socket's state changed to `state` (see IfMsgSocket::State).
    virtual void onState(int socketId, int state) = 0;

protected:
    ~IfMsgSocketObserver() = default;
};
