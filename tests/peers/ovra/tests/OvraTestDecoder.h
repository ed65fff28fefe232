#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

// A decoded picture in YUV 4:2:0.
struct OvraTestPicture
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> y;
    std::vector<uint8_t> u;
    std::vector<uint8_t> v;

    uint8_t lumaAt(int x, int yPos) const { return y[size_t(yPos) * size_t(width) + size_t(x)]; }
    uint8_t uAt(int x, int yPos) const { return u[size_t(yPos / 2) * size_t(width / 2) + size_t(x / 2)]; }
    uint8_t vAt(int x, int yPos) const { return v[size_t(yPos / 2) * size_t(width / 2) + size_t(x / 2)]; }
};

// Decodes the bitstreams of video frames with libavcodec, for checking what
// the simulated server sends.
class OvraTestDecoder
{
public:
    // codec as on the wire: 1 MPEG-4 Part 2, 5 H.264.
    explicit OvraTestDecoder(int codec);
    ~OvraTestDecoder();
    OvraTestDecoder(const OvraTestDecoder&) = delete;
    OvraTestDecoder& operator=(const OvraTestDecoder&) = delete;

    bool isOpen() const { return m_context != nullptr; }
    // Feeds the bitstream of frame `index`; false on a decoding error.
    bool feed(const std::vector<uint8_t>& bitstream, int64_t index);
    // Drains the decoder at the end of the input.
    void flush();
    // Decoded pictures by the index of the frame they came from.
    const std::map<int64_t, OvraTestPicture>& pictures() const { return m_pictures; }

private:
    bool receive();

    AVCodecContext* m_context = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    std::map<int64_t, OvraTestPicture> m_pictures;
};
