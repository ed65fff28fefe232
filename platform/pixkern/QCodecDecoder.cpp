/*
 * Decodes coded frames with libavcodec into the allocator's studio-range YUV 4:2:0 frames, scaled
 * down to a requested size. decode copies each bitstream into a packet, numbers it through pts and
 * queues a stamp of that frame's meta. Every picture the codec returns goes through takePicture,
 * which scales, lends or copies it and then puts back the matching meta. For codecs that take
 * caller buffers, getBuffer and lend let the codec decode straight into an allocator frame, which
 * lentPicture hands out without a copy; releaseLent drops that frame once the codec lets go. A
 * change of format reopens the codec.
 */
#include "QCodecDecoder.h"

#include "IfFrame.h"
#include "IfFrameAllocator.h"
#include "IfFrameMeta.h"
#include "IfFrameRaw.h"
#include "QCodedFrame.h"
#include "QSwsContextCache.h"

#include <climits>
#include <cstdint>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace {

// Pictures come out in decoding order or a few frames later; stamps of
// frames that never gave a picture must not pile up.
constexpr size_t kMaxStamps = 64;

// The YUVJ formats mean full range whatever color_range says; other formats go by color_range. A
// full-range picture is never lent or copied as it is, only converted.
bool isFullRange(const AVFrame* picture)
{
    switch (picture->format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ411P:
        return true;
    default:
        return picture->color_range == AVCOL_RANGE_JPEG;
    }
}

} // namespace

QCodecDecoder::QCodecDecoder(IfFrameAllocator* allocator)
    : m_allocator(allocator)
{
}

QCodecDecoder::~QCodecDecoder()
{
    // The context is freed first: this releases any pictures still lent to the codec while this
    // decoder still exists.
    close();
    av_frame_free(&m_picture);
    av_packet_free(&m_packet);
}

void QCodecDecoder::reset()
{
    // The packet and picture stay allocated for reuse, and the next decode opens the codec again
    // because the context is gone.
    close();
}

void QCodecDecoder::lastPictureSize(int* width, int* height) const
{
    if (width)
        *width = m_lastWidth;
    if (height)
        *height = m_lastHeight;
}

void QCodecDecoder::setRequestedSize(int width, int height)
{
    m_requestedWidth = width;
    m_requestedHeight = height;
}

void QCodecDecoder::scaledSize(int width, int height, int requestedWidth, int requestedHeight, int* outWidth,
                               int* outHeight)
{
    // Scaling happens only when both sides are requested and one of them is smaller than the
    // picture. Each side is then clamped to the picture, made even and kept at least 2, with no
    // aspect ratio kept. Example: 1920x1080 with 641x361 requested gives 640x360; with 1000x5000
    // it gives 1000x1080; with 641x0 it stays 1920x1080.
    int w = width;
    int h = height;
    if (requestedWidth > 0 && requestedHeight > 0 && (requestedWidth < width || requestedHeight < height)) {
        w = qMax(2, qMin(requestedWidth, width) & ~1);
        h = qMax(2, qMin(requestedHeight, height) & ~1);
    }
    if (outWidth)
        *outWidth = w;
    if (outHeight)
        *outHeight = h;
}

