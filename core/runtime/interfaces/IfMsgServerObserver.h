#pragma once

class IfMsgSocket;

// Implemented by the user of a message server. Called on the network thread.
class IfMsgServerObserver
{
public:
    // A connection was accepted. The server releases its own reference after
    // the call: an observer that keeps the socket adds a reference.
    virtual void onConnection(int serverId, IfMsgSocket* socket) = 0;
    // The server's state changed to `state` (see IfMsgServer::State).
    virtual void onState(int serverId, int state) = 0;

protected:
    ~IfMsgServerObserver() = default;
};
