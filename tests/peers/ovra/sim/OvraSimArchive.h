#pragma once

#include "OvraSimRecording.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ovrasim {

struct OvraSimClip;
struct OvraSimConfig;
class OvraSimLiveVideo;
class OvraSimSession;
class OvraSimSessions;

// Recorded video of the simulated server. Archive connections (the event
// login on port + 1 followed by record 1000) get the recorded range on each
// refresh (26 -> 27), seek with request ids (1001 -> 1002) and receive the
// frames they ask for (1003 -> that many 1004 frames of their last seek, in
// time order over the seek's cameras). The map connection (a stream login on
// the port followed by record 15) gets, per map request (16), the run-length
// coded map of the asked range (17). Runs on the server's thread.
class OvraSimArchive
{
public:
    // Record numbers of the archive and map connections.
    static constexpr uint32_t kStart = 1000;
    static constexpr uint32_t kRefresh = 26;
    static constexpr uint32_t kRange = 27;
    static constexpr uint32_t kSeek = 1001;
    static constexpr uint32_t kSeekDone = 1002;
    static constexpr uint32_t kGetFrames = 1003;
    static constexpr uint32_t kFrame = 1004;
    static constexpr uint32_t kMapRequest = 16;
    static constexpr uint32_t kMapReply = 17;
    static constexpr size_t kFrameHeaderSize = 64;
    static constexpr size_t kMapHeaderSize = 56;
    // The most slots a map reply covers, whatever the client asks.
    static constexpr int kMaxMapSlots = 6000;

    OvraSimArchive(const OvraSimConfig& config, OvraSimSessions& sessions, const OvraSimLiveVideo& video);
    OvraSimArchive(const OvraSimArchive&) = delete;
    OvraSimArchive& operator=(const OvraSimArchive&) = delete;

    // Acts on a record of an archive or map connection; others are left alone.
    void handle(OvraSimSession& session, uint32_t type, const std::vector<uint8_t>& payload);
    void forget(int session);

    const OvraSimRecording& recording() const { return m_recording; }

    // Record 1004: the frame's camera, time, request id, number and kind
    // (1 key, 2 delta, 3 text) in the 64-byte header, then the payload.
    static std::vector<uint8_t> frameRecord(int camera, int64_t wireTime, int32_t requestId, int32_t number,
                                            int32_t kind, const std::vector<uint8_t>& payload);
    // Run-length form of a list: runs of equal values as (count | top bit,
    // value), other values as (count, values...).
    static std::vector<int32_t> runLengths(const std::vector<int32_t>& values);

private:
    struct Cursor
    {
        uint32_t cameras = 0;
        std::vector<size_t> positions = std::vector<size_t>(32, 0);
    };

    void onSeek(OvraSimSession& session, const std::vector<uint8_t>& payload);
    void onGetFrames(OvraSimSession& session, const std::vector<uint8_t>& payload);
    void onMapRequest(OvraSimSession& session, const std::vector<uint8_t>& payload);
    std::vector<uint8_t> framePayload(const OvraSimRecording::Frame& frame) const;

    const OvraSimConfig& m_config;
    OvraSimSessions& m_sessions;
    const OvraSimLiveVideo& m_video;
    OvraSimRecording m_recording;
    // Per archive connection: where its last seek stands.
    std::map<int, Cursor> m_cursors;
};

} // namespace ovrasim