bool QCodecDecoder::open(int format)
{
    // Opening always closes the previous context first, so a new format starts a fresh stream with
    // no queued stamps.
    close();
    const AVCodec* codec = avcodec_find_decoder(static_cast<AVCodecID>(QCodedFrame::codecOf(format)));
    if (!codec || !m_allocator)
        return false;
    // The packet and picture survive close and are reused across reopenings; only the destructor
    // frees them.
    if (!m_packet)
        m_packet = av_packet_alloc();
    if (!m_picture)
        m_picture = av_frame_alloc();
    m_context = avcodec_alloc_context3(codec);
    if (!m_packet || !m_picture || !m_context) {
        // close also frees a context that was allocated but never opened.
        close();
        return false;
    }
    // One thread per stream: streams are decoded side by side on the pool,
    // and a codec without threads of its own hands out each picture as soon
    // as it is complete.
    m_context->thread_count = 1;
    // getBuffer finds this decoder again through opaque.
    m_context->opaque = this;
    // Only codecs that accept caller buffers get getBuffer. Other codecs use libavcodec's own
    // buffers, and each of their pictures is copied or converted.
    if (codec->capabilities & AV_CODEC_CAP_DR1)
        m_context->get_buffer2 = &QCodecDecoder::getBuffer;
    if (avcodec_open2(m_context, codec, nullptr) < 0) {
        close();
        return false;
    }
    // m_format is set only on success, and close sets it to 0, so after a failed open the next
    // frame of that format tries to open again.
    m_format = format;
    return true;
}

void QCodecDecoder::close()
{
    // Frees the pictures the codec still holds, lent ones included.
    avcodec_free_context(&m_context);
    // The stamps belong to the old stream. m_nextNumber keeps counting, so numbers stay unique
    // across reopenings.
    m_stamps.clear();
    m_format = 0;
}

bool QCodecDecoder::decode(IfFrame* coded, std::vector<IfFrame*>* pictures)
{
    // Returns false for null arguments, a format that is not coded, an empty bitstream, a codec
    // that cannot open or a packet the codec rejects. Pictures may still be appended when it
    // returns false.
    if (!coded || !pictures)
        return false;
    IfFrameMeta* meta = coded->meta();
    const int format = meta->format();
    if (!QCodedFrame::isCoded(format))
        return false;
    const int size = QCodedFrame::bitstreamSize(coded);
    if (size <= 0)
        return false;
    if ((format != m_format || !m_context) && !open(format))
        return false;
    // The codec wants zeroed padding behind the bitstream; the frame has
    // unrelated bytes there, so the bitstream goes into a packet of its own.
    if (av_new_packet(m_packet, size) < 0)
        return false;
    std::memcpy(m_packet->data, coded->data(), static_cast<size_t>(size));
    // The running number travels through the codec as pts, so a picture that comes out frames
    // later finds the meta of the frame it came from.
    const qint64 number = m_nextNumber++;
    m_packet->pts = number;
    m_stamps.push_back({number, meta->time(), meta->channel(), meta->userValue(), meta->flag(), meta->frameType()});
    // Frames that never gave a picture would leave stamps behind; beyond kMaxStamps the oldest
    // stamp goes.
    if (m_stamps.size() > kMaxStamps)
        m_stamps.pop_front();

    int result = avcodec_send_packet(m_context, m_packet);
    auto receive = [&] {
        while (avcodec_receive_frame(m_context, m_picture) == 0) {
            IfFrame* frame = takePicture(m_picture);
            av_frame_unref(m_picture);
            if (frame)
                pictures->push_back(frame);
        }
    };
    // EAGAIN means the codec holds pictures it must give out first; after they are drained, the
    // same packet is sent once more.
    if (result == AVERROR(EAGAIN)) {
        receive();
        result = avcodec_send_packet(m_context, m_packet);
    }
    av_packet_unref(m_packet);
    // Every frame appended carries one reference for the caller.
    receive();
    return result >= 0;
}

IfFrame* QCodecDecoder::takePicture(AVFrame* picture)
{
    // A picture without a size is dropped and leaves the last size unchanged.
    if (picture->width < 1 || picture->height < 1)
        return nullptr;
    // lastPictureSize reports this size as decoded, before any scaling.
    m_lastWidth = picture->width;
    m_lastHeight = picture->height;
    int width = 0;
    int height = 0;
    scaledSize(picture->width, picture->height, m_requestedWidth, m_requestedHeight, &width, &height);
    IfFrame* frame = nullptr;
    if (width != picture->width || height != picture->height) {
        // Two taps in each direction: the look of the screen's bilinear
        // sampling of a full-size picture, at a fifth of the cost of the
        // wider filter.
        frame = convertPicture(picture, width, height, SWS_FAST_BILINEAR);
    } else {
        // At the same size, the codec's own buffer is handed out when it is one of this decoder's
        // lent frames; otherwise the picture is copied.
        frame = lentPicture(picture);
        if (!frame)
            frame = copyPicture(picture);
    }
    if (frame) {
        // A picture without pts falls back to the codec's best-effort timestamp to find its stamp.
        const qint64 number = picture->pts != AV_NOPTS_VALUE ? picture->pts : picture->best_effort_timestamp;
        stamp(frame, number);
    }
    return frame;
}

