#pragma once

#include <QtGlobal>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace ovrasim {
struct OvraSimClip;
struct OvraSimPacket;
}

// A single-threaded libavcodec H.264 decoder that counts its pictures.
class BareDecoder
{
    Q_DISABLE_COPY(BareDecoder)

public:
    BareDecoder();
    ~BareDecoder();

    void decode(const ovrasim::OvraSimPacket& packet);
    void flush();
    int pictures() const { return m_pictures; }

    // CPU seconds of this thread per picture of the clip decoded `rounds`
    // times back to back.
    static double backToBack(const ovrasim::OvraSimClip& clip, int rounds);

private:
    void receive();

    AVCodecContext* m_context = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    int m_pictures = 0;
};
