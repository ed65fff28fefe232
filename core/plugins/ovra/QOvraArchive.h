#pragma once

#include "IfOvraMessages.h"
#include "QIfPtr.h"

#include <QString>

#include <array>
#include <memory>

class IfApp;
class IfArchiveReader;
class IfDeviceInfo;
class IfMsgSocketFactory;
class IfTaskScheduler;
class QOvraArchiveConnection;
class QOvraArchiveConnection2;
class QVideoChannelObserver1;

// Recorded video of one recording server for one archive reader: publishes
// the server's archive cameras as the reader's archive video channels and
// runs three archive connections (one per camera stream index, each feeding
// an archive stream of the reader's primary composite) and one map
// connection (filling the reader's archive maps). The connections are open
// while the reader has a map range.
//
// Owned by its server connection; everything runs on the network thread.
class QOvraArchive final
{
    Q_DISABLE_COPY(QOvraArchive)

public:
    static constexpr int kChannels = 32;
    static constexpr int kStreams = 3;
    // A failed connection is rebuilt this long after it failed.
    static constexpr qint64 kReconnectDelayMs = 3000;

    // `device` gains one reference. Cameras outside `cameraMask` get no channel.
    QOvraArchive(IfApp* app, IfTaskScheduler* scheduler, IfMsgSocketFactory* sockets, const QOvraServerItem& login,
                 IfDeviceInfo* device, quint32 cameraMask, int readerNumber);
    ~QOvraArchive();

    // The name of a camera, from the server connection.
    void setName(int camera, const QString& name);

    IfApp* app() const { return m_app; }
    int readerNumber() const { return m_readerNumber; }
    const QOvraServerItem& loginItem() const { return m_login; }
    IfArchiveReader* reader() const { return m_reader; }
    IfTaskScheduler* scheduler() const { return m_scheduler; }
    IfMsgSocketFactory* sockets() const { return m_sockets; }
    IfDeviceInfo* device() const { return m_device.get(); }
    // The channel of a camera of the archive mask; null for others.
    QVideoChannelObserver1* observer(int camera) const;
    // The same status text on stream `stream` of every channel.
    void textToChannels(int stream, const QString& text);
    // Marks stream `stream` of every channel stopped or running.
    void setStreamStopped(int stream, bool stopped);

private:
    void onStreamSize(int camera, int stream);
    void onStreamActivation(int camera, int stream);

    IfApp* m_app;
    int m_readerNumber;
    QOvraServerItem m_login;
    IfArchiveReader* m_reader;
    IfTaskScheduler* m_scheduler;
    IfMsgSocketFactory* m_sockets;
    QIfPtr<IfDeviceInfo> m_device;
    std::array<std::unique_ptr<QVideoChannelObserver1>, kChannels> m_observers;
    std::array<std::unique_ptr<QOvraArchiveConnection>, kStreams> m_connections;
    std::unique_ptr<QOvraArchiveConnection2> m_mapConnection;
};
