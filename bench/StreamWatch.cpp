/*
 * Finds one live video channel by a name built from server and camera and attaches direct
 * callbacks to its stream's coded-data and frame notifiers. With subscribe set, it also subscribes
 * the stream live at 1920x1080. The callbacks and the getters share one mutex; counts and
 * latencies grow only while setCounting(true) is in effect, and the getters return copies taken
 * under the lock.
 */
#include "StreamWatch.h"

#include "IfApp.h"
#include "IfFrame.h"
#include "IfFrameMeta.h"
#include "IfObjectManager.h"
#include "IfVideoChannel.h"
#include "IfVideoStream.h"
#include "QCoreCallbackDirect.h"

#include <QDateTime>
#include <QString>

StreamWatch::StreamWatch(IfApp* app, int camera, int stream, bool subscribe, int server)
{
    void* out = nullptr;
    // Server 1 and camera 4 give "video.live.0.ovra.001.4"; the server is zero-padded to three
    // digits.
    const QString name = QString("video.live.0.ovra.%1.%2").arg(server, 3, 10, QLatin1Char('0')).arg(camera);
    // When the channel or the stream is missing, the watch stays inert: no callbacks, no
    // subscription, and all counts stay zero.
    if (!app->objectManager()->queryObject(name, IfVideoChannel::IID, &out))
        return;
    m_channel.adopt(static_cast<IfVideoChannel*>(out));
    m_stream = m_channel->stream(stream);
    if (!m_stream)
        return;
    m_callback =
        QIfPtr<IfCallbackProxy>(new QCoreCallbackDirect<StreamWatch>(m_stream->frameNotify(), this, &StreamWatch::onFrame));
    m_codedCallback = QIfPtr<IfCallbackProxy>(
        new QCoreCallbackDirect<StreamWatch>(m_stream->codedDataNotify(), this, &StreamWatch::onCoded));
    if (subscribe)
        m_subscribed = m_stream->subscribeLive(this, 1920, 1080);
}

StreamWatch::~StreamWatch()
{
    // Both callbacks hold this object's address, so they are disconnected here after the
    // unsubscribe.
    if (m_subscribed)
        m_stream->unsubscribeLive(this);
    if (m_callback)
        m_callback->disconnect();
    if (m_codedCallback)
        m_codedCallback->disconnect();
}

// Coded frames as they arrive, so that pictures the decoder left out can be
// told from frames that never came.
void StreamWatch::onCoded(IfUnknownObject*, void*, int)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_counting)
        ++m_coded;
}

void StreamWatch::onFrame(IfUnknownObject* object, void*, int)
{
    QIfPtr<IfFrame> frame = QIfPtr<IfFrame>::queryFrom(object);
    // Only YUV 4:2:0 pictures are counted; frames in any other format are dropped.
    if (!frame || frame->meta()->format() != IfFrameMeta::FormatYuv420)
        return;
    // Taken before the lock, so time spent waiting for the mutex is not included. A frame time of
    // 1000 read at 1035 ms since the epoch gives 35.
    const qint64 latency = QDateTime::currentMSecsSinceEpoch() - frame->meta()->time();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_counting) {
        ++m_pictures;
        m_latencies.push_back(latency);
    }
}

void StreamWatch::setCounting(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_counting = on;
}

int StreamWatch::pictures()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pictures;
}

int StreamWatch::coded()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_coded;
}

std::vector<qint64> StreamWatch::latencies()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A copy, so the caller can use it while callbacks keep appending.
    return m_latencies;
}
