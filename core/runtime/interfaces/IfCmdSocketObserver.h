#pragma once

class IfCmd;
class IfMsg;
class QString;

// Implemented by the owner of a command socket; no identifier, never counted.
class IfCmdSocketObserver
{
public:
    // A command arrived from the peer (still pending), or the peer's result
    // ended one of this side's commands.
    virtual void onCommand(int socketId, const QString& objectName, IfCmd* command) = 0;
    // A one-way message arrived from the peer.
    virtual void onMessage(int socketId, const QString& objectName, IfMsg* message) = 0;
    // The message socket changed state (see IfMsgSocket::State).
    virtual void onState(int socketId, int state) = 0;

protected:
    ~IfCmdSocketObserver() = default;
};
