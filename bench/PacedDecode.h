#pragma once

#include <QtGlobal>

#include <vector>

namespace ovrasim {
struct OvraSimClip;
}

// The anchor of the live benchmarks: bare libavcodec decodes of the given
// looped clips, each on a thread of its own and fed one packet per frame
// period, all on the same ticks (as the server sends its cameras), which is
// what a live client pays at the least (caches go cold between pictures).
class PacedDecode
{
public:
    struct Result
    {
        int pictures = 0;
        // CPU seconds of the decoding threads.
        double cpuSeconds = 0;
        // Per picture, from its packet's due time to the decoder's output.
        std::vector<double> latencyMsecs;

        double cpuPerPicture() const { return pictures ? cpuSeconds / pictures : 0; }
    };

    static Result run(const std::vector<const ovrasim::OvraSimClip*>& clips, int frameRate, int seconds);

private:
    PacedDecode() = delete;
};
