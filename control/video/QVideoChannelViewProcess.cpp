/*
 * Turns the live frames of one named video channel into images for a view object, using a pool of
 * images that the view lends. start subscribes to the stream and its frame notice. Each frame that
 * then arrives through call is drawn, under the mutex, into the first free image and moved to the
 * ready list. The view is then sent a custom event and fetches the image with takeReadyImage. Text
 * frames are painted as status text; picture frames are scaled when the sizes differ and converted
 * to RGB888.
 */
#include "QVideoChannelViewProcess.h"

#include "IfApp.h"
#include "IfFrame.h"
#include "IfFrameMeta.h"
#include "IfNotify.h"
#include "IfObjectManager.h"
#include "IfVideoChannel.h"
#include "IfVideoStream.h"
#include "QFrameResizer.h"
#include "QFrameUtils.h"
#include "QueryAnswer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>

namespace {

// Status texts: green, a little see-through, on opaque black.
const QColor TextColour(0, 255, 0, 150);
const QColor TextBackground(0, 0, 0, 255);

// The text of a status frame: UTF-16 up to its terminating null, and never
// past the bytes the frame holds.
QString frameText(IfFrame* frame)
{
    const unsigned char* data = frame->data();
    // A frame of 7 bytes gives 3 whole UTF-16 units, and a negative size counts as 0.
    const int units = data ? qMax(0, frame->size()) / int(sizeof(ushort)) : 0;
    const auto* text = reinterpret_cast<const ushort*>(data);
    int length = 0;
    while (length < units && text[length] != 0)
        ++length;
    return QString::fromUtf16(text, length);
}

} // namespace

QVideoChannelViewProcess::QVideoChannelViewProcess(QObject* view, IfApp* app, const QString& channelName)
    : m_app(app)
    , m_view(view)
    , m_resizer(std::make_unique<QFrameResizer>())
{
    // A failed lookup leaves m_channel empty, which makes start return at once.
    IfObjectManager* objects = app ? app->objectManager() : nullptr;
    void* out = nullptr;
    if (objects && !channelName.isEmpty() && objects->queryObject(channelName, IfVideoChannel::IID, &out))
        m_channel.adopt(static_cast<IfVideoChannel*>(out));
    m_frameAllocator = app ? app->frameAllocator() : nullptr;
}

QVideoChannelViewProcess::~QVideoChannelViewProcess()
{
    // call checks m_view before doing any work, and process loads it again before posting.
    m_view = nullptr;
}

bool QVideoChannelViewProcess::query(const Uuid& id, void** out)
{
    if (!out)
        return false;
    // Only the callback interfaces are answered, with a counted reference; any other id is
    // refused.
    if (id == IfUnknownObject::IID || id == IfCallback::IID)
        return QueryAnswer::giveCounted<IfCallback>(out, this);
    return QueryAnswer::refuse(out);
}

void QVideoChannelViewProcess::call(int, IfUnknownObject* object, void*, int)
{
    if (!m_view.load() || !object)
        return;
    // The mutex guards both image lists, which the view fills and empties through its own locked
    // calls.
    QMutexLocker lock(&m_mutex);
    QIfPtr<IfFrame> frame = QIfPtr<IfFrame>::queryFrom(object);
    process(frame.get());
}

void QVideoChannelViewProcess::start(int streamIndex, int width, int height)
{
    // A second start while started does nothing, and the constructor must have found the channel.
    if (m_started || !m_channel)
        return;
    IfVideoStream* stream = m_channel->stream(streamIndex);
    if (!stream)
        return;
    m_stream = stream;
    m_stream->subscribeLive(this, width, height);
    m_stream->frameNotify()->subscribe(this, 0);
    m_started = true;

    QMutexLocker lock(&m_mutex);
    IfFrame* out = nullptr;
    // The stream's last frame, if there is one, is processed at once so the view gets a picture
    // before the next notice.
    if (m_stream->lastFrame(&out)) {
        QIfPtr<IfFrame> last;
        last.adopt(out);
        process(last.get());
    }
}

void QVideoChannelViewProcess::stop()
{
    if (!m_started || !m_stream)
        return;
    m_stream->unsubscribeLive(this);
    m_stream->frameNotify()->unsubscribe(this, 0);
    m_started = false;
}

