#pragma once

#include "IfCmdSocket.h"
#include "IfMsgSocketObserver.h"
#include "QCoreCallback.h"
#include "QCoreRefCounted.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>

class IfApp;
class IfCmdSocketObserver;
class IfTaskQueue;

// A command channel over one framed message socket. Frame type 1 carries a
// one-way message, type 2 a command under a fresh 16-byte request id, type 3
// the final result of a command. Each side files the commands it sent and
// the commands it received in one pending table; whoever ends a command
// reports the outcome to the other side with a type 3 frame.
//
// The message socket belongs to the network thread, and so does this socket:
// every call, the completion callbacks (queued on the network thread's task
// queue given at construction) and the message socket's callbacks run there.
// The pending table has its own lock all the same, held for table work only.
class QCmdSocket final : public QCoreRefCounted<IfCmdSocket>, public IfMsgSocketObserver
{
    Q_DISABLE_COPY(QCmdSocket)

public:
    enum FrameType : quint32 { MessageFrame = 1, CommandFrame = 2, ResponseFrame = 3 };
    enum Result : qint32 { ResultSucceeded = 1, ResultFailed = 2, ResultCancelled = 3 };
    static constexpr int kIdLength = 16;
    // The socket id this socket observes its message socket under.
    static constexpr int kSocketId = 1;

    // Adds a reference to `socket` and observes it. Completion callbacks are
    // queued on `callbackQueue`, or run directly in the completing thread
    // when it is null.
    QCmdSocket(IfApp* app, IfMsgSocket* socket, IfTaskQueue* callbackQueue, IfCmdSocketObserver* observer);
    ~QCmdSocket() override;

    // IfCmdSocket
    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    void connect(const char* host, quint16 port) override;
    void disconnect() override;
    void close() override;
    void sendCommand(const QString& objectName, IfCmd* command) override;
    void sendMessage(const QString& objectName, IfMsg* message) override;
    IfMsgSocket* messageSocket() override { return m_socket; }

    // IfMsgSocketObserver
    void onData(int socketId, quint32 type, const void* data, quint32 length) override;
    void onState(int socketId, int state) override;

    // Commands in the pending table.
    int pendingCount();

    virtual bool _query(const Uuid& id, void** out);

private:
    struct Pending
    {
        IfCmd* command = nullptr; // one reference
        QString objectName;
    };

    void onMessageFrame(int socketId, const uchar* data, quint32 length);
    void onCommandFrame(int socketId, const uchar* data, quint32 length);
    void onResponseFrame(int socketId, const uchar* data, quint32 length);
    // The completion callback of a pending command.
    void onCompleted(QByteArray requestId);
    // Cancels every pending command and tells the peer; false when there
    // was none.
    bool cancelAll();
    // Takes the entry out of the table; false when there is none.
    bool takePending(const QByteArray& requestId, Pending* out);
    void sendResult(const QByteArray& requestId, qint32 result);
    IfCmdSocketObserver* observer();

    IfApp* m_app;
    IfMsgSocket* m_socket; // one reference
    QCoreCallback m_callbacks;
    QMutex m_mutex;
    IfCmdSocketObserver* m_observer;
    QHash<QByteArray, Pending> m_pending;
};
