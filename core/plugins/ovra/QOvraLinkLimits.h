#pragma once

#include <QString>
#include <QtGlobal>

class IfApp;
class IfMsgSocket;

// What every connection to a recording server is held to. A server may
// stall without closing: a login that gets no complete reply within the
// stall time-out fails, and a record whose first byte arrived and which is
// not complete within it ends the connection; both are then rebuilt as after
// a socket error. Silence between whole records is no fault: a camera
// without signal may send nothing for long.
//
// No record of a recording server is larger than a video frame record of
// the largest payload taken (the archive's header being the longer one): a
// longer one ends the connection before anything is read or allocated for
// it, so that a peer cannot make each of a server's many connections hold a
// frame of the sockets' general limit.
class QOvraLinkLimits
{
public:
    static constexpr qint64 kDefaultStallTimeoutMs = 30000;
    static constexpr quint32 kMaxRecordLength = 16 * 1024 * 1024 + 64;

    // The option "ovraStallTimeout" (milliseconds); anything but a positive
    // number gives the default.
    static qint64 stallTimeoutMs(IfApp* app);

    // Gives a message socket of our own the record deadline and the record
    // length limit (never above the limit it has). Other sockets (test
    // doubles) are left as they are.
    static void guard(IfMsgSocket* socket, qint64 stallTimeoutMs);
    // The socket's last error was the record deadline.
    static bool recordTimedOut(IfMsgSocket* socket);

    static QString loginTimedOutText();

private:
    QOvraLinkLimits() = delete;
};
