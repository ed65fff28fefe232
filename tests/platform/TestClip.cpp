/*
 * Builds synthetic video for decoder tests. makeTestPicture draws a 4:2:0 picture that depends
 * only on its index and grain flag. encodeTestClip runs such pictures through a libavcodec encoder
 * picked by name, and keeps both the packets and the pictures a decoder should give back.
 * makeCodedFrame puts a bitstream into an allocator frame with its metadata and fill bytes.
 * meanDifference scores a decoded frame against a picture.
 */
#include "TestClip.h"

#include "IfFrame.h"
#include "IfFrameAllocator.h"
#include "IfFrameMeta.h"
#include "IfFrameRaw.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

// Luma is a horizontal ramp that scrolls 4 px per index, plus a 32x32 box of 220 that moves 6 px
// right and 3 px down per index. Chroma planes round odd sizes up, so a 5x3 picture has 3x2
// chroma.
TestPicture makeTestPicture(int width, int height, int index, bool grain)
{
    uint32_t seed = 0x9e3779b9u * uint32_t(index + 1);
    TestPicture picture;
    picture.width = width;
    picture.height = height;
    const int chromaWidth = (width + 1) / 2;
    const int chromaHeight = (height + 1) / 2;
    picture.y.resize(size_t(width) * height);
    picture.u.resize(size_t(chromaWidth) * chromaHeight);
    picture.v.resize(size_t(chromaWidth) * chromaHeight);
    // Pictures 40 px or smaller use a modulus of 1, so the box stays at the corner. For example,
    // width 100 at index 10 gives (60 % 60) = 0.
    const int boxX = (index * 6) % (width > 40 ? width - 40 : 1);
    const int boxY = (index * 3) % (height > 40 ? height - 40 : 1);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Before grain the value is at most 40 + 119 + 39 = 198. At index 0 the top-left pixel
            // is 40.
            int value = 40 + ((x + index * 4) % width) * 120 / width + y * 40 / height;
            if (x >= boxX && x < boxX + 32 && y >= boxY && y < boxY + 32)
                value = 220;
            if (grain) {
                // A linear congruential step. The top 4 bits minus 8 add noise from -8 to 7, so
                // luma stays between 32 and 227 and fits a byte.
                seed = seed * 1664525u + 1013904223u;
                value += int(seed >> 28) - 8;
            }
            picture.y[size_t(y) * width + x] = static_cast<uint8_t>(value);
        }
    }
    for (int y = 0; y < chromaHeight; ++y) {
        for (int x = 0; x < chromaWidth; ++x) {
            picture.u[size_t(y) * chromaWidth + x] = static_cast<uint8_t>(90 + x * 70 / chromaWidth);
            // V scrolls down one row per index, and U does not move.
            picture.v[size_t(y) * chromaWidth + x] = static_cast<uint8_t>(170 - ((y + index) % chromaHeight) * 60 / chromaHeight);
        }
    }
    return picture;
}

