#pragma once

#include "OvraSimClip.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <vector>

namespace ovrasim {

struct OvraSimConfig;
class OvraSimSessions;

// Live video of the main links: every camera's clip, encoded once before the
// server starts, goes out as record 14 frames at the configured rate to each
// logged-in main link whose last camera mask holds the camera. Each link
// starts a camera at its clip's first (key) frame and loops the clip.
class OvraSimLiveVideo
{
public:
    // A link with more than this queued gets no frames until it drains; the
    // camera then starts again at its key frame.
    static constexpr size_t kMaxQueuedBytes = 4u << 20;

    OvraSimLiveVideo(boost::asio::io_context& io, const OvraSimConfig& config, OvraSimSessions& sessions);
    OvraSimLiveVideo(const OvraSimLiveVideo&) = delete;
    OvraSimLiveVideo& operator=(const OvraSimLiveVideo&) = delete;

    // Encodes the clips of all configured cameras, in parallel; throws
    // std::runtime_error when an encoder fails. Call before start().
    void prepare();
    // Starts and stops the frame clock; on the server's thread.
    void start();
    void stop();

    // The clip of a camera, or nullptr (no such camera, or no video).
    const OvraSimClip* clip(int camera) const;

private:
    void schedule();
    void tick();

    const OvraSimConfig& m_config;
    OvraSimSessions& m_sessions;
    boost::asio::steady_timer m_timer;
    std::chrono::steady_clock::duration m_period;
    std::chrono::steady_clock::time_point m_next;
    std::vector<OvraSimClip> m_clips;
    bool m_running = false;
};

} // namespace ovrasim
