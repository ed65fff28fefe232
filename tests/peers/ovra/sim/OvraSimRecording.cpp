/*
 * Models one archived recording shared by every archived camera: a fixed number of equal segments
 * from a begin time, each of them recorded, motion, empty or alarm, laid out as one flat frame
 * index. The constructor counts the frames of each segment into m_firstFrame. frame maps an index
 * back to a time and a clip position, and seekPosition maps a time to the key frame at or before
 * it.
 */
#include "OvraSimRecording.h"

#include "OvraSimConfig.h"
#include "OvraSimTime.h"

#include <algorithm>

namespace ovrasim {

OvraSimRecording::OvraSimRecording(const OvraSimConfig& config)
    : m_begin(config.recordingBegin)
    , m_segmentMsecs(std::max<int64_t>(1, config.recordingMsecs / kSegments))
    , m_period(std::max<int64_t>(1, 1000 / std::max(1, config.frameRate)))
    , m_cameras(config.resolvedArchiveMask())
    , m_clipFrames(std::max(1, config.resolvedClipFrames()))
    , m_keyInterval(std::max(1, config.resolvedKeyInterval()))
{
    if (config.recordingRecent) {
        const int64_t now = OvraSimTime::nowMsecs();
        // The recording then begins at the current whole second minus the length of all segments.
        m_begin = now - now % 1000 - kSegments * m_segmentMsecs;
    }
    // A recorded segment holds a frame every period from its start; a gap
    // holds its text.
    const size_t perSegment = size_t((m_segmentMsecs + m_period - 1) / m_period);
    // Example: 10000 ms segments at 40 ms per frame give 250 frames each, while the Nothing
    // segment counts a single text frame.
    for (int segment = 0; segment < kSegments; ++segment)
        m_firstFrame[size_t(segment) + 1] =
            m_firstFrame[size_t(segment)] + (segmentKind(segment) == Nothing ? 1 : perSegment);
}

OvraSimRecording::Kind OvraSimRecording::segmentKind(int segment)
{
    switch (segment) {
    case 0: return Recorded;
    case 1: return Motion;
    case 2: return Nothing;
    default: return Alarm;
    }
}

bool OvraSimRecording::recorded(int camera) const
{
    return camera >= 0 && camera < 32 && ((m_cameras >> camera) & 1u);
}

OvraSimRecording::Kind OvraSimRecording::kindAt(int camera, int64_t time) const
{
    if (!recorded(camera) || time < m_begin || time >= end())
        return Nothing;
    return segmentKind(int((time - m_begin) / m_segmentMsecs));
}

size_t OvraSimRecording::frameCount(int camera) const
{
    return recorded(camera) ? m_firstFrame[kSegments] : 0;
}

int OvraSimRecording::segmentOf(size_t index) const
{
    int segment = 0;
    // A linear search over the segment starts; an index past the last start stays in the last
    // segment.
    while (segment + 1 < kSegments && index >= m_firstFrame[size_t(segment) + 1])
        ++segment;
    return segment;
}

OvraSimRecording::Frame OvraSimRecording::frame(int camera, size_t index) const
{
    Frame frame;
    frame.camera = camera;
    const int segment = segmentOf(index);
    const int64_t i = int64_t(index - m_firstFrame[size_t(segment)]);
    // Times step by the integer period, 1000 / frameRate at least 1: at 30 frames per second that
    // is 33 ms.
    frame.time = segmentBegin(segment) + i * m_period;
    if (segmentKind(segment) == Nothing) {
        frame.text = true;
        return frame;
    }
    // The clip loops within each segment and starts again at its frame 0 at each segment's start.
    frame.clipIndex = int(i % m_clipFrames);
    // The clip's encoder puts a key frame every keyInterval frames.
    frame.key = frame.clipIndex % m_keyInterval == 0;
    return frame;
}

size_t OvraSimRecording::seekPosition(int camera, int64_t time) const
{
    if (!recorded(camera) || time < m_begin)
        return 0;
    if (time >= end())
        return frameCount(camera);
    const int segment = int((time - m_begin) / m_segmentMsecs);
    const size_t first = m_firstFrame[size_t(segment)];
    if (segmentKind(segment) == Nothing)
        return first;
    // The last frame at or before the time, then back to the key frame it
    // follows (every segment starts with one).
    const int64_t last = int64_t(m_firstFrame[size_t(segment) + 1] - first) - 1;
    const int64_t i = std::min(last, (time - segmentBegin(segment)) / m_period);
    // Example: with 100 clip frames and a key interval of 25, i = 130 is clip frame 30, which is 5
    // past the key frame at 25, so the position is first + 125.
    return first + size_t(i - (i % m_clipFrames) % m_keyInterval);
}

} // namespace ovrasim
