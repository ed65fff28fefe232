/*
 * Wraps libavcodec to decode the simulator's MPEG-4 Part 2 and H.264 bitstreams for tests. The
 * constructor opens a decoder for the wire codec number. feed sends one bitstream with its frame
 * index as the timestamp, and receive collects every frame the decoder releases; flush drains what
 * it still holds at the end. Pictures are kept as tightly packed YUV 4:2:0 planes keyed by that
 * index.
 */
#include "OvraTestDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <cstring>

namespace {

AVCodecID codecId(int codec)
{
    // Wire numbers 1 and 5 map to decoders; any other gives AV_CODEC_ID_NONE, for which no decoder
    // is found.
    switch (codec) {
    case 1:
        return AV_CODEC_ID_MPEG4;
    case 5:
        return AV_CODEC_ID_H264;
    default:
        return AV_CODEC_ID_NONE;
    }
}

void copyPlane(const AVFrame* frame, int plane, int width, int height, std::vector<uint8_t>& out)
{
    // Copies row by row because linesize may exceed the width; out ends up with exactly width
    // bytes per row.
    out.resize(size_t(width) * size_t(height));
    for (int row = 0; row < height; ++row)
        std::memcpy(out.data() + size_t(row) * size_t(width),
                    frame->data[plane] + size_t(row) * size_t(frame->linesize[plane]), size_t(width));
}

} // namespace

OvraTestDecoder::OvraTestDecoder(int codec)
{
    const AVCodec* decoder = avcodec_find_decoder(codecId(codec));
    // With no decoder, or when opening fails below, m_context stays null, so isOpen is false and
    // feed always fails.
    if (!decoder)
        return;
    m_context = avcodec_alloc_context3(decoder);
    // A single thread and low delay make pictures come out without frame-threading delay.
    m_context->thread_count = 1;
    m_context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    if (avcodec_open2(m_context, decoder, nullptr) < 0)
        avcodec_free_context(&m_context);
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
}

OvraTestDecoder::~OvraTestDecoder()
{
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
    avcodec_free_context(&m_context);
}

bool OvraTestDecoder::feed(const std::vector<uint8_t>& bitstream, int64_t index)
{
    if (!m_context)
        return false;
    // The decoder may read a little past the end of its input.
    std::vector<uint8_t> padded(bitstream);
    padded.resize(bitstream.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    m_packet->data = padded.data();
    // The size excludes the padding bytes.
    m_packet->size = int(bitstream.size());
    // The index given as pts comes back as best_effort_timestamp and keys the picture.
    m_packet->pts = index;
    m_packet->dts = index;
    const int rc = avcodec_send_packet(m_context, m_packet);
    // data points into padded, which is destroyed on return, so the packet is detached from it
    // here.
    m_packet->data = nullptr;
    m_packet->size = 0;
    if (rc < 0)
        return false;
    return receive();
}

void OvraTestDecoder::flush()
{
    // A null packet puts the decoder into draining, so receive gets every held frame.
    if (m_context && avcodec_send_packet(m_context, nullptr) >= 0)
        receive();
}

bool OvraTestDecoder::receive()
{
    for (;;) {
        const int rc = avcodec_receive_frame(m_context, m_frame);
        // EAGAIN asks for more input and EOF follows a flush; both end the loop normally.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return true;
        if (rc < 0)
            return false;
        OvraTestPicture picture;
        picture.width = m_frame->width;
        picture.height = m_frame->height;
        // Pictures in other pixel formats are dropped.
        if (m_frame->format == AV_PIX_FMT_YUV420P) {
            copyPlane(m_frame, 0, picture.width, picture.height, picture.y);
            copyPlane(m_frame, 1, picture.width / 2, picture.height / 2, picture.u);
            copyPlane(m_frame, 2, picture.width / 2, picture.height / 2, picture.v);
            m_pictures[m_frame->best_effort_timestamp] = std::move(picture);
        }
        // Releases the frame's buffers before the next receive reuses m_frame.
        av_frame_unref(m_frame);
    }
}
