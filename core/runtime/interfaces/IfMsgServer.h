#pragma once

#include "IfUnknownObject.h"

#include <QtGlobal>

// Accepts TCP connections and hands each one over as a message socket. Every
// call is made on the network thread, and every callback arrives there.
class IfMsgServer : public IfUnknownObject
{
public:
    static constexpr const Uuid& IID = IID_IfMsgServer;

    enum State { Idle = 0, Listening = 1, Error = 2, Closed = 3 };

    virtual int id() = 0;
    // Listens on every IPv4 address of the machine; a listener for this
    // machine only names 127.0.0.1 with the other form.
    virtual bool listen(quint16 port) = 0;
    // Listens on one address, IPv4 or IPv6 in text form.
    virtual bool listen(const char* address, quint16 port) = 0;
    // The port last given to listen.
    virtual quint16 port() = 0;
    virtual int state() = 0;
    virtual void close() = 0;
    virtual const char* errorText() = 0;

protected:
    ~IfMsgServer() = default;
};