TestClip encodeTestClip(const TestClipOptions& options)
{
    TestClip clip;
    const AVCodec* codec = avcodec_find_encoder_by_name(options.encoder.c_str());
    if (!codec)
        return clip;
    // Motion JPEG takes full-range pictures only.
    const bool fullRange = options.fullRange || options.encoder == "mjpeg";
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->width = options.width;
    context->height = options.height;
    context->time_base = {1, 25};
    context->framerate = {25, 1};
    context->gop_size = options.keyInterval;
    // With no B-frames the encoder emits packets in frame order.
    context->max_b_frames = 0;
    context->pix_fmt = fullRange ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    context->color_range = fullRange ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    context->thread_count = 1;
    // The same figure caps the rate and sizes the buffer.
    if (options.bitRate > 0) {
        context->bit_rate = options.bitRate;
        context->rc_max_rate = options.bitRate;
        context->rc_buffer_size = options.bitRate;
    }
    if (options.encoder == "mpeg4" || options.encoder == "mjpeg") {
        if (options.bitRate <= 0) {
            // With no bit rate given, a fixed quantizer of 2 is used.
            context->flags |= AV_CODEC_FLAG_QSCALE;
            context->global_quality = FF_QP2LAMBDA * 2;
        }
    } else if (options.encoder == "libx264") {
        av_opt_set(context->priv_data, "preset", "veryfast", 0);
        av_opt_set(context->priv_data, "tune", "zerolatency", 0);
        if (options.bitRate <= 0)
            av_opt_set(context->priv_data, "crf", "16", 0);
        // Key frames only where asked for.
        av_opt_set(context->priv_data, "x264-params", "scenecut=0", 0);
    }
    // Like a missing encoder, a failed open returns a clip with no packets.
    if (avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        return clip;
    }
    AVFrame* frame = av_frame_alloc();
    frame->format = context->pix_fmt;
    frame->width = options.width;
    frame->height = options.height;
    frame->color_range = context->color_range;
    av_frame_get_buffer(frame, 0);
    AVPacket* packet = av_packet_alloc();
    // Takes every packet the encoder has ready. The bytes are copied before the packet is
    // unreferenced for reuse.
    auto drain = [&] {
        while (avcodec_receive_packet(context, packet) == 0) {
            clip.packets.emplace_back(packet->data, packet->data + packet->size);
            av_packet_unref(packet);
        }
    };
    for (int i = 0; i < options.frames; ++i) {
        TestPicture picture = makeTestPicture(options.width, options.height, i, options.grain);
        if (fullRange) {
            // The same picture spread over the full range, so that a decoder
            // that forgets the range shows it.
            for (auto& value : picture.y)
                value = static_cast<uint8_t>(std::lround((value - 16) * 255.0 / 219.0));
            for (auto* plane : {&picture.u, &picture.v}) {
                for (auto& value : *plane)
                    value = static_cast<uint8_t>(std::lround((value - 128) * 255.0 / 224.0 + 128));
            }
        }
        // The encoder may still hold the buffer from the frame sent before, so the frame is made
        // writable before it is overwritten.
        av_frame_make_writable(frame);
        const int chromaWidth = (options.width + 1) / 2;
        for (int y = 0; y < options.height; ++y)
            std::memcpy(frame->data[0] + y * frame->linesize[0], &picture.y[size_t(y) * options.width], size_t(options.width));
        for (int y = 0; y < (options.height + 1) / 2; ++y) {
            std::memcpy(frame->data[1] + y * frame->linesize[1], &picture.u[size_t(y) * chromaWidth], size_t(chromaWidth));
            std::memcpy(frame->data[2] + y * frame->linesize[2], &picture.v[size_t(y) * chromaWidth], size_t(chromaWidth));
        }
        frame->pts = i;
        // Index 0 and every keyInterval-th frame after it are forced to be key frames.
        frame->pict_type = i % options.keyInterval == 0 ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        // Only frames the encoder accepted get a picture.
        if (avcodec_send_frame(context, frame) < 0)
            break;
        drain();
        clip.pictures.push_back(std::move(picture));
    }
    // A null frame flushes the encoder, and the drain that follows collects the delayed packets.
    avcodec_send_frame(context, nullptr);
    drain();
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    if (fullRange) {
        // What the decoder is expected to give: the studio-range original.
        clip.pictures.clear();
        for (int i = 0; i < options.frames; ++i)
            clip.pictures.push_back(makeTestPicture(options.width, options.height, i, options.grain));
    }
    return clip;
}

// The bitstream sits at the start, directly followed by 8 unrelated bytes. The last 300 bytes of
// the frame are runs of 0x00, 0x01 and 0xff. For a 1000-byte bitstream, 1308 bytes are asked for
// and the unrelated bytes fill offsets 1000 to 1007.
IfFrame* makeCodedFrame(IfFrameAllocator* allocator, const std::vector<uint8_t>& bitstream, int format,
                        int width, int height, qint64 time)
{
    // The payload of a packet: codec word, 4 bytes, bitstream.
    const int payload = 8 + static_cast<int>(bitstream.size());
    IfFrame* frame = nullptr;
    if (!allocator->alloc(payload + 300, &frame))
        return nullptr;
    unsigned char* d = frame->data();
    const int s = frame->size();
    std::memset(d + s - 300, 0x00, 100);
    std::memset(d + s - 200, 0x01, 100);
    std::memset(d + s - 100, 0xff, 100);
    if (!bitstream.empty())
        std::memcpy(d, bitstream.data(), bitstream.size());
    // Bytes that belong to no picture; a start code among them would corrupt
    // a decoder that took them for bitstream.
    const unsigned char unrelated[8] = {0x00, 0x00, 0x01, 0xb6, 0x00, 0x00, 0x01, 0x65};
    std::memcpy(d + payload - 8, unrelated, sizeof(unrelated));
    IfFrameMeta* meta = frame->meta();
    meta->setFormat(format);
    meta->setWidth(width);
    meta->setHeight(height);
    meta->setTime(time);
    meta->setChannel(3);
    return frame;
}

// Gives the mean absolute difference per sample over all three planes, reading the frame through
// its raw plane offsets and strides. Chroma compares width/2 columns against a source stride of
// (width+1)/2, so at width 5 it compares 2 of 3 columns.
double meanDifference(IfFrame* frame, const TestPicture& picture)
{
    IfFrameRaw* raw = frame->raw();
    const int widths[3] = {picture.width, picture.width / 2, picture.width / 2};
    const int heights[3] = {picture.height, picture.height / 2, picture.height / 2};
    const std::vector<uint8_t>* planes[3] = {&picture.y, &picture.u, &picture.v};
    const int sourceStrides[3] = {picture.width, (picture.width + 1) / 2, (picture.width + 1) / 2};
    double sum = 0;
    double count = 0;
    for (int p = 0; p < 3; ++p) {
        const unsigned char* base = frame->data() + raw->offset(p);
        for (int y = 0; y < heights[p]; ++y) {
            for (int x = 0; x < widths[p]; ++x) {
                sum += std::abs(int(base[y * raw->stride(p) + x]) - int((*planes[p])[size_t(y) * sourceStrides[p] + x]));
                count += 1;
            }
        }
    }
    // An empty picture compares nothing and scores 1e9.
    return count > 0 ? sum / count : 1e9;
}
