#pragma once

#include "IfUnknownObject.h"

#include <QtGlobal>

class IfCmd;
class IfMsg;
class IfMsgSocket;
class QString;

// A framed message socket turned into a channel of one-way messages, commands
// with a request id, and the final results of commands, in both directions.
// The sender of a command watches the command's own state and notifier; the
// owner of the socket learns of arrivals and state changes through its
// IfCmdSocketObserver.
class IfCmdSocket : public IfUnknownObject
{
public:
    static constexpr const Uuid& IID = IID_IfCmdSocket;

    // Connects the message socket; the outcome arrives through onState.
    virtual void connect(const char* host, quint16 port) = 0;
    // Cancels every pending command, shuts the connection down in order and
    // drops the observer.
    virtual void disconnect() = 0;
    // Cancels every pending command, closes at once (the observer still sees
    // the closed state) and drops the observer.
    virtual void close() = 0;
    // Files the command as pending and sends its request to the peer's
    // object `objectName`; the peer's result completes it.
    virtual void sendCommand(const QString& objectName, IfCmd* command) = 0;
    // Sends a one-way message to the peer's object `objectName`.
    virtual void sendMessage(const QString& objectName, IfMsg* message) = 0;
    // The message socket, without a reference.
    virtual IfMsgSocket* messageSocket() = 0;

protected:
    ~IfCmdSocket() = default;
};
