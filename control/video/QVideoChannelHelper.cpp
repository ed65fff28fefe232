/*
 * Routes the frames of one chosen stream of a reference-counted video channel to an observer,
 * tagged with the item number. For a live item on stream 0 or 1 it also subscribes the
 * low-bandwidth stream as a stand-by picture. setStream moves the main callback between streams
 * through leaveStream. onFrame drops the low-bandwidth subscription once the chosen stream
 * delivers a YUV 4:2:0 frame; until then, only low-bandwidth frames reach the observer.
 */
#include "QVideoChannelHelper.h"

#include "IfFrame.h"
#include "IfFrameMeta.h"
#include "IfVideoChannel.h"
#include "IfVideoStream.h"
#include "QVideoChannelHelperObserver.h"

#include <QDebug>

namespace {

// Stream 2 is wanted at the size it comes in.
constexpr int kFullSize = 65535;
// Only the newest frame waits for the display thread.
constexpr qint64 kNewestOnly = 1;

} // namespace

QVideoChannelHelper::QVideoChannelHelper(QVideoChannelHelperObserver* observer, IfVideoChannel* channel,
                                         IfTaskQueue* queue, int item, bool live)
    : m_item(item), m_live(live), m_mainCallbacks(queue), m_lowBandwidthCallbacks(queue), m_channel(channel),
      m_observer(observer)
{
    // The reference taken here is given back in the destructor, after the streams are left.
    if (m_channel)
        m_channel->incRef();
    m_mainCallbacks.setFrameDropThreshold(kNewestOnly);
    m_lowBandwidthCallbacks.setFrameDropThreshold(kNewestOnly);
    qDebug().nospace() << " Created " << static_cast<void*>(this);
}

QVideoChannelHelper::~QVideoChannelHelper()
{
    // leaveStream finds the subscriptions through m_stream, so it must run before the index is
    // cleared.
    leaveStream();
    m_stream = -1;
    qDebug().nospace() << " Deleted" << static_cast<void*>(this);
    if (m_channel)
        m_channel->decRef();
    m_channel = nullptr;
}

void QVideoChannelHelper::setStream(int stream)
{
    if (stream == m_stream)
        return;
    leaveStream();
    // The index is kept even when the channel lacks that stream. leaveStream later looks it up
    // again and finds nothing to disconnect.
    m_stream = stream;
    if (stream == -1 || !m_channel)
        return;
    IfVideoStream* selected = m_channel->stream(stream);
    if (!selected)
        return;
    m_mainCallbacks.connect(selected->frameNotify(), this, &QVideoChannelHelper::onFrame, stream);
    if (usesLowBandwidth(stream))
        takeLowBandwidth();
}

void QVideoChannelHelper::leaveStream()
{
    if (m_stream == -1 || !m_channel)
        return;
    if (IfVideoStream* current = m_channel->stream(m_stream))
        m_mainCallbacks.disconnect(current->frameNotify());
    if (usesLowBandwidth(m_stream))
        dropLowBandwidth();
}

void QVideoChannelHelper::takeLowBandwidth()
{
    // Archive items never take stream 2, and a repeated call while subscribed does nothing.
    if (m_lowBandwidthSubscribed || !m_live)
        return;
    IfVideoStream* low = m_channel->stream(kLowBandwidthStream);
    if (!low)
        return;
    m_lowBandwidthCallbacks.connect(low->frameNotify(), this, &QVideoChannelHelper::onLowBandwidthFrame,
                                    kLowBandwidthStream);
    low->subscribeLive(this, kFullSize, kFullSize);
    m_lowBandwidthSubscribed = true;
}

void QVideoChannelHelper::dropLowBandwidth()
{
    if (!m_lowBandwidthSubscribed)
        return;
    if (IfVideoStream* low = m_channel->stream(kLowBandwidthStream)) {
        m_lowBandwidthCallbacks.disconnect(low->frameNotify());
        low->unsubscribeLive(this);
    }
    // The flag is cleared even when stream 2 is gone from the channel, so a later takeLowBandwidth
    // can subscribe again.
    m_lowBandwidthSubscribed = false;
}

void QVideoChannelHelper::onFrame(IfFrame* frame, int stream)
{
    // A late frame of the stream just left.
    if (stream != m_stream || !frame)
        return;
    IfFrameMeta* meta = frame->meta();
    // The first YUV 4:2:0 frame of the chosen stream ends the low-bandwidth picture. From that
    // frame on, including this one, main frames pass to the observer.
    if (meta && meta->format() == IfFrameMeta::FormatYuv420)
        dropLowBandwidth();
    // While the stand-by picture shows, status texts of the chosen stream
    // would only hide it.
    if (!m_lowBandwidthSubscribed && m_observer)
        m_observer->onChannelFrame(frame, stream, m_item);
}

void QVideoChannelHelper::onLowBandwidthFrame(IfFrame* frame, int stream)
{
    // Frames that arrive after dropLowBandwidth are ignored because of the flag.
    if (stream == kLowBandwidthStream && m_lowBandwidthSubscribed && frame && m_observer)
        m_observer->onChannelFrame(frame, stream, m_item);
}
