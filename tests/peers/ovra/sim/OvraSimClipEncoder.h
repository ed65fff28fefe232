#pragma once

#include "OvraSimClip.h"

namespace ovrasim {

// Encodes the clip of one camera in-process with libavcodec: format 1 with
// "mpeg4", 5 with "libx264"; no B-frames, a key frame every keyInterval
// frames and at the start. H.264 is held to bitRate bits per second (0:
// OvraSimConfig::defaultBitRate), MPEG-4 to a fixed fine quantiser. The
// pictures carry a faint grain that changes from frame to frame, as a
// camera's sensor gives, so that H.264 really spends its rate. Throws
// std::runtime_error on failure.
class OvraSimClipEncoder
{
public:
    static OvraSimClip encode(int camera, int codec, int width, int height,
                              int frameRate, int frames, int keyInterval, int bitRate = 0);
    // The libavcodec encoder name of a codec number, or nullptr.
    static const char* encoderName(int codec);

private:
    OvraSimClipEncoder() = delete;
};

} // namespace ovrasim
