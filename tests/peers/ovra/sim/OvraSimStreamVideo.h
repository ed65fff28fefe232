#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <cstdint>
#include <vector>

namespace ovrasim {

struct OvraSimConfig;
class OvraSimLiveVideo;
class OvraSimSession;
class OvraSimSessions;

// The stream connections: connections on the port that log in with other
// flags than the main link's and then carry the video of the cameras of
// their record 13. Video runs while the client has switched it on (record
// 11 with 1), at the frames per second of its last record 45 (the server's
// rate before one, none at 0), each camera starting at its clip's key frame
// whenever video comes on or the camera is newly asked for. Record 41 is
// taken as it comes (logged only).
class OvraSimStreamVideo
{
public:
    OvraSimStreamVideo(boost::asio::io_context& io, const OvraSimConfig& config, OvraSimSessions& sessions,
                       const OvraSimLiveVideo& clips);
    OvraSimStreamVideo(const OvraSimStreamVideo&) = delete;
    OvraSimStreamVideo& operator=(const OvraSimStreamVideo&) = delete;

    // Acts on one record of a logged-in stream connection.
    void handle(OvraSimSession& session, uint32_t type, const std::vector<uint8_t>& payload);

    // Starts and stops the frame clock; on the server's thread.
    void start();
    void stop();

private:
    void schedule();
    void tick();
    void restartClips(OvraSimSession& session, uint32_t cameras);

    const OvraSimConfig& m_config;
    OvraSimSessions& m_sessions;
    const OvraSimLiveVideo& m_clips;
    boost::asio::steady_timer m_timer;
    bool m_running = false;
};

} // namespace ovrasim
