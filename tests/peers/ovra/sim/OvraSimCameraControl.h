#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

namespace ovrasim {

struct OvraSimConfig;
class OvraSimSession;

// What a client last set for one camera: record 25 (qualities and the frame
// rate of the main link's stream) and record 42 (codec number).
struct OvraSimCameraSettings
{
    bool qualitySet = false;
    int32_t keyQuality = 0;
    int32_t deltaQuality = 0;
    int32_t frameRate = 0;
    bool codecSet = false;
    int32_t codec = 0;
};

// The camera control records of logged-in clients: camera settings on the
// main link (25, 42) and audio requests on the event link (39), which add
// the channel to the audio that link receives. PTZ records (24) only reach
// the record log. Handles records on the server's thread; the settings may
// be read from any thread.
class OvraSimCameraControl
{
public:
    explicit OvraSimCameraControl(const OvraSimConfig& config);
    OvraSimCameraControl(const OvraSimCameraControl&) = delete;
    OvraSimCameraControl& operator=(const OvraSimCameraControl&) = delete;

    void handle(OvraSimSession& session, uint32_t type, const std::vector<uint8_t>& payload);

    // Defaults for a camera out of range or never set.
    OvraSimCameraSettings cameraSettings(int camera) const;

private:
    const OvraSimConfig& m_config;
    mutable std::mutex m_mutex;
    std::array<OvraSimCameraSettings, 32> m_cameras{};
};

} // namespace ovrasim
