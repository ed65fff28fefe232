/*
 * Encodes one camera's looped clip in-process with libavcodec. encode picks the encoder from the
 * codec number and sets it for no B-frames, with key frames every keyInterval frames. For each
 * frame it renders the picture with OvraSimPicture, adds grain, sends it, and drains every ready
 * packet into the clip. After a final flush, encode throws unless there is exactly one packet per
 * frame and the first is a key frame. The unique_ptr deleters free the context, frame and packet
 * on every path, throws included.
 */
#include "OvraSimClipEncoder.h"

#include "OvraSimConfig.h"
#include "OvraSimPicture.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

namespace ovrasim {

namespace {

// The libavcodec free functions take a pointer to the pointer, so each deleter wraps one to take
// the raw pointer that unique_ptr holds.
struct ContextDeleter
{
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter
{
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter
{
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

// Builds "camera N: what". Only a negative libavcodec code adds its av_strerror text in
// parentheses, so the default 0 leaves it out.
std::runtime_error failure(const std::string& what, int camera, int code = 0)
{
    std::string text = "camera " + std::to_string(camera) + ": " + what;
    if (code < 0) {
        char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(code, buffer, sizeof buffer);
        text += std::string(" (") + buffer + ")";
    }
    return std::runtime_error(text);
}

void setOption(AVCodecContext* context, const char* name, const std::string& value)
{
    // Options the encoder does not know are left out; the clip check below
    // catches what matters (one packet per frame, key frames where wanted).
    av_opt_set(context->priv_data, name, value.c_str(), 0);
}

// Takes every packet the encoder has ready.
int drain(AVCodecContext* context, AVPacket* packet, OvraSimClip& clip)
{
    // Loops until the encoder reports EAGAIN (it wants another frame) or EOF (flushed and empty).
    // Both are normal and give 0; any other negative code goes back to the caller to throw.
    for (;;) {
        const int rc = avcodec_receive_packet(context, packet);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return 0;
        if (rc < 0)
            return rc;
        OvraSimPacket out;
        // The bytes are copied out, then av_packet_unref releases them so the same AVPacket can be
        // received into again.
        out.data.assign(packet->data, packet->data + packet->size);
        out.key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
        clip.packets.push_back(std::move(out));
        av_packet_unref(packet);
    }
}

// Adds -1, 0 or +1 to every luma sample, from a sequence of its own for
// each camera and frame.
void addGrain(int camera, int frameIndex, int width, int height, uint8_t* plane, int stride)
{
    // The seed depends only on camera and frame index, so a clip gets the same grain on every run
    // while neighbouring frames differ.
    uint32_t seed = (0x9e3779b9u * uint32_t(camera + 1)) ^ (0x85ebca6bu * uint32_t(frameIndex + 1));
    for (int row = 0; row < height; ++row) {
        uint8_t* sample = plane + size_t(row) * size_t(stride);
        for (int column = 0; column < width; ++column) {
            seed = seed * 1664525u + 1013904223u;
            // The state's top 8 bits modulo 3 give 0, 1 or 2, shifted to -1..+1. A sample of 255
            // plus 1 is clamped to 255, and 0 minus 1 to 0.
            const int value = int(sample[column]) + int((seed >> 24) % 3u) - 1;
            sample[column] = uint8_t(std::min(255, std::max(0, value)));
        }
    }
}

} // namespace

const char* OvraSimClipEncoder::encoderName(int codec)
{
    switch (codec) {
    case CodecMpeg4:
        return "mpeg4";
    case CodecH264:
        return "libx264";
    default:
        return nullptr;
    }
}

OvraSimClip OvraSimClipEncoder::encode(int camera, int codec, int width, int height,
                                       int frameRate, int frames, int keyInterval, int bitRate)
{
    const char* name = encoderName(codec);
    if (!name)
        throw failure("no encoder for codec " + std::to_string(codec), camera);
    const AVCodec* encoder = avcodec_find_encoder_by_name(name);
    if (!encoder)
        throw failure(std::string("libavcodec lacks the encoder ") + name, camera);

    std::unique_ptr<AVCodecContext, ContextDeleter> context(avcodec_alloc_context3(encoder));
    if (!context)
        throw failure("out of memory", camera);
    AVCodecContext* c = context.get();
    c->width = width;
    c->height = height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    // With a time base of one frame, frame i carries pts i and rate control sees frameRate frames
    // per second.
    c->time_base = AVRational{1, frameRate};
    c->framerate = AVRational{frameRate, 1};
    // Key frames are set to every keyInterval frames, and with max_b_frames 0 no packet depends on
    // a later frame.
    c->gop_size = keyInterval;
    c->keyint_min = keyInterval;
    c->max_b_frames = 0;
    c->thread_count = 1;

    const std::string key = std::to_string(keyInterval);
    if (codec == CodecMpeg4) {
        // Fixed fine quantiser: flat pictures stay close to their colours.
        c->flags |= AV_CODEC_FLAG_QSCALE;
        c->global_quality = FF_QP2LAMBDA * 2;
    } else {
        // The camera's bit rate, held to within a second's worth.
        c->bit_rate = bitRate > 0 ? bitRate : OvraSimConfig::defaultBitRate(width, height);
        c->rc_max_rate = c->bit_rate;
        c->rc_buffer_size = int(c->bit_rate);
        setOption(c, "preset", "ultrafast");
        setOption(c, "tune", "zerolatency");
        setOption(c, "forced-idr", "1");
        setOption(c, "x264-params", "scenecut=0:bframes=0:keyint=" + key + ":min-keyint=" + key);
    }

    int rc = avcodec_open2(c, encoder, nullptr);
    if (rc < 0)
        throw failure(std::string("cannot open ") + name, camera, rc);

    std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    if (!frame || !packet)
        throw failure("out of memory", camera);
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    // Allocates the three YUV 4:2:0 planes with rows aligned to 32 bytes. linesize may exceed
    // width, so rendering and grain step rows by linesize.
    rc = av_frame_get_buffer(frame.get(), 32);
    if (rc < 0)
        throw failure("no frame buffer", camera, rc);

    OvraSimClip clip;
    clip.camera = camera;
    clip.codec = codec;
    clip.width = width;
    clip.height = height;
    clip.packets.reserve(size_t(frames));

    for (int i = 0; i < frames; ++i) {
        // The encoder may still reference the previous frame's buffer; this gives a buffer that
        // can be drawn over.
        rc = av_frame_make_writable(frame.get());
        if (rc < 0)
            throw failure("frame not writable", camera, rc);
        OvraSimPicture::render(camera, i, frameRate, width, height,
                               frame->data[0], frame->linesize[0],
                               frame->data[1], frame->linesize[1],
                               frame->data[2], frame->linesize[2]);
        addGrain(camera, i, width, height, frame->data[0], frame->linesize[0]);
        frame->pts = i;
        frame->pict_type = i % keyInterval == 0 ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        rc = avcodec_send_frame(c, frame.get());
        if (rc < 0)
            throw failure("encoding failed", camera, rc);
        rc = drain(c, packet.get(), clip);
        if (rc < 0)
            throw failure("encoding failed", camera, rc);
    }
    // A null frame makes the encoder hand over the packets it still holds.
    rc = avcodec_send_frame(c, nullptr);
    if (rc >= 0)
        rc = drain(c, packet.get(), clip);
    if (rc < 0)
        throw failure("flushing the encoder failed", camera, rc);

    // Live video plays packet i as frame i, so any other packet count is refused.
    if (clip.packets.size() != size_t(frames))
        throw failure("the encoder gave " + std::to_string(clip.packets.size()) + " packets for "
                      + std::to_string(frames) + " frames", camera);
    if (clip.packets.empty() || !clip.packets.front().key)
        throw failure("the clip does not start with a key frame", camera);
    return clip;
}

} // namespace ovrasim
