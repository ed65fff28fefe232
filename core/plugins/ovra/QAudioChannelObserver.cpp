/*
 * Binds an audio-channel observer to a channel service. attach queries the audio interface and
 * subscribes to its subscription notifications; given an application, it also builds a decoder
 * whose sink is an adapter on that same service. processFrame publishes each encoded frame and
 * feeds the decoder only when forced or when live subscribers exist. Subscription changes reach
 * the handler with the observer's source tag.
 */
#include "QAudioChannelObserver.h"

#include "IfApp.h"
#include "IfAudioChannelObserverHandler.h"
#include "IfFrame.h"
#include "IfTaskScheduler.h"
#include "QAsyncDecoder.h"
#include "QAudioChannelAdapter.h"

QAudioChannelObserver::QAudioChannelObserver(IfTaskScheduler* scheduler, IfApp* app, int tag)
    : QObjectProxyObserver(scheduler, tag)
    , m_app(app)
    , m_callbacks(scheduler)
{
}

QAudioChannelObserver::~QAudioChannelObserver()
{
    detach();
    // Callbacks are disconnected before the handler is destroyed, so a notification cannot reach a
    // deleted handler.
    m_callbacks.disconnectAll();
    m_handler.reset();
    releaseDecoder();
}

void QAudioChannelObserver::setHandler(IfAudioChannelObserverHandler* handler)
{
    m_handler.reset(handler);
}

bool QAudioChannelObserver::attach(IfObjectProxyService* service)
{
    // A second attach is refused while a service is held.
    if (m_service || !service)
        return false;
    // The audio query comes before the base attach, so a non-audio object leaves the observer
    // unbound.
    QIfPtr<IfAudioChannelService> audio = QIfPtr<IfAudioChannelService>::queryFrom(service);
    if (!audio || !QObjectProxyObserver::attach(service))
        return false;
    m_callbacks.connect(audio->subscriptionNotify(), this, &QAudioChannelObserver::onSubscriptionChanged);
    m_service = audio;
    if (m_app) {
        QIfPtr<QAudioChannelAdapter> adapter(new QAudioChannelAdapter(audio.get()));
        // An earlier decoder is cancelled before it is replaced.
        releaseDecoder();
        m_decoder = QIfPtr<QAsyncDecoder>(new QAsyncDecoder(m_app->frameAllocator(), m_app->threadPoolCpu(), adapter.get()));
    }
    return true;
}

bool QAudioChannelObserver::detach()
{
    if (!isAttached())
        return false;
    // Nothing decoded before the detach reaches the channel after it.
    releaseDecoder();
    // If the base detach fails, the decoder is already gone but the callbacks and the service
    // remain.
    if (!QObjectProxyObserver::detach())
        return false;
    m_callbacks.disconnectAll();
    m_service.reset();
    return true;
}

void QAudioChannelObserver::releaseDecoder()
{
    if (m_decoder)
        m_decoder->cancel();
    m_decoder.reset();
}

void QAudioChannelObserver::setName(const QString& name)
{
    if (m_service)
        m_service->setName(name);
}

bool QAudioChannelObserver::hasSubscribers()
{
    return m_service && m_service->hasSubscribers();
}

void QAudioChannelObserver::processFrame(IfFrame* frame, bool force)
{
    if (!frame || !m_decoder || !m_service)
        return;
    m_service->publishData(frame);
    // The encoded frame is always published; decoding is done only when forced or when live
    // subscribers want decoded frames.
    if (force || m_service->hasLiveSubscribers())
        m_decoder->process(frame);
}

void QAudioChannelObserver::onSubscriptionChanged()
{
    if (m_handler)
        m_handler->handle(source());
}
