#pragma once

#include "IfMsgSocketObserver.h"
#include "QCoreCallback.h"
#include "QCoreTask.h"
#include "QIfPtr.h"

#include <QString>

#include <memory>

class IfMsgSocket;
class IfOvraGetFramesMsg;
class IfOvraSeekMsg;
class QObjectProxyObserver;
class QOvraArchive;
class QOvraArchiveStream;

// One archive connection to the recording server's port + 1, for one camera
// stream index: logs in, carries its archive stream's seeks and frame
// requests to the server and the server's recorded range, seek replies and
// frames back to the stream. Open while the archive reader has a map range;
// a failed connection is rebuilt after the archive's reconnect delay.
//
// The stream's messages arrive through the object proxy
// "object.ovraArchiveReader.<device>.<reader>.<stream index>", whose provider
// this connection is while it tries to be connected.
//
// Everything runs on the network thread.
class QOvraArchiveConnection final : public IfMsgSocketObserver
{
    Q_DISABLE_COPY(QOvraArchiveConnection)

public:
    // A refresh record goes before a seek when the last one is older than this.
    static constexpr qint64 kRefreshIntervalMs = 3600000;

    QOvraArchiveConnection(QOvraArchive* archive, int streamIndex);
    ~QOvraArchiveConnection();

    QOvraArchiveStream* stream() const { return m_stream.get(); }
    QString objectName() const { return m_objectName; }
    QString statusText() const { return m_statusText; }
    bool isLoggedIn() const { return m_loggedIn; }

    // Record 44, while there is a socket.
    void sendStreamSize(int camera, int width, int height);

    void onData(int socketId, quint32 type, const void* data, quint32 length) override;
    void onState(int socketId, int state) override;

private:
    void onReaderChanged();
    void connectSocket();
    void closeSocket();
    // Closes the connection and rebuilds it after the reconnect delay.
    void scheduleReconnect();
    // No login reply in time: shown and logged, then the connection is
    // rebuilt like one that failed.
    void loginTimedOut();
    bool send(quint32 type, const QByteArray& record);
    void showStatus();
    void addLog();
    QString logId() const;

    void onLoginReply(const uchar* data, quint32 length);
    void onRange(const uchar* data, quint32 length);
    void onSeekDone(const uchar* data, quint32 length);
    void onFrame(const uchar* data, quint32 length);

    void onSeek(int source, IfOvraSeekMsg* message);
    void onGetFrames(int source, IfOvraGetFramesMsg* message);

    const int m_streamIndex;
    QString m_statusText;
    QString m_objectName;
    QOvraArchive* m_archive;
    QIfPtr<IfMsgSocket> m_socket;
    // The last closed socket, kept until the next one is made.
    QIfPtr<IfMsgSocket> m_closed;
    std::unique_ptr<QObjectProxyObserver> m_proxyObserver;
    std::unique_ptr<QOvraArchiveStream> m_stream;
    QCoreTask m_reconnect;
    // Runs from the login record until its reply.
    QCoreTask m_loginTimeout;
    qint64 m_stallTimeoutMs;
    QCoreCallback m_callbacks;
    bool m_loggedIn = false;
    qint64 m_lastRefresh = 0;
};
