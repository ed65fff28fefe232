/*
 * Fills in and checks the simulated server's configuration. The resolved getters derive unset
 * masks, key interval, clip length and bit rate from the other fields. validate reports the first
 * setting the server cannot serve, and the name getters give a default name for an index the lists
 * lack.
 */
#include "OvraSimConfig.h"

#include <algorithm>

namespace ovrasim {

namespace {

constexpr int kMaxChannels = 32;
constexpr int64_t kFullHdBitRate = 4000000;
constexpr int kMinBitRate = 10000;
constexpr int kMaxBitRate = 200000000;
constexpr int64_t kMaxRecordingMsecs = 7 * 86400000LL;

// Mask of the lowest count bits, so 3 gives 7. 32 or more gives all ones, since shifting a 32-bit
// value by 32 is undefined.
uint32_t firstBits(size_t count)
{
    if (count >= 32)
        return 0xFFFFFFFFu;
    return (uint32_t(1) << count) - 1;
}

std::string nameOr(const std::vector<std::string>& names, int index, const char* word)
{
    if (index >= 0 && size_t(index) < names.size())
        return names[size_t(index)];
    // A negative index, or one past the list, gets the word and index + 1, so a two-name list
    // continues with "Input 3", "Input 4".
    return std::string(word) + " " + std::to_string(index + 1);
}

} // namespace

uint32_t OvraSimConfig::resolvedLiveMask() const
{
    return liveMask ? *liveMask : firstBits(cameras.size());
}

uint32_t OvraSimConfig::resolvedArchiveMask() const
{
    return archiveMask ? *archiveMask : firstBits(cameras.size());
}

uint32_t OvraSimConfig::resolvedInputMask() const
{
    return inputMask ? *inputMask : firstBits(inputs.size());
}

uint32_t OvraSimConfig::resolvedOutputMask() const
{
    return outputMask ? *outputMask : firstBits(outputs.size());
}

uint32_t OvraSimConfig::resolvedAudioMask() const
{
    return audioMask ? *audioMask : firstBits(audio.size());
}

int OvraSimConfig::resolvedKeyInterval() const
{
    // 0 means one key frame per second: every 25th frame at 25 frames per second, making the
    // default 50-frame clip hold two key frames.
    return keyInterval > 0 ? keyInterval : frameRate;
}

int OvraSimConfig::resolvedClipFrames() const
{
    return clipFrames > 0 ? clipFrames : 2 * frameRate;
}

int OvraSimConfig::resolvedBitRate() const
{
    return bitRate > 0 ? bitRate : defaultBitRate(width, height);
}

int OvraSimConfig::defaultBitRate(int width, int height)
{
    // 64-bit arithmetic keeps 4000000 * 4080 * 4080 from overflowing. 352 x 288 gives 195555
    // bit/s, while 64 x 64 gives 7901, which is raised to the 10000 minimum.
    const int64_t scaled = kFullHdBitRate * int64_t(width) * int64_t(height) / (1920 * 1080);
    return int(std::max<int64_t>(kMinBitRate, std::min<int64_t>(kMaxBitRate, scaled)));
}

std::string OvraSimConfig::validate() const
{
    if (cameras.size() > kMaxChannels || inputs.size() > kMaxChannels
        || outputs.size() > kMaxChannels || audio.size() > kMaxChannels)
        return "at most 32 cameras, inputs, outputs and audio channels";
    for (const OvraSimCamera& camera : cameras) {
        if (camera.codec != CodecMpeg4 && camera.codec != CodecH264)
            return "codec " + std::to_string(camera.codec) + " is neither 1 nor 5";
    }
    // The codec word carries the size in units of 16, or of 8 with its unit bit.
    if (width < 64 || height < 64 || width % 8 != 0 || height % 8 != 0)
        return "width and height must be multiples of 8, at least 64";
    // A multiple of at most 255 reaches 4080 in units of 16 and 2040 in units of 8. 1920 x 1080
    // needs units of 8, as 1080 is no multiple of 16, and it fits.
    if (width > 255 * 16 || height > 255 * 16)
        return "width and height must be at most 4080";
    const bool unit16 = width % 16 == 0 && height % 16 == 0;
    if (!unit16 && (width > 255 * 8 || height > 255 * 8))
        return "a size that is no multiple of 16 must be at most 2040";
    if (frameRate < 1 || frameRate > 60)
        return "frame rate must be 1 to 60";
    if (keyInterval < 0 || clipFrames < 0)
        return "key interval and clip length must not be negative";
    if (bitRate != 0 && (bitRate < kMinBitRate || bitRate > kMaxBitRate))
        return "bit rate must be 10000 to 200000000 bits per second";
    // Four segments of whole milliseconds, each at least a second.
    if (recordingMsecs < 4000 || recordingMsecs % 4 != 0 || recordingMsecs > kMaxRecordingMsecs)
        return "the recording must last 4 s to 7 days, in a multiple of 4 ms";
    return {};
}

OvraSimConfig OvraSimConfig::standard(int cameras, int channels, int codec)
{
    OvraSimConfig config;
    for (int i = 0; i < cameras; ++i)
        config.cameras.push_back({"Camera " + std::to_string(i + 1), 0, codec});
    for (int i = 0; i < channels; ++i) {
        config.inputs.push_back("Input " + std::to_string(i + 1));
        config.outputs.push_back("Output " + std::to_string(i + 1));
        config.audio.push_back("Audio " + std::to_string(i + 1));
    }
    return config;
}

std::string OvraSimConfig::cameraName(int index) const
{
    if (index >= 0 && size_t(index) < cameras.size())
        return cameras[size_t(index)].name;
    // Same fallback as nameOr, taken from the camera's name field.
    return "Camera " + std::to_string(index + 1);
}

std::string OvraSimConfig::inputName(int index) const
{
    return nameOr(inputs, index, "Input");
}

std::string OvraSimConfig::outputName(int index) const
{
    return nameOr(outputs, index, "Output");
}

std::string OvraSimConfig::audioName(int index) const
{
    return nameOr(audio, index, "Audio");
}

} // namespace ovrasim