IfFrame* QCodecDecoder::lentPicture(AVFrame* picture)
{
    // Lending needs plain studio-range 4:2:0 with exactly one buffer, the way lend sets it up.
    if (picture->format != AV_PIX_FMT_YUV420P || isFullRange(picture) || !picture->buf[0] || picture->buf[1])
        return nullptr;
    auto* lent = static_cast<Lent*>(av_buffer_get_opaque(picture->buf[0]));
    // The opaque pointer is used as a Lent only when m_lent holds it, because buffers from
    // libavcodec's default allocator carry other opaque values.
    if (!m_lent.count(lent) || lent->delivered)
        return nullptr;
    IfFrame* frame = lent->frame;
    IfFrameMeta* meta = frame->meta();
    IfFrameRaw* raw = frame->raw();
    // The codec may have moved the picture inside the buffer (cropping).
    if (meta->width() != picture->width || meta->height() != picture->height)
        return nullptr;
    // Each plane must start and step exactly where the frame's layout says, so that reading the
    // frame through its offsets and strides shows this very picture.
    for (int i = 0; i < 3; ++i) {
        if (picture->data[i] != frame->data() + raw->offset(i) || picture->linesize[i] != raw->stride(i))
            return nullptr;
    }
    // The codec keeps the picture as a reference but never writes it again;
    // a picture handed out twice would need two sets of meta, so the second
    // time it is copied.
    lent->delivered = true;
    // This reference is the caller's; the frame's own reference stays with the buffer until
    // releaseLent.
    frame->incRef();
    return frame;
}

qint64 QCodecDecoder::rowBytes(qint64 columns)
{
    // A row holds the columns plus a border on each side, rounded up to RowAlignment. A row that
    // comes to a multiple of 1024 bytes gets one more RowAlignment.
    const qint64 row = (columns + 2 * Border + RowAlignment - 1) & ~qint64(RowAlignment - 1);
    return row % 1024 == 0 ? row + RowAlignment : row;
}

IfFrame* QCodecDecoder::allocPicture(int width, int height)
{
    // Each side is limited to INT_MAX / 4, which keeps the 64-bit sums far from overflow. A total
    // above INT_MAX is refused because the allocator takes an int.
    if (width < 1 || height < 1 || width > INT_MAX / 4 || height > INT_MAX / 4)
        return nullptr;
    const qint64 w = width;
    const qint64 h = height;
    const qint64 strideY = rowBytes(w);
    const qint64 strideC = rowBytes(w / 2);
    // Each plane has Border rows above and below it. The chroma planes use half the width and
    // height, rounded down here; the borders leave room for the extra row and column of odd sizes.
    const qint64 planeY = (h + 2 * Border) * strideY;
    const qint64 planeC = (h / 2 + 2 * Border) * strideC;
    const qint64 total = planeY + 2 * planeC;
    if (total > INT_MAX)
        return nullptr;
    IfFrame* frame = nullptr;
    if (!m_allocator->alloc(static_cast<int>(total), &frame))
        return nullptr;
    IfFrameMeta* meta = frame->meta();
    meta->setFormat(IfFrameMeta::FormatYuv420);
    meta->setWidth(width);
    meta->setHeight(height);
    IfFrameRaw* raw = frame->raw();
    raw->setStride(0, static_cast<int>(strideY));
    raw->setStride(1, static_cast<int>(strideC));
    raw->setStride(2, static_cast<int>(strideC));
    // Each offset skips the Border rows above the plane and its Border left columns, so the first
    // pixel sits Border rows down and Border columns in.
    raw->setOffset(0, static_cast<int>(Border * (strideY + 1)));
    raw->setOffset(1, static_cast<int>(planeY + Border * (strideC + 1)));
    raw->setOffset(2, static_cast<int>(planeY + planeC + Border * (strideC + 1)));
    return frame;
}

