/*
 * Holds a camera channel's state for its clients and lets the attached provider set it, with every
 * field guarded by the proxy's mutex. The four QVideoStream members are bound to the channel at
 * construction. They report size and subscription changes through notifyStreamSize and
 * notifyStreamSubscription, which the channel turns into notifications carrying the stream index.
 * attach and detach wrap the base class, and on success they replace every stream's frame with a
 * translated status text. detach also resets motion, signal, status and name, and clears each
 * stream's stopped flag. Among the channel's own fields, only motion and signal raise
 * notifications when they change; the other setters store their value silently.
 */
#include "QVideoChannel.h"

#include "ChannelAddress.h"
#include "IfApp.h"
#include "IfFrame.h"
#include "IfFrameAllocator.h"
#include "NotifyData.h"
#include "QIfPtr.h"

#include <QCoreApplication>

// The default name is C followed by the channel address's index plus one, so an address with index
// 2 starts as C3.
QVideoChannel::QVideoChannel(IfApp* app, const QString& name)
    : m_app(app)
    // The camera's default name until the provider reports its own.
    , m_name(QStringLiteral("C%1").arg(ChannelAddress(name).index() + 1))
{
    // Each stream learns its channel and its slot index, which it passes back when it notifies.
    for (int i = 0; i < StreamSlots; ++i)
        m_streams[i].setOwner(this, i);
    setStatusText(QT_TRANSLATE_NOOP("QVideoChannel", "Device not connected"));
}

QVideoChannel::~QVideoChannel() = default;

QVideoStream* QVideoChannel::streamAt(unsigned index)
{
    // The unsigned comparison lets only 0 to 3 through.
    return index < unsigned(StreamSlots) ? &m_streams[index] : nullptr;
}

void QVideoChannel::setStatusText(const char* text)
{
    QIfPtr<IfFrame> frame;
    IfFrameAllocator* allocator = m_app ? m_app->frameAllocator() : nullptr;
    IfFrame* out = nullptr;
    // The text is translated only here, from the untranslated strings that callers mark with
    // QT_TRANSLATE_NOOP. Without an app or allocator, or when allocation fails, frame stays empty.
    if (allocator && allocator->allocText(&out, QCoreApplication::translate("QVideoChannel", text)))
        frame.adopt(out);
    // Without a frame the streams are cleared, and their subscribers told so.
    for (QVideoStream& stream : m_streams)
        stream.setFrame(frame.get());
}

void QVideoChannel::notifyStreamSize(int index)
{
    // The stream index travels as the notification's data, so a subscriber knows which of the four
    // streams changed. The cast names the client-side base as the sender.
    m_sizeNotify.notify(static_cast<IfVideoChannel*>(this), NotifyData::fromInt(index), 0);
}

void QVideoChannel::notifyStreamSubscription(int index)
{
    m_subscriptionNotify.notify(static_cast<IfVideoChannel*>(this), NotifyData::fromInt(index), 0);
}

QString QVideoChannel::presetName(int preset)
{
    QMutexLocker lock(&m_mutex);
    // For an unknown preset, value gives an empty string.
    return m_presets.value(preset);
}

QMap<int, QString> QVideoChannel::presets()
{
    QMutexLocker lock(&m_mutex);
    // Returns a copy of the map, so the caller can use it after the lock is released.
    return m_presets;
}

QString QVideoChannel::name()
{
    QMutexLocker lock(&m_mutex);
    return m_name;
}

int QVideoChannel::streamCount()
{
    QMutexLocker lock(&m_mutex);
    return m_streamCount;
}

IfVideoStream* QVideoChannel::stream(int index)
{
    // A negative index is refused before the cast to unsigned; an index of 4 or more gets null
    // from streamAt.
    return index >= 0 ? streamAt(unsigned(index)) : nullptr;
}

int QVideoChannel::ptzType()
{
    QMutexLocker lock(&m_mutex);
    return m_ptzType;
}

int QVideoChannel::motion()
{
    QMutexLocker lock(&m_mutex);
    return m_motion;
}

int QVideoChannel::statusKnown()
{
    QMutexLocker lock(&m_mutex);
    return m_statusKnown;
}

bool QVideoChannel::signal()
{
    QMutexLocker lock(&m_mutex);
    return m_signal;
}

int QVideoChannel::motionWindowCount()
{
    QMutexLocker lock(&m_mutex);
    return m_motionWindowCount;
}

