#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ovrasim {

struct OvraSimConfig;

// What the simulated server has recorded, made up from its cameras' clips so
// that tests know every time and picture in advance. Every camera of the
// archive mask has the same 40 s of recording from kBegin on, in four
// segments of 10 s: plain recording, motion recording, nothing (a gap), alarm
// recording. Recorded frame i of a segment is packet i of the camera's clip
// (looped), at the configured frame rate; each segment starts with a key
// frame. A gap is one text frame at its start.
class OvraSimRecording
{
public:
    // 2026-01-01 00:00:00 UTC.
    static constexpr int64_t kBegin = 1767225600000LL;
    static constexpr int64_t kSegmentMsecs = 10000;
    static constexpr int kSegments = 4;
    static constexpr int64_t kEnd = kBegin + kSegments * kSegmentMsecs;
    static constexpr const char* kGapText = "No recording";

    enum Kind
    {
        Nothing,
        Recorded,
        Motion,
        Alarm,
    };

    // One recorded frame of a camera: a picture (packet `clipIndex` of the
    // camera's clip) or, in a gap, a text.
    struct Frame
    {
        int64_t time = 0; // ms since the epoch (UTC)
        int camera = 0;
        bool text = false;
        int clipIndex = 0;
        bool key = false;
    };

    explicit OvraSimRecording(const OvraSimConfig& config);

    // The kind of recording of a camera at a time (Nothing outside the
    // recording and for cameras outside the archive mask).
    Kind kindAt(int camera, int64_t time) const;
    // The recorded frames of a camera in time order; empty for cameras
    // outside the archive mask.
    const std::vector<Frame>& frames(int camera) const;
    // Where a seek to `time` starts in frames(camera): at the last key frame
    // or gap text at or before the time (0 before the recording, the end
    // after it).
    size_t seekPosition(int camera, int64_t time) const;
    int64_t framePeriodMsecs() const { return m_period; }

private:
    int64_t m_period;
    uint32_t m_cameras;
    std::vector<std::vector<Frame>> m_frames;
};

} // namespace ovrasim
