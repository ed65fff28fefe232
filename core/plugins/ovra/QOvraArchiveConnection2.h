#pragma once

#include "IfMsgSocketObserver.h"
#include "QCoreCallback.h"
#include "QCoreTask.h"
#include "QIfPtr.h"

#include <QString>

class IfMsgSocket;
class QOvraArchive;

// The map connection to the recording server's port: logs in, asks for the
// archive map of the reader's map range (again whenever the range changes)
// and writes each reply into the reader's archive maps, one per camera, in
// four colours: alarm recording, motion recording, recording, nothing. Open
// while the reader has a map range; a failed connection is rebuilt after the
// archive's reconnect delay.
//
// Everything runs on the network thread.
class QOvraArchiveConnection2 final : public IfMsgSocketObserver
{
    Q_DISABLE_COPY(QOvraArchiveConnection2)

public:
    explicit QOvraArchiveConnection2(QOvraArchive* archive);
    ~QOvraArchiveConnection2();

    QString statusText() const { return m_statusText; }
    bool isLoggedIn() const { return m_loggedIn; }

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
    void sendMapRequest();
    void addLog(const QString& text);

    void onLoginReply(const uchar* data, quint32 length);
    void onMapReply(const uchar* data, quint32 length);

    QString m_statusText;
    QOvraArchive* m_archive;
    QIfPtr<IfMsgSocket> m_socket;
    // The last closed socket, kept until the next one is made.
    QIfPtr<IfMsgSocket> m_closed;
    QCoreTask m_reconnect;
    // Runs from the login record until its reply.
    QCoreTask m_loginTimeout;
    qint64 m_stallTimeoutMs;
    QCoreCallback m_callbacks;
    bool m_loggedIn = false;
};