IfFrame* QCodecDecoder::copyPicture(AVFrame* picture)
{
    // Other sampling, bit depth or the full range: converted to studio-range
    // 8-bit 4:2:0, the form of every picture frame.
    if (picture->format != AV_PIX_FMT_YUV420P || isFullRange(picture))
        return convertPicture(picture, picture->width, picture->height, 0);
    IfFrame* frame = allocPicture(picture->width, picture->height);
    if (!frame)
        return nullptr;
    IfFrameRaw* raw = frame->raw();
    // Odd sizes: the half-size planes are rounded up, which the border has
    // room for.
    const int chromaWidth = (picture->width + 1) / 2;
    const int chromaHeight = (picture->height + 1) / 2;
    av_image_copy_plane(frame->data() + raw->offset(0), raw->stride(0), picture->data[0], picture->linesize[0],
                        picture->width, picture->height);
    av_image_copy_plane(frame->data() + raw->offset(1), raw->stride(1), picture->data[1], picture->linesize[1],
                        chromaWidth, chromaHeight);
    av_image_copy_plane(frame->data() + raw->offset(2), raw->stride(2), picture->data[2], picture->linesize[2],
                        chromaWidth, chromaHeight);
    return frame;
}

IfFrame* QCodecDecoder::convertPicture(AVFrame* picture, int width, int height, int flags)
{
    // flags choose the scaler's filter: copyPicture passes 0 when it only changes format, and
    // takePicture passes fast bilinear when it scales.
    IfFrame* frame = allocPicture(width, height);
    if (!frame)
        return nullptr;
    IfFrameRaw* raw = frame->raw();
    uint8_t* target[4] = {nullptr, nullptr, nullptr, nullptr};
    int targetStride[4] = {0, 0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        target[i] = frame->data() + raw->offset(i);
        targetStride[i] = raw->stride(i);
    }
    // The lease takes a context for this source and target description from QSwsContextCache; the
    // target is always studio-range 4:2:0.
    QSwsContextCache::Lease context({picture->width, picture->height, picture->format, isFullRange(picture),
                                     width, height, AV_PIX_FMT_YUV420P, false, flags});
    // sws_scale returns the number of rows written. Anything other than the full target height
    // drops the frame and releases its reference.
    if (!context
        || sws_scale(context.get(), picture->data, picture->linesize, 0, picture->height, target, targetStride)
               != height) {
        frame->decRef();
        return nullptr;
    }
    return frame;
}

void QCodecDecoder::stamp(IfFrame* frame, qint64 number)
{
    // With no stamps at all, the frame keeps the meta it already had.
    if (m_stamps.empty())
        return;
    auto found = m_stamps.end();
    for (auto it = m_stamps.begin(); it != m_stamps.end(); ++it) {
        if (it->number == number) {
            found = it;
            break;
        }
    }
    // A picture whose number has no stamp, because it was dropped or pts was lost, takes the
    // newest frame's meta. A match is removed, so each stamp is used once. Example: with stamps 7,
    // 8 and 9 queued, picture 8 takes 8's meta and leaves 7 and 9.
    const Stamp stamp = found != m_stamps.end() ? *found : m_stamps.back();
    if (found != m_stamps.end())
        m_stamps.erase(found);
    IfFrameMeta* meta = frame->meta();
    meta->setTime(stamp.time);
    meta->setChannel(stamp.channel);
    meta->setUserValue(stamp.userValue);
    meta->setFlag(stamp.flag);
    meta->setFrameType(stamp.frameType);
}

