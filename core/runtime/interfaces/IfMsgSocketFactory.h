#pragma once

class IfMsgSocket;
class IfMsgSocketObserver;

// Creates message sockets on the network thread's socket service.
class IfMsgSocketFactory
{
public:
    // A new socket with one reference for the caller goes to *out. False when
    // `out` is null or TLS is asked for and no TLS context is configured.
    virtual bool create(int id, IfMsgSocketObserver* observer, IfMsgSocket** out, bool tls) = 0;

protected:
    ~IfMsgSocketFactory() = default;
};
