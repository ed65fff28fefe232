#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <cstdint>
#include <vector>

namespace ovrasim {

struct OvraSimConfig;
class OvraSimSessions;

// Live audio of the event links: every 100 ms each logged-in event link that
// asked for audio channels (record 39) receives one record 37 with a block
// of 800 16-bit samples at 8000 Hz per asked channel. Block i carries audio
// channel i (a client hands block i to its channel i), so a packet holds the
// blocks 0 .. the highest asked channel and the ones not asked stay empty.
//
// The samples are a ramp that names its channel: sample n of channel c is
// (c << 10) | (n & 1023); each block starts with a 4-byte block number that
// is not part of the samples.
class OvraSimAudio
{
public:
    static constexpr int kSampleRate = 8000;
    static constexpr int kSamplesPerBlock = 800;
    static constexpr size_t kTableOffset = 12;
    static constexpr size_t kDataOffset = 284;
    static constexpr size_t kBlockPrefix = 4;

    OvraSimAudio(boost::asio::io_context& io, const OvraSimConfig& config, OvraSimSessions& sessions);
    OvraSimAudio(const OvraSimAudio&) = delete;
    OvraSimAudio& operator=(const OvraSimAudio&) = delete;

    // Starts and stops the block clock; on the server's thread.
    void start();
    void stop();

    static int16_t sample(int channel, uint32_t index);
    // Record 37 for the channels of the mask, whose blocks start at sample
    // `first` and carry the block number `block`.
    static std::vector<uint8_t> packet(uint32_t channels, int64_t wireTime, uint32_t first, uint32_t block);

private:
    void schedule();
    void tick();

    const OvraSimConfig& m_config;
    OvraSimSessions& m_sessions;
    boost::asio::steady_timer m_timer;
    std::chrono::steady_clock::time_point m_next;
    uint32_t m_block = 0;
    bool m_running = false;
};

} // namespace ovrasim
