#pragma once

class IfMsgServer;
class IfMsgServerObserver;
class IfMsgSocketObserver;

// Creates message servers on the network thread's socket service.
class IfMsgServerFactory
{
public:
    // A new server with one reference for the caller goes to *out; every
    // socket it accepts reports to `socketObserver`. False when `out` is null
    // or TLS is asked for and no TLS context is configured.
    virtual bool create(int id, IfMsgServerObserver* serverObserver, IfMsgSocketObserver* socketObserver,
                        IfMsgServer** out, bool tls) = 0;

protected:
    ~IfMsgServerFactory() = default;
};
