/*
 * Turns a recording server's archive replies into a stream that only plays forward. seek() sends a
 * seek message through the connection's object proxy. frameArrived() hands frames straight to the
 * camera channels until the seek target is passed, and buffers them after that. step() pops the
 * oldest buffered frame and delivers it. Every message carries an id with the seek number in its
 * high 16 bits and the request number in its low 16, so replies to an older seek are dropped. A
 * credit of frames still expected, together with the buffer's time span, decides when fast or slow
 * frame requests go out.
 */
#include "QOvraArchiveStream.h"

#include "IfApp.h"
#include "IfArchiveReader.h"
#include "IfFrame.h"
#include "IfFrameMeta.h"
#include "IfMediaStreamObserver.h"
#include "IfObjectManager.h"
#include "IfTaskScheduler.h"
#include "QOvraArchive.h"
#include "QOvraGetFramesMsg.h"
#include "QOvraSeekMsg.h"
#include "QVideoChannelObserver1.h"

namespace {

// Takes the high half of an id: 0x00030002 gives seek 3 (and request 2 below).
quint16 seekNumberOf(qint32 requestId)
{
    return quint16(quint32(requestId) >> 16);
}

quint16 requestNumberOf(qint32 requestId)
{
    return quint16(quint32(requestId) & 0xFFFFu);
}

} // namespace

// If there is no app or object manager, or the query fails, m_proxy stays empty and no seek or
// frame request is ever sent.
QOvraArchiveStream::QOvraArchiveStream(QOvraArchive* archive, int streamIndex, const QString& proxyName)
    : m_streamIndex(streamIndex)
    , m_archive(archive)
    , m_reseekTask(archive->scheduler())
{
    IfApp* app = archive->app();
    if (IfObjectManager* objects = app ? app->objectManager() : nullptr) {
        void* out = nullptr;
        if (objects->queryObject(proxyName, IfObjectProxy::IID, &out))
            m_proxy.adopt(static_cast<IfObjectProxy*>(out));
    }
}

QOvraArchiveStream::~QOvraArchiveStream()
{
    m_reseekTask.stop();
    clearBuffer();
}

bool QOvraArchiveStream::setObserver(IfMediaStreamObserver* observer)
{
    QMutexLocker lock(&m_mutex);
    // Only one observer at a time: a second one is refused until the first is removed.
    if (m_observer)
        return false;
    m_observer = observer;
    return true;
}

bool QOvraArchiveStream::removeObserver(IfMediaStreamObserver* observer)
{
    QMutexLocker lock(&m_mutex);
    if (m_observer != observer)
        return false;
    m_observer = nullptr;
    return true;
}

bool QOvraArchiveStream::hasObserver()
{
    QMutexLocker lock(&m_mutex);
    return m_observer != nullptr;
}

qint64 QOvraArchiveStream::beginTime()
{
    QMutexLocker lock(&m_mutex);
    return m_begin;
}

qint64 QOvraArchiveStream::endTime()
{
    QMutexLocker lock(&m_mutex);
    return m_end;
}

qint64 QOvraArchiveStream::currentTime()
{
    QMutexLocker lock(&m_mutex);
    return m_currentTime;
}

void QOvraArchiveStream::setMode(int mode)
{
    QMutexLocker lock(&m_mutex);
    if (m_mode != mode)
        m_mode = mode;
}

int QOvraArchiveStream::mode()
{
    QMutexLocker lock(&m_mutex);
    return m_mode;
}

void QOvraArchiveStream::setRange(qint64 begin, qint64 end)
{
    QMutexLocker lock(&m_mutex);
    m_begin = begin;
    m_end = end;
}

qint64 QOvraArchiveStream::nextTime()
{
    QMutexLocker lock(&m_mutex);
    // Backward play is not served.
    return m_mode != 0 ? kCannotDeliver : m_nextTime;
}

