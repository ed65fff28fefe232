/*
 * Keeps an audio channel's name and its live and other subscription counts under one lock, and the
 * last published frame's sample rate and count under the proxy's lock. Subscribing or
 * unsubscribing fires the subscription notifier only when a count goes from 0 to 1 or from 1 to 0,
 * and it fires outside the lock. Publishing hands a frame to the coded-data or decoded-frame
 * notifier, then records its format for format().
 */
#include "QAudioChannel.h"

#include "IfFrame.h"
#include "IfFrameMeta.h"

QAudioChannel::QAudioChannel(IfApp* app, const QString& name)
    : m_name(name)
{
    Q_UNUSED(app)
}

QAudioChannel::~QAudioChannel() = default;

QString QAudioChannel::name()
{
    QMutexLocker lock(&m_audioMutex);
    return m_name;
}

void QAudioChannel::setName(const QString& name)
{
    QMutexLocker lock(&m_audioMutex);
    m_name = name;
}

bool QAudioChannel::subscribe(int& count)
{
    bool first;
    {
        QMutexLocker lock(&m_audioMutex);
        // The step is judged under the lock, so of two racing subscribers only one sees the count
        // go from 0 to 1.
        first = ++count == 1;
    }
    if (first)
        m_subscriptionNotify.notify(static_cast<IfAudioChannel*>(this), nullptr, 0);
    return true;
}

bool QAudioChannel::unsubscribe(int& count)
{
    int left;
    {
        QMutexLocker lock(&m_audioMutex);
        left = --count;
    }
    // A count of 1 falls to 0 here, notifies and returns false; a count of 2 falls to 1 and
    // returns true without a notification.
    if (left == 0)
        m_subscriptionNotify.notify(static_cast<IfAudioChannel*>(this), nullptr, 0);
    return left > 0;
}

bool QAudioChannel::subscribeLive()
{
    return subscribe(m_liveCount);
}

bool QAudioChannel::subscribeOther()
{
    return subscribe(m_otherCount);
}

bool QAudioChannel::unsubscribeLive()
{
    return unsubscribe(m_liveCount);
}

bool QAudioChannel::unsubscribeOther()
{
    return unsubscribe(m_otherCount);
}

bool QAudioChannel::hasLiveSubscribers()
{
    QMutexLocker lock(&m_audioMutex);
    return m_liveCount > 0;
}

bool QAudioChannel::hasOtherSubscribers()
{
    QMutexLocker lock(&m_audioMutex);
    return m_otherCount > 0;
}

bool QAudioChannel::hasSubscribers()
{
    QMutexLocker lock(&m_audioMutex);
    return m_liveCount + m_otherCount > 0;
}

void QAudioChannel::format(int* sampleRate, int* sampleCount)
{
    QMutexLocker lock(&m_mutex);
    if (sampleRate)
        *sampleRate = m_sampleRate;
    if (sampleCount)
        *sampleCount = m_sampleCount;
}

void QAudioChannel::publish(QNotify& notifier, IfFrame* frame)
{
    if (!frame)
        return;
    // Subscribers get the frame before format() reports its rate and count; a null frame changes
    // neither.
    notifier.notify(frame, nullptr, 0);
    IfFrameMeta* meta = frame->meta();
    const int sampleRate = meta->sampleRate();
    const int sampleCount = meta->sampleCount();
    QMutexLocker lock(&m_mutex);
    m_sampleRate = sampleRate;
    m_sampleCount = sampleCount;
}

void QAudioChannel::publishFrame(IfFrame* frame)
{
    publish(m_frameNotify, frame);
}

void QAudioChannel::publishData(IfFrame* frame)
{
    publish(m_codedDataNotify, frame);
}