void QVideoChannelViewProcess::resize(int width, int height)
{
    // The size changes only while started; otherwise the size passed to start applies.
    if (m_started && m_stream)
        m_stream->changeSubscription(this, width, height);
}

void QVideoChannelViewProcess::addFreeImage(const QImage& image)
{
    QMutexLocker lock(&m_mutex);
    m_freeImages.append(image);
}

QImage QVideoChannelViewProcess::takeReadyImage()
{
    QMutexLocker lock(&m_mutex);
    return m_readyImages.isEmpty() ? QImage() : m_readyImages.takeFirst();
}

void QVideoChannelViewProcess::info(int* width, int* height, int* codec, int* fps, qint64* bitrate) const
{
    if (width)
        *width = m_width;
    if (height)
        *height = m_height;
    if (codec)
        *codec = m_codec;
    if (fps)
        *fps = m_fps;
    if (bitrate)
        *bitrate = m_bitrate;
}

void QVideoChannelViewProcess::process(IfFrame* frame)
{
    // Without a free image the frame is dropped. The view must give images back through
    // addFreeImage to keep receiving pictures.
    if (!frame || !frame->meta() || m_freeImages.isEmpty())
        return;
    QImage image = m_freeImages.takeFirst();
    if (frame->meta()->format() == IfFrameMeta::FormatText)
        drawText(frame, &image);
    else
        convert(frame, &image);
    // Nothing could be drawn (a null image lent and a frame without a
    // usable size): the view would take no picture and never give the image
    // back, so it stays in the pool and the frame is dropped.
    if (image.isNull()) {
        // The image goes back at the front, so it is the first one lent next time.
        m_freeImages.prepend(image);
        return;
    }
    m_readyImages.append(image);
    // One event is posted per ready image, and the view collects the image with takeReadyImage.
    if (QObject* view = m_view.load())
        QCoreApplication::postEvent(view, new QEvent(static_cast<QEvent::Type>(kEventType)));
}

void QVideoChannelViewProcess::drawText(IfFrame* frame, QImage* image)
{
    if (image->isNull())
        return;
    image->fill(TextBackground);
    QPainter painter(image);
    painter.setPen(TextColour);
    painter.drawText(image->rect(), Qt::AlignCenter, frameText(frame));
}

void QVideoChannelViewProcess::convert(IfFrame* frame, QImage* image)
{
    IfFrameMeta* meta = frame->meta();
    const int frameWidth = meta->width();
    const int frameHeight = meta->height();
    // A null or non-RGB888 image is replaced by a new image of the frame's size, allowed only up
    // to QFrameResizer::MaxSide on each side. Otherwise the lent image's size decides the output
    // size.
    if (image->isNull() || image->format() != QImage::Format_RGB888) {
        if (frameWidth <= 0 || frameHeight <= 0 || frameWidth > QFrameResizer::MaxSide ||
            frameHeight > QFrameResizer::MaxSide)
            return;
        *image = QImage(frameWidth, frameHeight, QImage::Format_RGB888);
        if (image->isNull())
            return;
    }

    QIfPtr<IfFrame> scaled;
    IfFrame* source = nullptr;
    // Example: a 1920x1080 frame going into a 640x360 image passes through the resizer. If scaling
    // fails there is no source, and the image keeps its old pixels.
    if (image->width() == frameWidth && image->height() == frameHeight) {
        source = frame;
    } else {
        IfFrame* out = nullptr;
        if (m_resizer->scaleFrame(frame, m_frameAllocator, &out, image->width(), image->height())) {
            scaled.adopt(out);
            source = scaled.get();
        }
    }

    // The stream figures are refreshed on each converted frame, and info reports them.
    if (m_stream) {
        int width = 0;
        int height = 0;
        int codec = -1;
        int fps = 0;
        qint64 bitrate = 0;
        m_stream->info(&width, &height, &codec, &fps, &bitrate);
        m_width = width;
        m_height = height;
        m_codec = codec;
        m_fps = fps;
        m_bitrate = bitrate;
    }

    // The conversion writes the source at its own size: only a source of the
    // image's size may go into the image's rows.
    if (source && source->meta() && source->meta()->width() == image->width() &&
        source->meta()->height() == image->height())
        QFrameUtils::toRgbBuffer(source, image->bits(), image->bytesPerLine());
}
