/*
 * Connects a camera's stream sources to a video channel service. attach sets the stream count,
 * subscribes to size and subscription notifications and builds one asynchronous decoder per
 * stream, each feeding an adapter. processFrame publishes a stream's raw frame to the service and
 * decodes it only when the stream has live subscribers or the caller forces it, and status texts
 * take the same path as text frames. The set calls forward to the service and do nothing while
 * detached.
 */
#include "QVideoChannelObserver1.h"

#include "IfApp.h"
#include "IfFrame.h"
#include "IfFrameAllocator.h"
#include "IfTaskScheduler.h"
#include "IfVideoChannelObserverHandler.h"
#include "NotifyData.h"
#include "QAsyncDecoder.h"
#include "QVideoChannelAdapter.h"

QVideoChannelObserver1::QVideoChannelObserver1(IfTaskScheduler* scheduler, IfApp* app, int streamCount, int tag)
    : QObjectProxyObserver(scheduler, tag)
    , m_app(app)
    , m_streamCount(streamCount)
    , m_callbacks(scheduler)
{
}

QVideoChannelObserver1::~QVideoChannelObserver1()
{
    // Detaching first, then disconnecting, keeps size and subscription callbacks away from the
    // handlers being reset; the decoders are released again for the case where detach returned
    // early.
    detach();
    m_callbacks.disconnectAll();
    m_sizeHandler.reset();
    m_activationHandler.reset();
    releaseDecoders();
}

void QVideoChannelObserver1::setSizeHandler(IfVideoChannelObserverHandler* handler)
{
    // A later call replaces the handler.
    m_sizeHandler.reset(handler);
}

void QVideoChannelObserver1::setActivationHandler(IfVideoChannelObserverHandler* handler)
{
    m_activationHandler.reset(handler);
}

bool QVideoChannelObserver1::attach(IfObjectProxyService* service)
{
    // Fails when already attached, and also when the service has no video channel interface.
    if (m_service || !service)
        return false;
    QIfPtr<IfVideoChannelService> video = QIfPtr<IfVideoChannelService>::queryFrom(service);
    if (!video)
        return false;
    // Refused by a channel that has a provider already; the attach below
    // then fails as well.
    video->setStreamCount(m_streamCount);
    if (!QObjectProxyObserver::attach(service))
        return false;
    // Notifications are connected only after the base attach succeeds, so a refused attach leaves
    // nothing connected.
    m_callbacks.connect(video->sizeNotify(), this, &QVideoChannelObserver1::onSizeChanged);
    m_callbacks.connect(video->subscriptionNotify(), this, &QVideoChannelObserver1::onSubscriptionChanged);
    m_service = video;

    // Streams past m_streamCount, or every stream when there is no application, get no decoder,
    // and frames for them are dropped.
    for (int i = 0; i < MaxStreams; ++i) {
        if (i < m_streamCount && m_app) {
            QIfPtr<QVideoChannelAdapter> adapter(new QVideoChannelAdapter(i, video.get()));
            // Each decoder uses the application's frame allocator and CPU thread pool and delivers
            // to its stream's adapter.
            m_decoders[size_t(i)] =
                QIfPtr<QAsyncDecoder>(new QAsyncDecoder(m_app->frameAllocator(), m_app->threadPoolCpu(), adapter.get()));
            // The stream's info keeps telling the coded size of pictures
            // scaled down for its subscribers.
            m_decoders[size_t(i)]->setPictureSizeCallback([adapter](int width, int height) {
                adapter->setPictureSize(width, height);
            });
        } else {
            m_decoders[size_t(i)].reset();
        }
    }
    // Subscriptions made before the attach; later changes come as size
    // notifications, connected above.
    for (int i = 0; i < m_streamCount && i < MaxStreams; ++i)
        applyRequestedSize(i);
    return true;
}

bool QVideoChannelObserver1::detach()
{
    if (!isAttached())
        return false;
    // Pictures and status texts still on their way go first: the channel's
    // "Device disconnected" must be the last word on its streams.
    releaseDecoders();
    // When this fails, the decoders are gone already and the service stays attached.
    if (!QObjectProxyObserver::detach())
        return false;
    if (m_service) {
        // The channel's own detach has reset these already: nothing changes
        // and nothing is notified.
        m_service->setMotion(0);
        m_service->setStatusKnown(0);
        m_service->setSignal(false);
    }
    // The service is dropped last; until then the set calls still reach it.
    m_callbacks.disconnectAll();
    m_service.reset();
    return true;
}

