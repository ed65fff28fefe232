/*
 * Builds an archive view of an Ovra device. It creates one video-channel observer per camera whose
 * mask bit is set, each attached to the device's video object for this reader. It also creates one
 * archive connection per stream plus one map connection. Observers report requested stream sizes
 * and subscription changes through handlers, which become size messages and camera-active flags on
 * the matching stream's connection. Texts and stopped states go to every observer.
 */
#include "QOvraArchive.h"

#include "IfApp.h"
#include "IfArchive.h"
#include "IfArchiveReader.h"
#include "IfDeviceInfo.h"
#include "IfTaskScheduler.h"
#include "QOvraArchiveConnection.h"
#include "QOvraArchiveConnection2.h"
#include "QOvraArchiveStream.h"
#include "QVideoChannelObserver1.h"
#include "QVideoChannelObserverHandler.h"

#include <QCoreApplication>
#include <QSize>

QOvraArchive::QOvraArchive(IfApp* app, IfTaskScheduler* scheduler, IfMsgSocketFactory* sockets,
                           const QOvraServerItem& login, IfDeviceInfo* device, quint32 cameraMask, int readerNumber)
    : m_app(app)
    , m_readerNumber(readerNumber)
    , m_login(login)
    , m_reader(nullptr)
    , m_scheduler(scheduler)
    , m_sockets(sockets)
    , m_device(device)
{
    // Without an application or an archive, the reader stays null.
    if (IfArchive* archive = m_app ? m_app->archive() : nullptr)
        m_reader = archive->reader(readerNumber);

    for (int i = 0; i < kChannels; ++i) {
        // Bit i enables camera i; for example, mask 5 creates observers for cameras 0 and 2 and
        // leaves null entries for the others.
        if (!((cameraMask >> i) & 1u))
            continue;
        auto observer = std::make_unique<QVideoChannelObserver1>(m_scheduler, m_app, kStreams, i);
        observer->setSizeHandler(new QVideoChannelObserverHandler<QOvraArchive>(this, &QOvraArchive::onStreamSize));
        observer->setActivationHandler(
            new QVideoChannelObserverHandler<QOvraArchive>(this, &QOvraArchive::onStreamActivation));
        // Without a device or an application, the observer exists but stays detached.
        if (m_device && m_app)
            observer->attach(m_app->objectManager(), m_device->objectName(QStringLiteral("video"), i, readerNumber));
        m_observers[size_t(i)] = std::move(observer);
    }

    m_mapConnection = std::make_unique<QOvraArchiveConnection2>(this);

    const QString cursorNotSet = QCoreApplication::translate("QOvraArchive", "Cursor not set");
    for (int j = 0; j < kStreams; ++j) {
        m_connections[size_t(j)] = std::make_unique<QOvraArchiveConnection>(this, j);
        QOvraArchiveStream* stream = m_connections[size_t(j)]->stream();
        for (int k = 0; k < kChannels; ++k) {
            QVideoChannelObserver1* observer = m_observers[size_t(k)].get();
            // A camera starts active on a stream only if its observer already has a subscription
            // there; cameras without an observer start inactive.
            stream->setCameraActive(k, observer && observer->streamHasAny(j));
        }
        // Every stream starts by showing this translated text on all channels.
        textToChannels(j, cursorNotSet);
    }
}

QOvraArchive::~QOvraArchive()
{
    // The connections are destroyed while the observers still exist and are still attached.
    for (auto& connection : m_connections)
        connection.reset();
    m_mapConnection.reset();
    for (auto& observer : m_observers) {
        if (!observer)
            continue;
        observer->detach();
        observer.reset();
    }
}

void QOvraArchive::setName(int camera, const QString& name)
{
    if (QVideoChannelObserver1* channel = observer(camera))
        channel->setName(name);
}

QVideoChannelObserver1* QOvraArchive::observer(int camera) const
{
    // Out-of-range cameras give null, and so do cameras whose mask bit was clear.
    if (camera < 0 || camera >= kChannels)
        return nullptr;
    return m_observers[size_t(camera)].get();
}

void QOvraArchive::textToChannels(int stream, const QString& text)
{
    for (const auto& observer : m_observers)
        if (observer)
            observer->processText(stream, text);
}

void QOvraArchive::setStreamStopped(int stream, bool stopped)
{
    for (const auto& observer : m_observers)
        if (observer)
            observer->setStreamStopped(stream, stopped);
}

void QOvraArchive::onStreamSize(int camera, int stream)
{
    QVideoChannelObserver1* channel = observer(camera);
    // Stream indices outside 0 to kStreams-1 are ignored, which keeps the connection array index
    // in range.
    if (!channel || stream < 0 || stream >= kStreams)
        return;
    const QSize size = channel->streamRequestedSize(stream);
    m_connections[size_t(stream)]->sendStreamSize(camera, size.width(), size.height());
}

void QOvraArchive::onStreamActivation(int camera, int stream)
{
    QVideoChannelObserver1* channel = observer(camera);
    if (!channel || stream < 0 || stream >= kStreams)
        return;
    // The flag is recomputed from the observer's current subscriptions on every notification.
    m_connections[size_t(stream)]->stream()->setCameraActive(camera, channel->streamHasAny(stream));
}
