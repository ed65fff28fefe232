#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ovrasim {

struct OvraSimConfig;

// What the simulated server has recorded, made up from its cameras' clips so
// that tests know every time and picture in advance. Every camera of the
// archive mask has the same recording, in four segments of equal length:
// plain recording, motion recording, nothing (a gap), alarm recording. By
// default it is 40 s from kBegin on; the configuration may place it
// elsewhere or let it end when the server is made. Recorded frame i of a
// segment is packet i of the camera's clip (looped), at the configured frame
// rate; each segment starts with a key frame. A gap is one text frame at its
// start. Frames are worked out when asked for, so a long recording costs no
// memory.
class OvraSimRecording
{
public:
    // The default recording: 2026-01-01 00:00:00 UTC, 40 s.
    static constexpr int64_t kBegin = 1767225600000LL;
    static constexpr int kSegments = 4;
    static constexpr int64_t kSegmentMsecs = 10000;
    static constexpr int64_t kMsecs = kSegments * kSegmentMsecs;
    static constexpr int64_t kEnd = kBegin + kMsecs;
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

    // A recording that ends now (on a whole second) is placed here, when the
    // configuration asks for one.
    explicit OvraSimRecording(const OvraSimConfig& config);

    // The recorded period, [begin, end).
    int64_t begin() const { return m_begin; }
    int64_t end() const { return m_begin + kSegments * m_segmentMsecs; }
    int64_t segmentMsecs() const { return m_segmentMsecs; }

    // The kind of recording of a camera at a time (Nothing outside the
    // recording and for cameras outside the archive mask).
    Kind kindAt(int camera, int64_t time) const;
    // A camera's recorded frames are numbered from 0 in time order; none for
    // cameras outside the archive mask.
    size_t frameCount(int camera) const;
    // Frame `index` (below frameCount) of a camera.
    Frame frame(int camera, size_t index) const;
    // Where a seek to `time` starts among a camera's frames: at the last key
    // frame or gap text at or before the time (0 before the recording, the
    // end after it).
    size_t seekPosition(int camera, int64_t time) const;
    int64_t framePeriodMsecs() const { return m_period; }

private:
    bool recorded(int camera) const;
    static Kind segmentKind(int segment);
    int64_t segmentBegin(int segment) const { return m_begin + segment * m_segmentMsecs; }
    // The segment that holds frame `index`.
    int segmentOf(size_t index) const;

    int64_t m_begin;
    int64_t m_segmentMsecs;
    int64_t m_period;
    uint32_t m_cameras;
    int m_clipFrames;
    int m_keyInterval;
    // Index of each segment's first frame; the last entry is the count.
    std::array<size_t, kSegments + 1> m_firstFrame{};
};

} // namespace ovrasim
