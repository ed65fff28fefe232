/*
 * Decodes H.264 packets on a single libavcodec thread, counts the pictures it returns, and times a
 * clip decoded repeatedly. decode copies each packet into one reused AVPacket and sends it, flush
 * sends end of stream, and both drain output through receive. backToBack divides this thread's CPU
 * time by the picture count.
 */
#include "BareDecoder.h"

#include "OvraSimClip.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <ctime>

BareDecoder::BareDecoder()
{
    m_context = avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_H264));
    // Set before avcodec_open2, which reads the thread count when it opens the codec.
    m_context->thread_count = 1;
    avcodec_open2(m_context, m_context->codec, nullptr);
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
}

BareDecoder::~BareDecoder()
{
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_context);
}

void BareDecoder::decode(const ovrasim::OvraSimPacket& p)
{
    av_new_packet(m_packet, int(p.data.size()));
    std::copy(p.data.begin(), p.data.end(), m_packet->data);
    if (avcodec_send_packet(m_context, m_packet) == 0)
        receive();
    // Releases the buffer av_new_packet made, so the reused packet holds none between calls.
    av_packet_unref(m_packet);
}

void BareDecoder::flush()
{
    avcodec_send_packet(m_context, nullptr);
    receive();
}

void BareDecoder::receive()
{
    // Drains until the decoder reports it needs input or has ended.
    while (avcodec_receive_frame(m_context, m_frame) == 0)
        ++m_pictures;
}

double BareDecoder::backToBack(const ovrasim::OvraSimClip& clip, int rounds)
{
    const auto threadCpu = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    };
    BareDecoder decoder;
    const double start = threadCpu();
    for (int round = 0; round < rounds; ++round)
        for (const auto& packet : clip.packets)
            decoder.decode(packet);
    decoder.flush();
    const double used = threadCpu() - start;
    // A clip that yields no pictures gives 0 rather than dividing by zero.
    return decoder.pictures() ? used / decoder.pictures() : 0;
}
