#pragma once

#include "IfCmdSocket.h"
#include "IfMsgSocketObserver.h"
#include "QCoreCallback.h"
#include "QCoreRefCounted.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>

#include <memory>
#include <string>

class IfApp;
class IfCmdSocketObserver;
class IfTaskQueue;
class QCoreTask;
class QMsgSocket;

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
//
// A command sent from here fails when no byte has come from the peer for
// kAnswerTimeoutMs while it waits (a long answer still arriving keeps it
// waiting): the peer is told it failed, and the observer hears of the fault
// as state 4 (error), with errorText() saying what ran out. The owner then
// closes the connection as after any other fault.
class QCmdSocket final : public QCoreRefCounted<IfCmdSocket>, public IfMsgSocketObserver
{
    Q_DISABLE_COPY(QCmdSocket)

public:
    enum FrameType : quint32 { MessageFrame = 1, CommandFrame = 2, ResponseFrame = 3 };
    enum Result : qint32 { ResultSucceeded = 1, ResultFailed = 2, ResultCancelled = 3 };
    static constexpr int kIdLength = 16;
    // The socket id this socket observes its message socket under.
    static constexpr int kSocketId = 1;
    // How long a command of ours waits without a byte from the peer.
    static constexpr qint64 kAnswerTimeoutMs = 30000;

    // Adds a reference to `socket` and observes it. Completion callbacks are
    // queued on `callbackQueue`, or run directly in the completing thread
    // when it is null. The answer time-out needs a queue that is a task
    // scheduler; tests shorten it, and 0 or less switches it off.
    QCmdSocket(IfApp* app, IfMsgSocket* socket, IfTaskQueue* callbackQueue, IfCmdSocketObserver* observer,
               qint64 answerTimeoutMs = kAnswerTimeoutMs);
    ~QCmdSocket() override;

    // What the last fault was: the answer time-out once it struck, the
    // message socket's error text otherwise.
    const char* errorText();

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
        // For a command sent from here: since when it waits with nothing
        // moving for it, by the task library's clock; -1 for a command of
        // the peer.
        qint64 idleSince = -1;
        // Where its frame ends in the bytes going out (see
        // QMsgSocket::queuedBytes): until they are out, bytes leaving count
        // as movement for it.
        quint64 frameEnd = 0;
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
    // Starts watching the answers unless it does already.
    void watchAnswers();
    // The watch's step: a command of ours waits with nothing moving for it
    // from when it was sent; bytes arriving, and bytes of its own frame
    // still leaving, start its wait anew. One that waited the time-out
    // fails; otherwise the watch looks again a little later.
    void checkAnswers();
    void answerTimedOut(const QByteArray& requestId);
    // The frame being handed over, held by our message socket in a block
    // that may be taken over, when `data` is its start; null otherwise.
    QByteArray* receivedFrame(const uchar* data);
    // Grows whenever bytes or frames come in.
    quint64 receivedProgress() const;
    quint64 sentProgress() const;

    IfApp* m_app;
    IfMsgSocket* m_socket; // one reference
    QCoreCallback m_callbacks;
    QMutex m_mutex;
    IfCmdSocketObserver* m_observer;
    QHash<QByteArray, Pending> m_pending;

    // The answer watch; on the network thread only. The message socket as
    // ours shows bytes of a frame still arriving; any other shows frames.
    QMsgSocket* m_transport;
    qint64 m_answerTimeoutMs;
    std::unique_ptr<QCoreTask> m_answerWatch;
    bool m_watching = false;
    quint64 m_framesReceived = 0;
    // What the watch saw at its last look.
    quint64 m_lastReceived = 0;
    quint64 m_lastSent = 0;
    std::string m_timeoutText;
};
