/*
 * Sends looping clip packets as video records to stream sessions, at each session's requested
 * rate. handle updates the per-session video switch, camera mask, rate and clip positions from the
 * client's records. A 10 ms timer, set going by start, runs tick, which walks a snapshot of the
 * sessions. For each due session, tick sends at most one packet per camera and skips cameras while
 * the session's send queue is over the limit.
 */
#include "OvraSimStreamVideo.h"

#include "OvraSimClip.h"
#include "OvraSimConfig.h"
#include "OvraSimLiveVideo.h"
#include "OvraSimRecords.h"
#include "OvraSimSession.h"
#include "OvraSimSessions.h"
#include "OvraSimTime.h"

#include <algorithm>

namespace ovrasim {

namespace {

// The clock that looks for due frames; rates up to 50 per second keep pace.
constexpr auto kTick = std::chrono::milliseconds(10);
// Longest lag before the schedule stops catching up and restarts from the current time.
constexpr auto kStreamVideoMaxLag = std::chrono::seconds(1);

} // namespace

OvraSimStreamVideo::OvraSimStreamVideo(boost::asio::io_context& io, const OvraSimConfig& config,
                                       OvraSimSessions& sessions, const OvraSimLiveVideo& clips)
    : m_config(config)
    , m_sessions(sessions)
    , m_clips(clips)
    , m_timer(io)
{
}

void OvraSimStreamVideo::handle(OvraSimSession& session, uint32_t type, const std::vector<uint8_t>& payload)
{
    OvraSimLinkState& state = session.state();
    switch (type) {
    case RecordVideoOn:
        if (payload.size() < 4)
            return;
        if (OvraSimRecords::u32(payload, 0) != 0) {
            // Clips restart only when video goes from off to on; a repeated on keeps their
            // positions.
            if (!state.videoOn)
                restartClips(session, state.cameraMask);
            state.videoOn = true;
            // Due at once, so the first frame goes out on the next tick.
            state.nextStreamFrame = std::chrono::steady_clock::now();
        } else {
            state.videoOn = false;
        }
        break;
    case RecordCameraMask: {
        if (payload.size() < 4)
            return;
        const uint32_t mask = OvraSimRecords::u32(payload, 0);
        // Only newly set cameras restart: an old mask 0x1 and a new mask 0x3 reset camera 1 alone.
        restartClips(session, mask & ~state.cameraMask);
        state.cameraMask = mask;
        break;
    }
    case RecordStreamRate:
        if (payload.size() < 8)
            return;
        // The rate comes from the second word; a negative value becomes 0, which sends no frames.
        state.streamRate = std::max(0, OvraSimRecords::i32(payload, 4));
        state.nextStreamFrame = std::chrono::steady_clock::now();
        break;
    default:
        break;
    }
}

void OvraSimStreamVideo::restartClips(OvraSimSession& session, uint32_t cameras)
{
    for (int i = 0; i < 32; ++i)
        if ((cameras >> i) & 1u)
            session.state().clipPosition[size_t(i)] = 0;
}

void OvraSimStreamVideo::start()
{
    if (m_running)
        return;
    m_running = true;
    schedule();
}

void OvraSimStreamVideo::stop()
{
    m_running = false;
    m_timer.cancel();
}

void OvraSimStreamVideo::schedule()
{
    m_timer.expires_after(kTick);
    m_timer.async_wait([this](const boost::system::error_code& error) {
        if (error || !m_running)
            return;
        tick();
        schedule();
    });
}

void OvraSimStreamVideo::tick()
{
    const auto now = std::chrono::steady_clock::now();
    const int64_t wireTime = OvraSimTime::toWire(OvraSimTime::nowMsecs());
    for (const auto& session : m_sessions.list()) {
        OvraSimLinkState& state = session->state();
        if (state.role != OvraSimRole::Stream || !state.loggedIn || !state.videoOn || state.cameraMask == 0)
            continue;
        // A negative stored rate falls back to the configured rate.
        const int rate = state.streamRate < 0 ? m_config.frameRate : state.streamRate;
        if (rate <= 0 || now < state.nextStreamFrame)
            continue;
        // Advancing the due time by the interval, not from now, keeps the average rate: at 10 per
        // second it moves 100 ms, at 3 per second 333333333 ns.
        state.nextStreamFrame += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::nanoseconds(1000000000LL / rate));
        // A session more than a second behind, for example due 3 s ago, is resynchronised instead
        // of getting a burst of frames.
        if (now - state.nextStreamFrame > kStreamVideoMaxLag)
            state.nextStreamFrame = now;
        for (int camera = 0; camera < 32; ++camera) {
            if (!((state.cameraMask >> camera) & 1u))
                continue;
            const OvraSimClip* clip = m_clips.clip(camera);
            if (!clip)
                continue;
            int& position = state.clipPosition[size_t(camera)];
            // Over the backlog limit, the camera skips this frame and goes back to its first
            // packet, so it resumes from the clip's start once the queue drains.
            if (session->queuedBytes() > OvraSimLiveVideo::kMaxQueuedBytes) {
                position = 0;
                continue;
            }
            // Every camera in the tick carries the same wireTime.
            const OvraSimPacket& packet = clip->packets[size_t(position)];
            m_sessions.send(*session, RecordVideoFrame,
                            OvraSimRecords::videoFrame(wireTime, camera, packet.key, clip->codec, clip->width,
                                                       clip->height, packet.data));
            // Wraps to the first packet after the last.
            position = (position + 1) % int(clip->packets.size());
        }
    }
}

} // namespace ovrasim
