#pragma once

#include "IfMsgSocketObserver.h"
#include "QCoreTask.h"
#include "QIfPtr.h"

#include <QString>

class IfApp;
class IfMsgSocket;
class IfMsgSocketFactory;
class IfTaskScheduler;
class QVideoChannelObserver1;
struct QOvraServerItem;

// Stream 0 or 1 of one camera over a TCP connection of its own, which logs
// in by itself. Started when the stream gains its first subscriber, stopped
// when it loses its last; a stopped stream keeps its connection for the
// close delay ("streamCloseDelay", seconds) so that a viewer who comes back
// soon only switches video on again. A connection that fails while the
// stream is started is rebuilt after kRetryDelayMs.
//
// Records that steer the video (on or off, frame rate) go out only on a
// logged-in connection; the login reply sends the current state, so that
// nothing is queued ahead of the login record.
//
// Everything runs on the network thread; no lock is taken.
class QOvraVideoDirectStream final : public IfMsgSocketObserver
{
    Q_DISABLE_COPY(QOvraVideoDirectStream)

public:
    static constexpr qint64 kRetryDelayMs = 3000;

    // `loginItem` and `observer` stay owned by the caller and must outlive the stream.
    QOvraVideoDirectStream(IfApp* app, IfTaskScheduler* scheduler, IfMsgSocketFactory* sockets,
                           const QOvraServerItem& loginItem, int camera, QVideoChannelObserver1* observer,
                           int stream);
    ~QOvraVideoDirectStream();

    void start();
    void stop();
    // Keeps the rate code (0 -> 25, 1 -> 12, 2 -> 6, 3 -> 3 frames per
    // second, others 0) and sends its frame rate now when logged in, else
    // after each successful login.
    void setFrameRate(int code);

    static int framesPerSecond(int code);

    QString statusText() const { return m_statusText; }
    bool isStarted() const { return m_started; }

    void onData(int socketId, quint32 type, const void* data, quint32 length) override;
    void onState(int socketId, int state) override;

private:
    void connectSocket();
    void close();
    void retry();
    // `quiet`: the socket reports no more states to us while it closes.
    void dropSocket(bool quiet = false);
    void scheduleRetry();
    bool send(quint32 type, const QByteArray& record);
    void showStatus();
    QString logId() const;
    void onLoginReply(const void* data, quint32 length);
    // The login failed with `text`: shown, logged, the connection given up
    // and rebuilt like one that failed.
    void failLogin(const QString& text);
    void loginTimedOut();
    void onVideoFrame(const uchar* data, quint32 length);

    IfMsgSocketFactory* m_sockets;
    QVideoChannelObserver1* m_observer;
    IfApp* m_app;
    QIfPtr<IfMsgSocket> m_socket;
    int m_camera;
    int m_stream;
    const QOvraServerItem& m_loginItem;
    QString m_statusText;
    qint64 m_closeDelayMs;
    QCoreTask m_closeTask;
    bool m_closePending = false;
    // Started and not stopped since: a failed connection is rebuilt only then.
    bool m_started = false;
    // The connection's login was accepted and it has not changed state since.
    bool m_loggedIn = false;
    // The last rate code set, -1 before any.
    int m_frameRateCode = -1;
    QCoreTask m_retryTask;
    // Runs from the login record until its reply.
    QCoreTask m_loginTimeout;
    qint64 m_stallTimeoutMs;
};
