/*
 * Sends each logged-in main connection the live frames of the cameras it asked for. prepare
 * encodes one looped clip per camera, and start arms a steady timer. Each tick sends every
 * selected camera the next packet of its clip and advances that connection's position. prepare
 * must run before start, which does nothing without clips; stop cancels the timer. Positions live
 * in each session's link state, so every connection walks the clips on its own.
 */
#include "OvraSimLiveVideo.h"

#include "OvraSimClipEncoder.h"
#include "OvraSimConfig.h"
#include "OvraSimRecords.h"
#include "OvraSimSession.h"
#include "OvraSimSessions.h"
#include "OvraSimTime.h"

#include <algorithm>
#include <future>
#include <thread>

namespace ovrasim {

namespace {

constexpr auto kLiveVideoMaxLag = std::chrono::seconds(1);

} // namespace

// One frame period in nanoseconds, 40 ms at 25 frames per second; max keeps a rate of 0 from
// dividing by zero.
OvraSimLiveVideo::OvraSimLiveVideo(boost::asio::io_context& io, const OvraSimConfig& config,
                                   OvraSimSessions& sessions)
    : m_config(config)
    , m_sessions(sessions)
    , m_timer(io)
    , m_period(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::nanoseconds(1000000000LL / std::max(1, config.frameRate))))
{
}

void OvraSimLiveVideo::prepare()
{
    m_clips.clear();
    if (!m_config.encodeVideo)
        return;
    const size_t count = m_config.cameras.size();
    // hardware_concurrency may report 0, hence at least one worker. With 4 workers and 10 cameras
    // the batches are 0-3, 4-7 and 8-9, each awaited before the next starts.
    const size_t workers = std::max(1u, std::thread::hardware_concurrency());
    std::vector<OvraSimClip> clips(count);
    // Batches of one camera per processor; each encoder runs single-threaded.
    for (size_t first = 0; first < count; first += workers) {
        std::vector<std::future<OvraSimClip>> jobs;
        for (size_t i = first; i < std::min(count, first + workers); ++i) {
            const int codec = m_config.cameras[i].codec;
            jobs.push_back(std::async(std::launch::async, [this, i, codec] {
                return OvraSimClipEncoder::encode(int(i), codec, m_config.width, m_config.height,
                                                  m_config.frameRate, m_config.resolvedClipFrames(),
                                                  m_config.resolvedKeyInterval(), m_config.resolvedBitRate());
            }));
        }
        for (size_t j = 0; j < jobs.size(); ++j)
            clips[first + j] = jobs[j].get();
    }
    m_clips = std::move(clips);
}

const OvraSimClip* OvraSimLiveVideo::clip(int camera) const
{
    if (camera < 0 || size_t(camera) >= m_clips.size() || m_clips[size_t(camera)].packets.empty())
        return nullptr;
    return &m_clips[size_t(camera)];
}

void OvraSimLiveVideo::start()
{
    if (m_running || m_clips.empty())
        return;
    m_running = true;
    // The first frames go out one period after start.
    m_next = std::chrono::steady_clock::now() + m_period;
    schedule();
}

void OvraSimLiveVideo::stop()
{
    m_running = false;
    // Cancelling completes the pending wait with an error, which the handler takes as the end.
    m_timer.cancel();
}

void OvraSimLiveVideo::schedule()
{
    m_timer.expires_at(m_next);
    m_timer.async_wait([this](const boost::system::error_code& error) {
        if (error || !m_running)
            return;
        tick();
        // Frames keep to the clock; after a long stall the clock starts over
        // instead of sending the missed frames in a burst.
        m_next += m_period;
        const auto now = std::chrono::steady_clock::now();
        // With 40 ms frames after a 3 s stall, m_next lags by about 3 s and is reset to now plus
        // one period.
        if (now - m_next > kLiveVideoMaxLag)
            m_next = now + m_period;
        schedule();
    });
}

void OvraSimLiveVideo::tick()
{
    // One timestamp serves every frame of this tick.
    const int64_t wireTime = OvraSimTime::toWire(OvraSimTime::nowMsecs());
    for (const auto& session : m_sessions.list()) {
        OvraSimLinkState& state = session->state();
        if (state.role != OvraSimRole::Main || !state.loggedIn || state.cameraMask == 0)
            continue;
        for (int camera = 0; camera < 32; ++camera) {
            if (!((state.cameraMask >> camera) & 1u))
                continue;
            const OvraSimClip* c = clip(camera);
            if (!c)
                continue;
            int& position = state.clipPosition[size_t(camera)];
            // While a connection's queue is over the limit, its frames are dropped and the
            // position returns to packet 0, a key frame, so the client resumes on a decodable
            // picture.
            if (session->queuedBytes() > kMaxQueuedBytes) {
                position = 0;
                continue;
            }
            const OvraSimPacket& packet = c->packets[size_t(position)];
            m_sessions.send(*session, RecordVideoFrame,
                            OvraSimRecords::videoFrame(wireTime, camera, packet.key, c->codec, c->width,
                                                       c->height, packet.data));
            // Wraps at the clip's end: with 50 packets, packet 49 is followed by 0.
            position = (position + 1) % int(c->packets.size());
        }
    }
}

} // namespace ovrasim