bool QVideoChannel::attach(IfObjectProxyObserver* provider)
{
    // Fails when the provider is null or one is already attached, and then the status text is left
    // unchanged.
    if (!QObjectProxyBase::attach(provider))
        return false;
    setStatusText(QT_TRANSLATE_NOOP("QVideoChannel", "Device connected"));
    return true;
}

bool QVideoChannel::detach()
{
    if (!QObjectProxyBase::detach())
        return false;
    // What the provider reported goes with it; the stream count, PTZ type,
    // presets and the streams' subscribers stay.
    setMotion(0);
    // These setters notify only on a real change, so a channel already at 0 and false stays
    // silent.
    setSignal(false);
    setStatusKnown(0);
    {
        QMutexLocker lock(&m_mutex);
        // The name is cleared rather than reset to its C-number default, so name() returns an
        // empty string until the next provider calls setName.
        m_name.clear();
    }
    setStatusText(QT_TRANSLATE_NOOP("QVideoChannel", "Device disconnected"));
    // Covers all four slots, not just streamCount of them; each stream notifies only if it was
    // stopped.
    for (unsigned i = 0; i < unsigned(StreamSlots); ++i)
        setStreamStopped(i, false);
    return true;
}

void QVideoChannel::setName(const QString& name)
{
    QMutexLocker lock(&m_mutex);
    m_name = name;
}

bool QVideoChannel::setStreamCount(int count)
{
    QMutexLocker lock(&m_mutex);
    // The count can change only while no provider is attached, and it is then clamped, so 0
    // becomes 1 and 5 becomes 3.
    if (m_provider)
        return false;
    m_streamCount = qBound(1, count, 3);
    return true;
}

bool QVideoChannel::streamHasLive(unsigned index)
{
    QVideoStream* stream = streamAt(index);
    return stream && stream->hasLiveSubscribers();
}

bool QVideoChannel::streamHasOther(unsigned index)
{
    QVideoStream* stream = streamAt(index);
    return stream && stream->hasOtherSubscribers();
}

bool QVideoChannel::streamHasAny(unsigned index)
{
    QVideoStream* stream = streamAt(index);
    return stream && stream->hasSubscribers();
}

QSize QVideoChannel::streamRequestedSize(unsigned index)
{
    QVideoStream* stream = streamAt(index);
    // (-1, -1) marks a bad index, unlike the (0, 0) of a stream that nobody subscribes to.
    if (!stream)
        return QSize(-1, -1);
    int width = 0;
    int height = 0;
    stream->requestedSize(&width, &height);
    return QSize(width, height);
}

void QVideoChannel::setStreamFrame(unsigned index, IfFrame* frame)
{
    // An out-of-range index is ignored without a report, here and in the other per-stream setters.
    if (QVideoStream* stream = streamAt(index))
        stream->setFrame(frame);
}

void QVideoChannel::setStreamPictureSize(unsigned index, int width, int height)
{
    if (QVideoStream* stream = streamAt(index))
        stream->setPictureSize(width, height);
}

void QVideoChannel::publishStreamData(unsigned index, IfFrame* frame)
{
    if (QVideoStream* stream = streamAt(index))
        stream->publishData(frame);
}

void QVideoChannel::setPtzType(int type)
{
    QMutexLocker lock(&m_mutex);
    m_ptzType = type;
}

void QVideoChannel::setMotion(int motion)
{
    {
        QMutexLocker lock(&m_mutex);
        // An unchanged value raises no notification.
        if (m_motion == motion)
            return;
        m_motion = motion;
    }
    m_motionNotify.notify();
}

void QVideoChannel::setStatusKnown(int known)
{
    QMutexLocker lock(&m_mutex);
    m_statusKnown = known;
}

void QVideoChannel::setSignal(bool signal)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_signal == signal)
            return;
        m_signal = signal;
    }
    m_signalNotify.notify();
}

void QVideoChannel::setStreamStopped(unsigned index, bool stopped)
{
    if (QVideoStream* stream = streamAt(index))
        stream->setStopped(stopped);
}

void QVideoChannel::setPresetName(int preset, const QString& name)
{
    QMutexLocker lock(&m_mutex);
    // insert replaces the name of a preset that already exists.
    m_presets.insert(preset, name);
}

void QVideoChannel::removePreset(int preset)
{
    QMutexLocker lock(&m_mutex);
    // Removing an unknown preset does nothing.
    m_presets.remove(preset);
}

void QVideoChannel::setMotionWindowCount(int count)
{
    QMutexLocker lock(&m_mutex);
    m_motionWindowCount = count;
}
