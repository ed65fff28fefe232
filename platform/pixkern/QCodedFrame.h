#pragma once

class IfFrame;

// What the decoders need to know of a coded video frame before decoding it.
//
// A coded frame holds the picture's bitstream from its first byte, then 8
// bytes that belong to no picture and 300 guard bytes; its meta format is the
// codec number of the packet it came in.
class QCodedFrame
{
public:
    enum Format
    {
        Mpeg4 = 1, // MPEG-4 Part 2
        Mjpeg = 2, // Motion JPEG: every picture stands alone
        H264 = 5,
    };

    enum Kind
    {
        // Starts a picture that needs no earlier one.
        Key,
        // Starts a picture that refers to earlier ones.
        Delta,
        // Carries no picture (stream headers only); never to be dropped.
        Header,
    };

    static constexpr int TrailerBytes = 8 + 300;

    static bool isCoded(int format) { return format == Mpeg4 || format == Mjpeg || format == H264; }
    // The libavcodec codec id of a coded format, 0 (none) for others.
    static int codecOf(int format);
    // Bytes of bitstream in the frame, 0 when there are none.
    static int bitstreamSize(IfFrame* frame);
    static Kind classify(int format, const unsigned char* data, int size);

private:
    QCodedFrame() = delete;
};