bool QOvraArchiveStream::seek(qint64 time)
{
    QMutexLocker lock(&m_mutex);
    // The old position's frames go even when the seek cannot be sent, and the time is kept for a
    // later reseek.
    clearBuffer();
    m_currentTime = time;
    if (!m_connected)
        return false;
    if (m_noChannels) {
        // Nobody watches this stream: the server is held to one frame.
        requestSlow();
        setNextTime(kCannotDeliver);
        return false;
    }
    // A new seek number makes replies to earlier seeks fail the checks in seekDone and
    // frameArrived. The seek message goes out as request 1; for example, the third seek sends id
    // 0x00030001.
    ++m_seekNumber;
    m_requestNumber = 1;
    m_seekPending = true;
    m_seekTarget = time;
    if (m_proxy) {
        QIfPtr<QOvraSeekMsg> message(new QOvraSeekMsg);
        QOvraSeek* body = message->body();
        body->time = time;
        body->requestId = requestId();
        body->cameras = m_cameras;
        m_proxy->send(message.get());
    }
    setNextTime(kSeeking);
    return true;
}

bool QOvraArchiveStream::step()
{
    QMutexLocker lock(&m_mutex);
    if (m_buffer.empty())
        return false;
    QIfPtr<IfFrame> frame = std::move(m_buffer.front());
    m_buffer.pop_front();
    // nextTime moves on to the next buffered frame, or back to seeking once the buffer is empty.
    setNextTime(m_buffer.empty() ? kSeeking : m_buffer.front()->meta()->time());
    deliver(frame.get());
    if (bufferShort() && m_credit < kCreditLow)
        requestFast();
    return true;
}

void QOvraArchiveStream::setCameraActive(int camera, bool active)
{
    if (camera < 0 || camera >= m_cameras.size())
        return;
    QMutexLocker lock(&m_mutex);
    // Once playback has a position, a change in the set of watched cameras reseeks. The bit is set
    // before the delayed reseek runs.
    if (m_cameras.testBit(camera) != active && m_currentTime > 0)
        reset();
    m_cameras.setBit(camera, active);
    m_noChannels = m_cameras.count(true) == 0;
}

void QOvraArchiveStream::setConnected(bool connected)
{
    QMutexLocker lock(&m_mutex);
    if (m_connected == connected)
        return;
    m_connected = connected;
    // Reconnecting reseeks to the primary stream's time after the reseek delay.
    if (connected) {
        reset();
    } else {
        clearBuffer();
        setNextTime(kCannotDeliver);
    }
}

void QOvraArchiveStream::invalidate()
{
    QMutexLocker lock(&m_mutex);
    // Unlike setNextTime, this always notifies when the value changes.
    if (m_nextTime == kNothingNow)
        return;
    m_nextTime = kNothingNow;
    if (m_observer)
        m_observer->onStreamChanged(this, kNothingNow);
    m_archive->setStreamStopped(m_streamIndex, true);
}

void QOvraArchiveStream::seekDone(qint32 id)
{
    QMutexLocker lock(&m_mutex);
    // Only the acknowledgement of the seek still pending starts the first 99-frame request.
    if (m_connected && !m_noChannels && m_seekPending && seekNumberOf(id) == m_seekNumber)
        requestFast();
}

void QOvraArchiveStream::frameArrived(qint32 id, IfFrame* frame, int frameNumber)
{
    if (!frame)
        return;
    QMutexLocker lock(&m_mutex);
    // Replies to an older seek never reach the buffer.
    if (!m_connected || m_noChannels || seekNumberOf(id) != m_seekNumber)
        return;
    // Only frames of the latest request recompute the credit: with a count of 99, frame number 50
    // gives 99 - 50 - 1 = 48, which is below kCreditLow.
    if (requestNumberOf(id) == m_requestNumber)
        m_credit = m_lastRequestCount - frameNumber - 1;
    if (m_seekPending && m_currentTime <= m_seekTarget) {
        // Up to the target (and the first frame after it) the frames go to
        // the channels at once, so the decoders reach the seek's picture.
        deliver(frame);
    } else {
        // After the first buffered frame, every later frame of this seek is buffered too.
        m_seekPending = false;
        m_buffer.emplace_back(frame);
        // Only the first frame into an empty buffer changes nextTime; later frames queue behind
        // it.
        if (m_buffer.size() == 1)
            setNextTime(frame->meta()->time());
    }
    if (bufferShort() && m_credit < kCreditLow)
        requestFast();
    else if (bufferLong() && m_credit > 0)
        requestSlow();
}