int QCodecDecoder::getBuffer(AVCodecContext* context, AVFrame* picture, int flags)
{
    // opaque was set to this decoder in open.
    auto* self = static_cast<QCodecDecoder*>(context->opaque);
    // Other formats, or a picture that cannot be lent, fall back to libavcodec's default buffers,
    // and takePicture then copies or converts those pictures.
    if (picture->format == AV_PIX_FMT_YUV420P && self && self->lend(picture))
        return 0;
    return avcodec_default_get_buffer2(context, picture, flags);
}

bool QCodecDecoder::lend(AVFrame* picture)
{
    const int width = m_context->width;
    const int height = m_context->height;
    // The frame is allocated at the context's display size. The codec's padding beyond that size
    // has to fit into the frame's borders, checked below.
    if (width < 1 || height < 1 || picture->width < width || picture->height < height)
        return false;
    int codedWidth = picture->width;
    int codedHeight = picture->height;
    int align[AV_NUM_DATA_POINTERS] = {};
    // avcodec_align_dimensions2 rounds the size up to the blocks the codec writes and reports the
    // address alignment each plane needs.
    avcodec_align_dimensions2(m_context, &codedWidth, &codedHeight, align);

    IfFrame* frame = allocPicture(width, height);
    if (!frame)
        return false;
    IfFrameRaw* raw = frame->raw();
    uint8_t* base = frame->data();
    bool fits = true;
    for (int i = 0; i < 3 && fits; ++i) {
        const int alignment = align[i] > 0 ? align[i] : 1;
        const int stride = raw->stride(i);
        // Each plane's start address and stride must both be multiples of the codec's alignment
        // for that plane.
        const uintptr_t start = reinterpret_cast<uintptr_t>(base + raw->offset(i));
        if (stride % alignment != 0 || start % alignment != 0)
            fits = false;
        // The codec writes whole blocks: the coded size, rounded up, must
        // fit right of and below the picture's start within its plane.
        const int columns = i == 0 ? codedWidth : (codedWidth + 1) / 2;
        const int rows = i == 0 ? codedHeight : (codedHeight + 1) / 2;
        // The chroma plane has height / 2 rows plus its borders, the same as allocPicture's
        // layout.
        const int planeRows = (i == 0 ? height : height / 2) + 2 * Border;
        if (stride - Border < columns || planeRows - Border < rows)
            fits = false;
    }
    if (!fits) {
        frame->decRef();
        return false;
    }
    // The Lent ties the buffer to this decoder and its frame; delivered records that lentPicture
    // has already handed the frame out.
    auto* lent = new Lent{this, frame, false};
    // The buffer wraps the frame's whole memory, and the frame's allocation reference now belongs
    // to it until releaseLent.
    AVBufferRef* buffer = av_buffer_create(base, frame->capacity(), &QCodecDecoder::releaseLent, lent, 0);
    if (!buffer) {
        delete lent;
        frame->decRef();
        return false;
    }
    // Through m_lent, lentPicture recognises this buffer and releaseLent unregisters it.
    m_lent.insert(lent);
    picture->buf[0] = buffer;
    for (int i = 0; i < 3; ++i) {
        picture->data[i] = base + raw->offset(i);
        picture->linesize[i] = raw->stride(i);
    }
    // Video keeps its planes in data, so extended_data points at the same array.
    picture->extended_data = picture->data;
    return true;
}

void QCodecDecoder::releaseLent(void* opaque, uint8_t* /*data*/)
{
    // Runs inside the codec's calls (or when it is freed), in the thread
    // that uses the decoder.
    auto* lent = static_cast<Lent*>(opaque);
    lent->owner->m_lent.erase(lent);
    IfFrame* frame = lent->frame;
    delete lent;
    // The allocation reference goes last. A frame that lentPicture handed out lives on through the
    // caller's reference.
    frame->decRef();
}
