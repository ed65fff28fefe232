#pragma once

#include <QtGlobal>

#include <cstdint>
#include <string>
#include <vector>

class IfFrame;
class IfFrameAllocator;

// A synthetic picture in tightly packed YUV 4:2:0.
struct TestPicture
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> y;
    std::vector<uint8_t> u;
    std::vector<uint8_t> v;
};

// A short clip encoded in-process with one of libavcodec's encoders: the
// source pictures and one packet per picture, in decoding order.
struct TestClip
{
    std::vector<TestPicture> pictures;
    std::vector<std::vector<uint8_t>> packets;
};

struct TestClipOptions
{
    // "mpeg4", "mjpeg" or "libx264".
    std::string encoder;
    int width = 320;
    int height = 240;
    int frames = 20;
    // Pictures between key frames.
    int keyInterval = 10;
    // Encode studio-range pictures as full-range (JPEG) ones; "mjpeg" always
    // does.
    bool fullRange = false;
    // Bits per second instead of a fixed quality (0: fixed quality).
    int bitRate = 0;
    // Fine grain over the pictures, so that a bit rate is really spent.
    bool grain = false;
};

// Moving gradients and a moving box; picture `index` of a clip, with or
// without grain.
TestPicture makeTestPicture(int width, int height, int index, bool grain = false);

// Encodes a clip; empty packets when the encoder is missing or fails.
TestClip encodeTestClip(const TestClipOptions& options);

// Wraps a packet as the recording-server plug-in does: a pooled frame of the
// bitstream, 8 bytes that belong to no picture, and 300 guard bytes; meta
// format, size and time as given. Null when allocation fails.
IfFrame* makeCodedFrame(IfFrameAllocator* allocator, const std::vector<uint8_t>& bitstream, int format,
                        int width, int height, qint64 time);

// Mean absolute difference between a picture frame and a source picture,
// over all three planes.
double meanDifference(IfFrame* frame, const TestPicture& picture);
