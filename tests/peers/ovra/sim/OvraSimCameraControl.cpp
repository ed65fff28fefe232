/*
 * Applies camera-control records to shared state. Quality and codec records on the main link
 * update one of 32 per-camera settings under m_mutex, because cameraSettings may read them from
 * another thread. Audio-listen records on the event link add channels to that link's audioMask,
 * which the audio ticker reads.
 */
#include "OvraSimCameraControl.h"

#include "OvraSimConfig.h"
#include "OvraSimRecords.h"
#include "OvraSimSession.h"

namespace ovrasim {

OvraSimCameraControl::OvraSimCameraControl(const OvraSimConfig& config)
    : m_config(config)
{
}

void OvraSimCameraControl::handle(OvraSimSession& session, uint32_t type, const std::vector<uint8_t>& payload)
{
    OvraSimLinkState& state = session.state();
    if (!state.loggedIn)
        return;
    if (state.role == OvraSimRole::Main && (type == RecordCameraQuality || type == RecordCameraCodec)) {
        if (payload.size() < 16)
            return;
        // Both records need 16 bytes, with the camera at 0. Quality records carry key quality,
        // delta quality and frame rate at 4, 8 and 12; codec records carry the codec at 4. Cameras
        // outside 0..31 are ignored.
        const int32_t camera = OvraSimRecords::i32(payload, 0);
        if (camera < 0 || camera >= 32)
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        OvraSimCameraSettings& settings = m_cameras[size_t(camera)];
        if (type == RecordCameraQuality) {
            settings.qualitySet = true;
            settings.keyQuality = OvraSimRecords::i32(payload, 4);
            settings.deltaQuality = OvraSimRecords::i32(payload, 8);
            settings.frameRate = OvraSimRecords::i32(payload, 12);
        } else {
            settings.codecSet = true;
            settings.codec = OvraSimRecords::i32(payload, 4);
        }
    } else if (state.role == OvraSimRole::Events && type == RecordAudioListen) {
        // Requests only ever add channels: with server channels 0b0011, a request for 0b0110 adds
        // channel 1 alone.
        if (payload.size() < 4)
            return;
        // Only channels the server has; the request names them by bit.
        state.audioMask |= OvraSimRecords::u32(payload, 0) & m_config.resolvedAudioMask();
    }
}

OvraSimCameraSettings OvraSimCameraControl::cameraSettings(int camera) const
{
    if (camera < 0 || camera >= 32)
        return OvraSimCameraSettings();
    std::lock_guard<std::mutex> lock(m_mutex);
    // Returns a copy taken under the lock, so the caller never sees a half-written update.
    return m_cameras[size_t(camera)];
}

} // namespace ovrasim
