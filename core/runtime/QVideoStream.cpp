/*
 * Keeps one stream's subscribers in a hash from subscriber pointer to the size it wants and its
 * kind. Alongside it are running counts of live and other subscribers and the separate maxima of
 * the wanted width and height. subscribe, changeSubscription and unsubscribe update these under
 * the mutex and note whether a maximum moved or a kind's count crossed between 0 and 1. Only after
 * unlocking do they tell the owning channel, through notifyOwner. The provider side stores the
 * current frame, picture size, data format and stopped flag under the same mutex and fires the
 * stream's notifiers outside it.
 */
#include "QVideoStream.h"

#include "IfFrameMeta.h"
#include "QVideoChannel.h"
#include "QueryAnswer.h"

#include <utility>

QVideoStream::QVideoStream() = default;

// Subscribers still registered are forgotten without notification.
QVideoStream::~QVideoStream() = default;

void QVideoStream::setOwner(QVideoChannel* owner, int index)
{
    m_owner = owner;
    m_index = index;
}

bool QVideoStream::_query(const Uuid& id, void** out)
{
    if (!out)
        return false;
    // Answers with give, not the giveCounted used by the proxy base; the stream is an element of
    // its channel's array rather than an object of its own.
    if (id == IfUnknownInterface::IID || id == IfVideoStream::IID)
        return QueryAnswer::give<IfVideoStream>(out, this);
    return QueryAnswer::refuse(out);
}

bool QVideoStream::subscribeLive(void* subscriber, int width, int height)
{
    return subscribe(subscriber, width, height, true);
}

bool QVideoStream::subscribeOther(void* subscriber, int width, int height)
{
    return subscribe(subscriber, width, height, false);
}

bool QVideoStream::subscribe(void* subscriber, int width, int height, bool live)
{
    QMutexLocker lock(&m_mutex);
    // The old maxima are kept to tell afterwards whether the requested size moved.
    const int oldWidth = m_requestedWidth;
    const int oldHeight = m_requestedHeight;
    // A subscriber already present, of either kind, is refused and nothing changes.
    if (m_subscribers.contains(subscriber))
        return false;
    // Adding can only raise the maxima, so no full pass is needed. Width and height are taken
    // separately, so subscribers at 640x720 and 1280x480 request 1280x720.
    m_requestedWidth = qMax(m_requestedWidth, width);
    m_requestedHeight = qMax(m_requestedHeight, height);
    m_subscribers.insert(subscriber, Subscription{width, height, live});
    // count is the new total for this kind, and 1 means the first subscriber of that kind has
    // arrived.
    const int count = live ? ++m_liveCount : ++m_otherCount;
    const bool sizeChanged = m_requestedWidth != oldWidth || m_requestedHeight != oldHeight;
    lock.unlock();
    notifyOwner(sizeChanged, count == 1);
    return true;
}

bool QVideoStream::changeSubscription(void* subscriber, int width, int height)
{
    QMutexLocker lock(&m_mutex);
    const int oldWidth = m_requestedWidth;
    const int oldHeight = m_requestedHeight;
    const auto it = m_subscribers.find(subscriber);
    if (it == m_subscribers.end())
        return false;
    // A full pass only when the old size may have been a maximum or the new
    // one exceeds one.
    const bool recompute = it->width == m_requestedWidth || width > m_requestedWidth
        || it->height == m_requestedHeight || height > m_requestedHeight;
    // Example: A at 1280x720 holds both maxima. If B moves from 640x480 to 800x600, it neither
    // held nor exceeds a maximum, so no pass runs. If A drops to 640x480, a pass recomputes the
    // maxima.
    it->width = width;
    it->height = height;
    if (recompute)
        recomputeRequestedSize();
    const bool sizeChanged = m_requestedWidth != oldWidth || m_requestedHeight != oldHeight;
    lock.unlock();
    // The kind counts are unchanged, so no subscription change is reported.
    notifyOwner(sizeChanged, false);
    return true;
}

bool QVideoStream::unsubscribeLive(void* subscriber)
{
    return unsubscribe(subscriber, true);
}

bool QVideoStream::unsubscribeOther(void* subscriber)
{
    return unsubscribe(subscriber, false);
}

bool QVideoStream::unsubscribe(void* subscriber, bool live)
{
    QMutexLocker lock(&m_mutex);
    const int oldWidth = m_requestedWidth;
    const int oldHeight = m_requestedHeight;
    int& count = live ? m_liveCount : m_otherCount;
    const auto it = m_subscribers.find(subscriber);
    // An unknown subscriber, or none of this kind left, returns false with nothing changed.
    if (it == m_subscribers.end() || count == 0)
        return false;
    // The counts stay right only when each subscriber leaves the way it came.
    Q_ASSERT_X(it->live == live, "QVideoStream::unsubscribe",
               "a subscriber unsubscribes with another kind than it subscribed with");
    // Only a subscriber that held a maximum can lower it by leaving. With 1280x720 and 640x480
    // subscribed, removing 640x480 skips the pass.
    const bool recompute = it->width == m_requestedWidth || it->height == m_requestedHeight;
    m_subscribers.erase(it);
    if (recompute)
        recomputeRequestedSize();
    // left at 0 means the last subscriber of this kind is gone.
    const int left = --count;
    const bool sizeChanged = m_requestedWidth != oldWidth || m_requestedHeight != oldHeight;
    lock.unlock();
    notifyOwner(sizeChanged, left == 0);
    return true;
}

