// The simulated server's recording, worked out frame by frame when asked for:
// the same frames, key frames and seek positions as a list built frame by
// frame in time order.
#include "OvraSimConfig.h"
#include "OvraSimRecording.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace ovrasim;

namespace {

// The recording of one camera, frame after frame, as the server's clients
// see it.
std::vector<OvraSimRecording::Frame> listFrames(int64_t begin, int64_t segment, int64_t period, int clipFrames,
                                                int keyInterval)
{
    std::vector<OvraSimRecording::Frame> list;
    for (int s = 0; s < OvraSimRecording::kSegments; ++s) {
        const int64_t start = begin + s * segment;
        if (s == 2) {
            OvraSimRecording::Frame gap;
            gap.time = start;
            gap.text = true;
            list.push_back(gap);
            continue;
        }
        int i = 0;
        for (int64_t t = start; t < start + segment; t += period, ++i) {
            OvraSimRecording::Frame frame;
            frame.time = t;
            frame.clipIndex = i % clipFrames;
            frame.key = frame.clipIndex % keyInterval == 0;
            list.push_back(frame);
        }
    }
    return list;
}

// The last key frame or text at or before the time; 0 before the list, its
// end after the recording.
size_t listSeek(const std::vector<OvraSimRecording::Frame>& list, int64_t end, int64_t time)
{
    if (time >= end)
        return list.size();
    auto after = std::upper_bound(list.begin(), list.end(), time,
                                  [](int64_t t, const OvraSimRecording::Frame& f) { return t < f.time; });
    size_t position = size_t(after - list.begin());
    while (position > 0) {
        --position;
        if (list[position].key || list[position].text)
            return position;
    }
    return 0;
}

} // namespace

TEST(OvraSimRecording, FramesWorkedOutWhenAskedAreThoseOfTheRecordingInTimeOrder)
{
    OvraSimConfig config = OvraSimConfig::standard(3);
    config.archiveMask = 0x5;
    config.frameRate = 10;
    // Clip loops and key frames that fall across the segments' starts, and
    // segments that are no whole number of frame periods.
    config.clipFrames = 7;
    config.keyInterval = 3;
    config.recordingBegin = OvraSimRecording::kBegin + 12345;
    config.recordingMsecs = 4 * 1050;
    const OvraSimRecording recording(config);
    EXPECT_EQ(config.recordingBegin, recording.begin());
    EXPECT_EQ(config.recordingBegin + 4200, recording.end());

    const auto list = listFrames(recording.begin(), 1050, 100, 7, 3);
    ASSERT_EQ(11u + 11u + 1u + 11u, list.size());
    for (int camera : {0, 2}) {
        ASSERT_EQ(list.size(), recording.frameCount(camera)) << camera;
        for (size_t i = 0; i < list.size(); ++i) {
            const OvraSimRecording::Frame frame = recording.frame(camera, i);
            EXPECT_EQ(camera, frame.camera);
            EXPECT_EQ(list[i].time, frame.time) << i;
            EXPECT_EQ(list[i].text, frame.text) << i;
            EXPECT_EQ(list[i].key, frame.key) << i;
            if (!list[i].text) {
                EXPECT_EQ(list[i].clipIndex, frame.clipIndex) << i;
            }
        }
        for (int64_t t = recording.begin() - 300; t < recording.end() + 300; t += 25)
            EXPECT_EQ(listSeek(list, recording.end(), t), recording.seekPosition(camera, t)) << t - recording.begin();
    }

    // Cameras outside the archive mask have recorded nothing.
    for (int camera : {1, 3, 31, 32, -1}) {
        EXPECT_EQ(0u, recording.frameCount(camera)) << camera;
        EXPECT_EQ(0u, recording.seekPosition(camera, recording.begin() + 100)) << camera;
        EXPECT_EQ(OvraSimRecording::Nothing, recording.kindAt(camera, recording.begin() + 100)) << camera;
    }
    const struct
    {
        int64_t offset;
        OvraSimRecording::Kind kind;
    } kinds[] = {
        {-1, OvraSimRecording::Nothing},   {0, OvraSimRecording::Recorded},  {1049, OvraSimRecording::Recorded},
        {1050, OvraSimRecording::Motion},  {2100, OvraSimRecording::Nothing}, {3150, OvraSimRecording::Alarm},
        {4199, OvraSimRecording::Alarm},   {4200, OvraSimRecording::Nothing},
    };
    for (const auto& k : kinds)
        EXPECT_EQ(k.kind, recording.kindAt(2, recording.begin() + k.offset)) << k.offset;
}
