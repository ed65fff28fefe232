#include "OvraSimRecording.h"

#include "OvraSimConfig.h"

#include <algorithm>

namespace ovrasim {

OvraSimRecording::OvraSimRecording(const OvraSimConfig& config)
    : m_period(std::max<int64_t>(1, 1000 / std::max(1, config.frameRate)))
    , m_cameras(config.resolvedArchiveMask())
    , m_frames(32)
{
    const int clipFrames = std::max(1, config.resolvedClipFrames());
    const int keyInterval = std::max(1, config.resolvedKeyInterval());
    for (int camera = 0; camera < 32; ++camera) {
        if (!((m_cameras >> camera) & 1u))
            continue;
        std::vector<Frame>& frames = m_frames[size_t(camera)];
        for (int segment = 0; segment < kSegments; ++segment) {
            const int64_t start = kBegin + segment * kSegmentMsecs;
            if (kindAt(camera, start) == Nothing) {
                Frame gap;
                gap.time = start;
                gap.camera = camera;
                gap.text = true;
                frames.push_back(gap);
                continue;
            }
            int i = 0;
            for (int64_t time = start; time < start + kSegmentMsecs; time += m_period, ++i) {
                Frame frame;
                frame.time = time;
                frame.camera = camera;
                frame.clipIndex = i % clipFrames;
                // The clip's encoder puts a key frame every keyInterval frames.
                frame.key = frame.clipIndex % keyInterval == 0;
                frames.push_back(frame);
            }
        }
    }
}

OvraSimRecording::Kind OvraSimRecording::kindAt(int camera, int64_t time) const
{
    if (camera < 0 || camera >= 32 || !((m_cameras >> camera) & 1u) || time < kBegin || time >= kEnd)
        return Nothing;
    switch ((time - kBegin) / kSegmentMsecs) {
    case 0: return Recorded;
    case 1: return Motion;
    case 2: return Nothing;
    default: return Alarm;
    }
}

const std::vector<OvraSimRecording::Frame>& OvraSimRecording::frames(int camera) const
{
    static const std::vector<Frame> none;
    if (camera < 0 || camera >= 32)
        return none;
    return m_frames[size_t(camera)];
}

size_t OvraSimRecording::seekPosition(int camera, int64_t time) const
{
    const std::vector<Frame>& list = frames(camera);
    if (time >= kEnd)
        return list.size();
    auto after = std::upper_bound(list.begin(), list.end(), time,
                                  [](int64_t t, const Frame& frame) { return t < frame.time; });
    size_t position = size_t(after - list.begin());
    while (position > 0) {
        --position;
        if (list[position].key || list[position].text)
            return position;
    }
    return 0;
}

} // namespace ovrasim