void QVideoStream::recomputeRequestedSize()
{
    // Starts from 0, so a stream with no subscribers requests 0x0.
    int width = 0;
    int height = 0;
    for (const Subscription& subscription : qAsConst(m_subscribers)) {
        width = qMax(width, subscription.width);
        height = qMax(height, subscription.height);
    }
    m_requestedWidth = width;
    m_requestedHeight = height;
}

void QVideoStream::notifyOwner(bool sizeChanged, bool subscriptionChanged)
{
    if (!m_owner)
        return;
    // The size change is reported before the subscription change, each with this stream's index.
    if (sizeChanged)
        m_owner->notifyStreamSize(m_index);
    if (subscriptionChanged)
        m_owner->notifyStreamSubscription(m_index);
}

bool QVideoStream::hasLiveSubscribers()
{
    QMutexLocker lock(&m_mutex);
    return m_liveCount > 0;
}

bool QVideoStream::hasOtherSubscribers()
{
    QMutexLocker lock(&m_mutex);
    return m_otherCount > 0;
}

bool QVideoStream::hasSubscribers()
{
    QMutexLocker lock(&m_mutex);
    return m_liveCount + m_otherCount > 0;
}

void QVideoStream::requestedSize(int* width, int* height)
{
    QMutexLocker lock(&m_mutex);
    if (width)
        *width = m_requestedWidth;
    if (height)
        *height = m_requestedHeight;
}

void QVideoStream::info(int* width, int* height, int* format, int* fps, qint64* bitrate)
{
    {
        QMutexLocker lock(&m_mutex);
        // Without a frame, the width and height come out as 0.
        IfFrameMeta* meta = m_frame ? m_frame->meta() : nullptr;
        // A picture scaled down for the subscribers still reports the size
        // the stream carries.
        const bool coded = meta && meta->format() == IfFrameMeta::FormatYuv420 && m_pictureWidth > 0 && m_pictureHeight > 0;
        // Example: for a YUV420 frame with picture size 1920x1080 set, info reports 1920x1080
        // whatever the frame's own size is. With picture size 0, the frame's metadata is used.
        if (width)
            *width = coded ? m_pictureWidth : meta ? meta->width() : 0;
        if (height)
            *height = coded ? m_pictureHeight : meta ? meta->height() : 0;
        // This is the format of the last coded frame published, and 0 until one arrives.
        if (format)
            *format = m_dataFormat;
    }
    // The rate meter is read outside the mutex.
    if (fps)
        *fps = m_rate.fps();
    if (bitrate)
        *bitrate = m_rate.bitrate();
}

bool QVideoStream::lastFrame(IfFrame** out)
{
    QMutexLocker lock(&m_mutex);
    if (!m_frame || !out)
        return false;
    // The caller receives its own reference and must release it.
    m_frame->incRef();
    *out = m_frame.get();
    return true;
}

bool QVideoStream::isStopped()
{
    QMutexLocker lock(&m_mutex);
    return m_stopped;
}

void QVideoStream::setFrame(IfFrame* frame)
{
    QIfPtr<IfFrame> previous;
    {
        QMutexLocker lock(&m_mutex);
        // Passing the current frame again leaves the stored reference untouched.
        if (frame != m_frame.get()) {
            previous = std::move(m_frame);
            m_frame.reset(frame);
        }
    }
    // The old frame goes back outside the lock; the caller holds the new one
    // for the length of the call.
    previous.reset();
    // Subscribers receive the new frame, or null when the stream was cleared.
    m_frameNotify.notify(frame, nullptr, 0);
}

void QVideoStream::setPictureSize(int width, int height)
{
    QMutexLocker lock(&m_mutex);
    // A negative size is clamped to 0, which info treats as unknown.
    m_pictureWidth = qMax(0, width);
    m_pictureHeight = qMax(0, height);
}

void QVideoStream::publishData(IfFrame* frame)
{
    if (!frame)
        return;
    // Subscribers see the frame before the rate meter and the stored format are updated.
    m_codedDataNotify.notify(frame, nullptr, 0);
    m_rate.onData(frame->size());
    const int format = frame->meta()->format();
    QMutexLocker lock(&m_mutex);
    // Only the format is kept; the coded frame itself is not stored.
    m_dataFormat = format;
}

void QVideoStream::setStopped(bool stopped)
{
    {
        QMutexLocker lock(&m_mutex);
        // An unchanged flag raises no notification.
        if (m_stopped == stopped)
            return;
        m_stopped = stopped;
    }
    m_stoppedNotify.notify();
}
