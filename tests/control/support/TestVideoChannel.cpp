/*
 * Implements the test stream and channel. The stream records live subscribers with their sizes,
 * holds one counted reference to the last published frame and fires its notifiers. The channel
 * answers interface queries with a counted reference and hands out streams from its fixed array.
 */
#include "TestVideoChannel.h"

#include "IfFrame.h"
#include "IfFrameMeta.h"

TestVideoStream::~TestVideoStream()
{
    // Drops the reference that publish took on the frame still held.
    if (m_last)
        m_last->decRef();
}

bool TestVideoStream::query(const Uuid& id, void** out)
{
    if (!out)
        return false;
    *out = nullptr;
    // Returned without any reference change; the stream is a member of its channel's array.
    if (id == IID_IfVideoStream || id == IID_IfUnknownInterface) {
        *out = static_cast<IfVideoStream*>(this);
        return true;
    }
    return false;
}

bool TestVideoStream::subscribeLive(void* subscriber, int width, int height)
{
    // A subscriber already present is refused, so a size change has to go through
    // changeSubscription.
    if (live.contains(subscriber))
        return false;
    live.insert(subscriber, QSize(width, height));
    return true;
}

bool TestVideoStream::changeSubscription(void* subscriber, int width, int height)
{
    if (!live.contains(subscriber))
        return false;
    // insert overwrites the size already stored for this subscriber.
    live.insert(subscriber, QSize(width, height));
    return true;
}

bool TestVideoStream::unsubscribeLive(void* subscriber)
{
    return live.remove(subscriber) > 0;
}

void TestVideoStream::requestedSize(int* width, int* height)
{
    // Width and height are maxima taken separately: 352x288 and 640x240 give 640x288, and no
    // subscribers give 0x0.
    int w = 0;
    int h = 0;
    for (const QSize& size : qAsConst(live)) {
        w = qMax(w, size.width());
        h = qMax(h, size.height());
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
}

void TestVideoStream::info(int* width, int* height, int* format, int* fps, qint64* bitrate)
{
    // Only width and height come from the last frame's meta. Format, fps and bitrate always read
    // 0, and so does everything before the first frame.
    IfFrameMeta* meta = m_last ? m_last->meta() : nullptr;
    if (width)
        *width = meta ? meta->width() : 0;
    if (height)
        *height = meta ? meta->height() : 0;
    if (format)
        *format = 0;
    if (fps)
        *fps = 0;
    if (bitrate)
        *bitrate = 0;
}

bool TestVideoStream::lastFrame(IfFrame** out)
{
    if (!out || !m_last)
        return false;
    // The caller gets a reference of its own and must release it.
    m_last->incRef();
    *out = m_last;
    return true;
}

void TestVideoStream::publish(IfFrame* frame)
{
    // The new frame is referenced before the old one is released, so republishing the same frame
    // never drops its count to zero in between. A null frame clears the last one and is still
    // notified.
    if (frame)
        frame->incRef();
    if (m_last)
        m_last->decRef();
    m_last = frame;
    frames.notify(frame);
}

void TestVideoStream::setStopped(bool value)
{
    stopped = value;
    stoppedChanged.notify();
}

bool TestVideoChannel::query(const Uuid& id, void** out)
{
    if (!out)
        return false;
    *out = nullptr;
    if (id == IID_IfVideoChannel || id == IID_IfObjectProxy || id == IID_IfUnknownObject ||
        id == IID_IfUnknownInterface) {
        // Each successful query adds a reference that the caller owns.
        incRef();
        *out = static_cast<IfVideoChannel*>(this);
        return true;
    }
    return false;
}

IfVideoStream* TestVideoChannel::stream(int index)
{
    // Any index outside 0..3 gives null.
    if (index < 0 || index >= int(m_streams.size()))
        return nullptr;
    return &m_streams.at(size_t(index));
}