void QOvraArchiveStream::setNextTime(qint64 time)
{
    if (time == m_nextTime)
        return;
    // The observer and the archive hear only of moves to or from a value of zero or below. For
    // example, 1000 to 1040 is silent, while 1040 to kSeeking is reported.
    const bool changed = time <= 0 || m_nextTime <= 0;
    m_nextTime = time;
    if (!changed)
        return;
    if (m_observer)
        m_observer->onStreamChanged(this, time);
    m_archive->setStreamStopped(m_streamIndex, time <= 0);
}

void QOvraArchiveStream::reset()
{
    clearBuffer();
    setNextTime(kSeeking);
    // The flag keeps a single reseek pending; resets within the 500 ms delay share it.
    if (!m_reseekScheduled) {
        m_reseekScheduled = true;
        m_reseekTask.setMethod(this, &QOvraArchiveStream::reseek);
        m_reseekTask.start(kReseekDelayMs);
    }
}

void QOvraArchiveStream::reseek()
{
    // The composite is read without this stream's lock: the composite calls
    // into its members while holding its own.
    qint64 time = 0;
    if (IfArchiveReader* reader = m_archive->reader())
        time = reader->primaryStream()->currentTime();
    // seek() takes the lock itself; a primary time of 0 or below means there is nothing to seek
    // to.
    if (time > 0)
        seek(time);
    QMutexLocker lock(&m_mutex);
    m_reseekScheduled = false;
}

void QOvraArchiveStream::clearBuffer()
{
    m_buffer.clear();
}

bool QOvraArchiveStream::bufferShort() const
{
    // Fewer than two frames give no span and count as short.
    if (m_buffer.size() < 2)
        return true;
    const qint64 span = m_buffer.back()->meta()->time() - m_buffer.front()->meta()->time();
    return span < kShortSpanMs;
}

bool QOvraArchiveStream::bufferLong() const
{
    // Long needs more than 4 frames spanning more than 4000 ms.
    if (m_buffer.size() <= size_t(kLongFrames))
        return false;
    return m_buffer.back()->meta()->time() - m_buffer.front()->meta()->time() > kLongSpanMs;
}

void QOvraArchiveStream::requestSlow()
{
    // A slow request is not repeated while the last one was already slow, so a long buffer does
    // not send one per frame.
    if (!m_proxy || !m_connected || m_lastRequestCount == kSlowCount)
        return;
    request(kSlowCount);
}

void QOvraArchiveStream::requestFast()
{
    if (!m_proxy || !m_connected)
        return;
    request(kFastCount);
}

void QOvraArchiveStream::request(int count)
{
    // A fresh request number and full credit mean frames of earlier requests in this seek are
    // still buffered but no longer move the credit.
    ++m_requestNumber;
    QIfPtr<QOvraGetFramesMsg> message(new QOvraGetFramesMsg);
    message->body()->requestId = requestId();
    message->body()->count = count;
    m_proxy->send(message.get());
    m_credit = count;
    m_lastRequestCount = count;
}

qint32 QOvraArchiveStream::requestId() const
{
    return qint32((quint32(m_seekNumber) << 16) | m_requestNumber);
}

void QOvraArchiveStream::deliver(IfFrame* frame)
{
    const int camera = frame->meta()->channel();
    // The time advances even when the camera has no channel observer.
    m_currentTime = frame->meta()->time();
    if (QVideoChannelObserver1* observer = m_archive->observer(camera))
        observer->processFrame(m_streamIndex, frame, false);
}
