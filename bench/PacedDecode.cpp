/*
 * Runs one BareDecoder per clip, each on a thread of its own, fed the looped clip at frameRate for
 * a given number of seconds on ticks shared by all threads. Each thread measures its own CPU time
 * and the delay from each tick to a decode that yields a picture. Under one mutex the threads add
 * their pictures, CPU seconds and latencies into a single Result.
 */
#include "PacedDecode.h"

#include "BareDecoder.h"
#include "OvraSimClip.h"

#include <chrono>
#include <ctime>
#include <mutex>
#include <thread>

namespace {

// CPU time of the calling thread only, so sleeps and the other decoders are not counted.
double pacedDecodeThreadCpu()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace

PacedDecode::Result PacedDecode::run(const std::vector<const ovrasim::OvraSimClip*>& clips, int frameRate,
                                     int seconds)
{
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::microseconds(1000000 / frameRate);
    const auto start = Clock::now() + std::chrono::milliseconds(100);
    const auto end = start + std::chrono::seconds(seconds);
    Result result;
    std::mutex mutex;
    std::vector<std::thread> threads;
    for (const ovrasim::OvraSimClip* clip : clips) {
        threads.emplace_back([&, clip] {
            // An empty clip adds nothing to the result.
            if (clip->packets.empty())
                return;
            BareDecoder decoder;
            std::vector<double> latencies;
            size_t next = 0;
            const double cpuStart = pacedDecodeThreadCpu();
            // For example, 25 fps over 8 s gives 200 ticks, 40 ms apart. A latency is kept only
            // when a picture comes out of the decode, and since it counts from the due time, any
            // lateness in waking up is included.
            for (auto due = start; due < end; due += period) {
                std::this_thread::sleep_until(due);
                const int before = decoder.pictures();
                decoder.decode(clip->packets[next]);
                if (decoder.pictures() > before)
                    latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - due).count());
                next = (next + 1) % clip->packets.size();
            }
            const double used = pacedDecodeThreadCpu() - cpuStart;
            std::lock_guard<std::mutex> lock(mutex);
            result.pictures += decoder.pictures();
            result.cpuSeconds += used;
            result.latencyMsecs.insert(result.latencyMsecs.end(), latencies.begin(), latencies.end());
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    return result;
}
