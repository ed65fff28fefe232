/*
 * Runs a steady_timer that reschedules itself and, once started, calls tick every kPeriod. Each
 * tick sends one audio record to every logged-in event session with a nonzero audio mask. It then
 * advances a block counter shared by all sessions, so at a given tick every listener gets the same
 * block number and sample range. packet builds that record from the mask alone. The timer loop
 * ends when stop clears m_running and cancels the wait.
 */
#include "OvraSimAudio.h"

#include "OvraSimConfig.h"
#include "OvraSimRecords.h"
#include "OvraSimSession.h"
#include "OvraSimSessions.h"
#include "OvraSimTime.h"

namespace ovrasim {

namespace {

// 1000 * 800 / 8000 gives 100 ms per block.
constexpr auto kPeriod = std::chrono::milliseconds(1000 * OvraSimAudio::kSamplesPerBlock / OvraSimAudio::kSampleRate);

} // namespace

OvraSimAudio::OvraSimAudio(boost::asio::io_context& io, const OvraSimConfig& config, OvraSimSessions& sessions)
    : m_config(config)
    , m_sessions(sessions)
    , m_timer(io)
{
}

void OvraSimAudio::start()
{
    // Does nothing when already running, or when the configuration gives no audio channels.
    if (m_running || m_config.resolvedAudioMask() == 0)
        return;
    m_running = true;
    m_next = std::chrono::steady_clock::now() + kPeriod;
    schedule();
}

void OvraSimAudio::stop()
{
    m_running = false;
    m_timer.cancel();
}

int16_t OvraSimAudio::sample(int channel, uint32_t index)
{
    // The channel is kept to 5 bits and the index to 10, so the value fits in 15 bits and stays
    // positive: channel 3, index 1025 gives (3 << 10) | 1 = 3073.
    return int16_t(((channel & 31) << 10) | int(index & 1023u));
}

std::vector<uint8_t> OvraSimAudio::packet(uint32_t channels, int64_t wireTime, uint32_t first, uint32_t block)
{
    int count = 0;
    // count is the highest requested channel plus one: mask 0b101 gives 3.
    for (int c = 0; c < 32; ++c)
        if ((channels >> c) & 1u)
            count = c + 1;
    const size_t blockBytes = kBlockPrefix + 2 * size_t(kSamplesPerBlock);
    size_t size = kDataOffset;
    // Only requested channels take data space; with mask 0b101 the size is 284 + 2 * 1604 = 3492
    // bytes.
    for (int i = 0; i < count; ++i)
        if ((channels >> i) & 1u)
            size += blockBytes;
    std::vector<uint8_t> p(size, 0);
    // The first word holds the size of everything after the first 12 bytes.
    OvraSimRecords::putU32(p, 0, uint32_t(size - 12));
    const size_t table = kTableOffset;
    OvraSimRecords::putU64(p, table, uint64_t(wireTime));
    OvraSimRecords::putU32(p, table + 8, channels);
    OvraSimRecords::putU16(p, table + 12, uint16_t(count));
    size_t position = kDataOffset;
    for (int i = 0; i < count; ++i) {
        // The table holds four arrays of 32 two-byte entries, at 14, 78, 142 and 206. The last one
        // numbers every channel below count; the other three fill only requested channels.
        OvraSimRecords::putU16(p, table + 206 + 2 * size_t(i), uint16_t(i));
        if (!((channels >> i) & 1u))
            continue;
        OvraSimRecords::putU16(p, table + 14 + 2 * size_t(i), uint16_t(kSampleRate));
        OvraSimRecords::putU16(p, table + 78 + 2 * size_t(i), uint16_t(kSamplesPerBlock));
        OvraSimRecords::putU16(p, table + 142 + 2 * size_t(i), uint16_t(blockBytes));
        // Each requested channel's block starts with the block number, then its 800 samples.
        // Blocks sit back to back in channel order.
        OvraSimRecords::putU32(p, position, block);
        for (int n = 0; n < kSamplesPerBlock; ++n)
            OvraSimRecords::putU16(p, position + kBlockPrefix + 2 * size_t(n),
                                   uint16_t(sample(i, first + uint32_t(n))));
        position += blockBytes;
    }
    return p;
}

void OvraSimAudio::schedule()
{
    // Waiting for an absolute time keeps slow handlers from adding drift.
    m_timer.expires_at(m_next);
    m_timer.async_wait([this](const boost::system::error_code& error) {
        // The m_running check catches a wait that completed before stop cancelled it.
        if (error || !m_running)
            return;
        tick();
        m_next += kPeriod;
        const auto now = std::chrono::steady_clock::now();
        // When more than a second behind, the clock restarts from now rather than sending a burst
        // of late blocks.
        if (now > m_next + std::chrono::seconds(1))
            m_next = now + kPeriod;
        schedule();
    });
}

void OvraSimAudio::tick()
{
    const int64_t wireTime = OvraSimTime::toWire(OvraSimTime::nowMsecs());
    // The same first sample and block number go to every listener of this tick, and m_block
    // advances even when nobody listens.
    const uint32_t first = m_block * uint32_t(kSamplesPerBlock);
    for (const auto& session : m_sessions.list()) {
        const OvraSimLinkState& state = session->state();
        if (state.role != OvraSimRole::Events || !state.loggedIn || state.audioMask == 0)
            continue;
        m_sessions.send(*session, RecordAudio, packet(state.audioMask, wireTime, first, m_block));
    }
    ++m_block;
}

} // namespace ovrasim