void QVideoChannelObserver1::releaseDecoders()
{
    for (QIfPtr<QAsyncDecoder>& decoder : m_decoders) {
        // Each decoder is cancelled before its reference goes, and every slot ends empty.
        if (decoder)
            decoder->cancel();
        decoder.reset();
    }
}

void QVideoChannelObserver1::setName(const QString& name)
{
    if (m_service)
        m_service->setName(name);
}

void QVideoChannelObserver1::setPtzType(int type)
{
    if (m_service)
        m_service->setPtzType(type);
}

void QVideoChannelObserver1::setMotion(int motion)
{
    if (m_service)
        m_service->setMotion(motion);
}

void QVideoChannelObserver1::setStatusKnown(int known)
{
    if (m_service)
        m_service->setStatusKnown(known);
}

void QVideoChannelObserver1::setSignal(bool signal)
{
    if (m_service)
        m_service->setSignal(signal);
}

void QVideoChannelObserver1::setStreamStopped(int stream, bool stopped)
{
    if (m_service)
        m_service->setStreamStopped(unsigned(stream), stopped);
}

void QVideoChannelObserver1::setPresetName(int preset, const QString& name)
{
    if (m_service)
        m_service->setPresetName(preset, name);
}

void QVideoChannelObserver1::removePreset(int preset)
{
    if (m_service)
        m_service->removePreset(preset);
}

void QVideoChannelObserver1::setMotionWindowCount(int count)
{
    if (m_service)
        m_service->setMotionWindowCount(count);
}

bool QVideoChannelObserver1::streamHasAny(int stream)
{
    // False while detached.
    return m_service && m_service->streamHasAny(unsigned(stream));
}

QSize QVideoChannelObserver1::streamRequestedSize(int stream)
{
    // QSize(-1, -1) stands for no service.
    if (!m_service)
        return QSize(-1, -1);
    return m_service->streamRequestedSize(unsigned(stream));
}

void QVideoChannelObserver1::processFrame(int stream, IfFrame* frame, bool force)
{
    // Out-of-range streams, streams without a decoder and a detached observer drop the frame.
    if (stream < 0 || stream >= MaxStreams || !frame)
        return;
    QAsyncDecoder* decoder = m_decoders[size_t(stream)].get();
    if (!decoder || !m_service)
        return;
    m_service->publishStreamData(unsigned(stream), frame);
    // Every kept frame is published, but it is decoded only for a live subscriber or when forced.
    if (force || m_service->streamHasLive(unsigned(stream)))
        decoder->process(frame);
}

void QVideoChannelObserver1::processText(int stream, const QString& text)
{
    if (stream < 0 || stream >= MaxStreams || !m_app)
        return;
    IfFrameAllocator* allocator = m_app->frameAllocator();
    IfFrame* raw = nullptr;
    // The text frame is allocated before the decoder is checked; without a decoder or a service it
    // is let go unused.
    if (!allocator || !allocator->allocText(&raw, text))
        return;
    QIfPtr<IfFrame> frame;
    frame.adopt(raw);
    QAsyncDecoder* decoder = m_decoders[size_t(stream)].get();
    if (!decoder || !m_service)
        return;
    m_service->publishStreamData(unsigned(stream), frame.get());
    // Unlike video, a text is decoded whether or not anyone watches live.
    decoder->process(frame.get());
}

void QVideoChannelObserver1::processTextAll(const QString& text)
{
    // Stops at the smaller of m_streamCount and MaxStreams.
    for (int i = 0; i < m_streamCount && i < MaxStreams; ++i)
        processText(i, text);
}

void QVideoChannelObserver1::applyRequestedSize(int stream)
{
    if (stream < 0 || stream >= MaxStreams || !m_service)
        return;
    QAsyncDecoder* decoder = m_decoders[size_t(stream)].get();
    if (!decoder)
        return;
    // The decoder is told the size the service asks for on this stream.
    const QSize size = m_service->streamRequestedSize(unsigned(stream));
    decoder->setRequestedSize(size.width(), size.height());
}

void QVideoChannelObserver1::onSizeChanged(IfUnknownObject*, void* data, int)
{
    // The notification's data carries the stream index; the decoder is updated before the handler
    // hears of it.
    applyRequestedSize(NotifyData::toInt(data));
    if (m_sizeHandler)
        m_sizeHandler->handle(source(), NotifyData::toInt(data));
}

void QVideoChannelObserver1::onSubscriptionChanged(IfUnknownObject*, void* data, int)
{
    // The stream index goes on to the activation handler, and nothing else changes here.
    if (m_activationHandler)
        m_activationHandler->handle(source(), NotifyData::toInt(data));
}
