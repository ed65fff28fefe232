// Live video end to end on loopback: the simulated recording server (the
// kov-ovra-sim program, so that its work is not counted) sends N cameras of
// 1920x1080 H.264 at 25 fps and 4 Mbit/s to core, which decodes them for one
// live subscriber per camera. Measures decoded pictures per second, CPU time
// per decoded picture and the latency from the server's send to the
// stream's current frame, beside two bare libavcodec decodes of the same
// clip: back to back on one thread, and paced, N decoders each fed at 25 fps
// on a thread of its own, which is what a live client pays at the least
// (caches go cold between pictures).
//
//   bench/ovra_live_bench [seconds per run, default 8] [camera counts, default 1 4 16]

#include "IfApp.h"
#include "IfConnectionManager.h"
#include "IfFrame.h"
#include "IfFrameMeta.h"
#include "IfObjectManager.h"
#include "IfSettings.h"
#include "IfVideoChannel.h"
#include "IfVideoStream.h"
#include "OvraSimClip.h"
#include "OvraSimClipEncoder.h"
#include "OvraSimConfig.h"
#include "QApp.h"
#include "QCoreCallbackDirect.h"
#include "QCoreSettingsManager.h"
#include "QIfPtr.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Declared so that posix_spawn can hand kov-ovra-sim this process's own environment.
extern char** environ;

namespace {

// Adds user and system time over all threads of the process, so the difference taken around an
// interval counts core's decoding threads as well as this one; for example, 2 s user and 0.25 s
// system give 2.25.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// One live subscriber on stream 2 of one camera. It counts coded records and YUV420 pictures, and
// keeps latencies, only while counting is on. The mutex guards the counters between the stream
// callbacks and the readers in run.
class Watch
{
public:
    Watch(IfApp* app, int camera)
    {
        void* out = nullptr;
        // If no channel answers to this camera's name, the Watch stays empty: m_stream is null,
        // the destructor skips the unsubscribe and every count stays zero.
        if (!app->objectManager()->queryObject(QString("video.live.0.ovra.001.%1").arg(camera), IfVideoChannel::IID,
                                               &out))
            return;
        m_channel.adopt(static_cast<IfVideoChannel*>(out));
        m_stream = m_channel->stream(2);
        // Both callbacks are connected before subscribeLive, so frames that come right after the
        // subscription already reach onFrame and onCoded.
        m_callback = QIfPtr<IfCallbackProxy>(
            new QCoreCallbackDirect<Watch>(m_stream->frameNotify(), this, &Watch::onFrame));
        m_codedCallback = QIfPtr<IfCallbackProxy>(
            new QCoreCallbackDirect<Watch>(m_stream->codedDataNotify(), this, &Watch::onCoded));
        // Asks for pictures at the clip's own 1920x1080.
        m_stream->subscribeLive(this, 1920, 1080);
    }
    // run destroys every Watch before it disconnects and resets the app, so the stream and
    // callback proxies are still alive here.
    ~Watch()
    {
        if (m_stream)
            m_stream->unsubscribeLive(this);
        if (m_callback)
            m_callback->disconnect();
        if (m_codedCallback)
            m_codedCallback->disconnect();
    }
    // Coded frames as they arrive, so that pictures the decoder left out
    // can be told from frames that never came.
    void onCoded(IfUnknownObject*, void*, int)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_counting)
            ++m_coded;
    }
    // A frame counts only if it queries as IfFrame in YUV420. Its latency is the wall clock in ms
    // minus the frame's meta time, and both sides share one clock on loopback; for example,
    // 1000250 minus 1000180 gives 70 ms.
    void onFrame(IfUnknownObject* object, void*, int)
    {
        QIfPtr<IfFrame> frame = QIfPtr<IfFrame>::queryFrom(object);
        if (!frame || frame->meta()->format() != IfFrameMeta::FormatYuv420)
            return;
        const qint64 latency = QDateTime::currentMSecsSinceEpoch() - frame->meta()->time();
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_counting) {
            ++m_pictures;
            m_latencies.push_back(latency);
        }
    }
    // run turns this on after the warm-up and off after the measured interval, so pictures, coded
    // records and latencies all cover the same window.
    void setCounting(bool on)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_counting = on;
    }
    int pictures()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pictures;
    }
    int coded()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_coded;
    }
    // Returns a copy taken under the lock, so run can merge and sort it while callbacks still
    // arrive.
    std::vector<qint64> latencies()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_latencies;
    }

private:
    QIfPtr<IfVideoChannel> m_channel;
    IfVideoStream* m_stream = nullptr;
    QIfPtr<IfCallbackProxy> m_callback;
    QIfPtr<IfCallbackProxy> m_codedCallback;
    std::mutex m_mutex;
    bool m_counting = false;
    int m_pictures = 0;
    int m_coded = 0;
    std::vector<qint64> m_latencies;
};

// Shared by the simulator's arguments, the clip encoded in main and the paced decode, so all three
// describe the same stream.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFrameRate = 25;

// kov-ovra-sim from the application folder, serving `cameras` cameras; it
// ends with this object.
class SimProgram
{
public:
    // With port 0 the simulator picks its own ports and prints them; inputs, outputs and audio are
    // set to 0 so that only video is served.
    explicit SimProgram(int cameras)
    {
        std::vector<std::string> args = {std::string(KOV_APP_DIR) + "/kov-ovra-sim", "--port", "0", "--cameras",
                                         std::to_string(cameras), "--width", std::to_string(kWidth), "--height",
                                         std::to_string(kHeight), "--fps", std::to_string(kFrameRate),
                                         "--inputs", "0", "--outputs", "0", "--audio", "0"};
        // argv points into the strings of args, which must outlive posix_spawn.
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(&arg[0]);
        argv.push_back(nullptr);
        // The child's stdout goes to the write end, and this process reads the listening line from
        // the read end.
        int out[2];
        if (pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        // On failure m_pid is -1, so the destructor sends no signal. readLine then sees end of
        // file at once, the port stays 0 and run reports that the simulator did not start.
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // Closing the parent's write end lets read return end of file once the child exits,
        // instead of blocking.
        close(out[1]);
        m_output = out[0];
        // "kov-ovra-sim: listening on 127.0.0.1 ports P and P+1" once the
        // clips are encoded.
        const std::string line = readLine();
        // atoi reads the first number after "ports " and stops at the space, so "ports 40123 and
        // 40124" gives 40123. Without the text the port stays 0.
        const size_t at = line.find("ports ");
        if (at != std::string::npos)
            m_port = quint16(std::atoi(line.c_str() + at + 6));
    }
    ~SimProgram()
    {
        // SIGTERM, then waitpid to reap the child before the pipe is closed.
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_output >= 0)
            close(m_output);
    }

    quint16 port() const { return m_port; }

private:
    // Reads one byte at a time until a newline, end of file, a read error or 300000 ms (five
    // minutes) without data for any single byte; the long wait covers the simulator encoding its
    // clips first. The newline is left out.
    std::string readLine()
    {
        std::string line;
        char c = 0;
        pollfd ready = {m_output, POLLIN, 0};
        while (poll(&ready, 1, 300000) > 0 && ::read(m_output, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }

    pid_t m_pid = -1;
    int m_output = -1;
    quint16 m_port = 0;
};

// A single-threaded libavcodec H.264 decoder that counts its pictures.
class BareDecoder
{
public:
    BareDecoder()
    {
        m_context = avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_H264));
        // One thread, so that the CPU per picture is that of a plain single-threaded decode.
        m_context->thread_count = 1;
        avcodec_open2(m_context, m_context->codec, nullptr);
        m_packet = av_packet_alloc();
        m_frame = av_frame_alloc();
    }
    ~BareDecoder()
    {
        av_frame_free(&m_frame);
        av_packet_free(&m_packet);
        avcodec_free_context(&m_context);
    }

    // av_new_packet allocates exactly the packet's size plus libavcodec's padding; the bytes are
    // copied in and every picture the decoder can give is then drained. A packet the decoder
    // refuses is dropped, not retried.
    void decode(const ovrasim::OvraSimPacket& p)
    {
        av_new_packet(m_packet, int(p.data.size()));
        std::copy(p.data.begin(), p.data.end(), m_packet->data);
        if (avcodec_send_packet(m_context, m_packet) == 0)
            receive();
        av_packet_unref(m_packet);
    }
    // A null packet puts the decoder into draining, so the pictures it still holds for reordering
    // come out and are counted.
    void flush()
    {
        avcodec_send_packet(m_context, nullptr);
        receive();
    }
    int pictures() const { return m_pictures; }

private:
    // Stops at the first nonzero return, whether that means more input is needed, end of stream or
    // an error.
    void receive()
    {
        while (avcodec_receive_frame(m_context, m_frame) == 0)
            ++m_pictures;
    }

    AVCodecContext* m_context = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    int m_pictures = 0;
};

// CPU seconds per picture of the clip decoded back to back on one thread.
double backToBackDecode(const ovrasim::OvraSimClip& clip, int rounds)
{
    // The rounds run without a flush between them, so the loop back to the first packet is decoded
    // as one stream, with a single flush at the end. With a clip of 250 pictures, 4 rounds give
    // 1000 pictures, and 2 s of CPU would give 2 ms each.
    BareDecoder decoder;
    const double start = cpuSeconds();
    for (int round = 0; round < rounds; ++round) {
        for (const auto& p : clip.packets)
            decoder.decode(p);
    }
    decoder.flush();
    const double used = cpuSeconds() - start;
    return decoder.pictures() ? used / decoder.pictures() : 0;
}

// CPU seconds per picture of `streams` decoders, each on a thread of its
// own and fed the looped clip at the frame rate for `seconds`, all on the
// same ticks (as the server sends its cameras).
double pacedDecode(const ovrasim::OvraSimClip& clip, int streams, int seconds)
{
    using Clock = std::chrono::steady_clock;
    // 1000000 / 25 gives 40000 µs. The first tick is 100 ms ahead, so every thread exists before
    // any decode, and all of them sleep to the same due times.
    const auto period = std::chrono::microseconds(1000000 / kFrameRate);
    const auto start = Clock::now() + std::chrono::milliseconds(100);
    const auto end = start + std::chrono::seconds(seconds);
    std::atomic<int> pictures{0};
    std::vector<std::thread> threads;
    const double cpuStart = cpuSeconds();
    for (int i = 0; i < streams; ++i) {
        threads.emplace_back([&] {
            BareDecoder decoder;
            size_t next = 0;
            // An 8 s run is 200 ticks per thread. No flush follows, so pictures still held in a
            // decoder at the end are not counted.
            for (auto due = start; due < end; due += period) {
                std::this_thread::sleep_until(due);
                decoder.decode(clip.packets[next]);
                next = (next + 1) % clip.packets.size();
            }
            pictures += decoder.pictures();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // This is process CPU from before the threads were created to after the joins, so the sleeps'
    // overhead and thread start are included.
    const double used = cpuSeconds() - cpuStart;
    return pictures ? used / pictures : 0;
}

// The simulator is started, core is started and pointed at it, one Watch per camera subscribes, a
// 3 s warm-up passes, the measured window runs, core is torn down, and the paced bare decode runs
// last so its CPU cannot mix with core's.
void run(int cameras, int seconds, const ovrasim::OvraSimClip& clip, double backToBack)
{
    SimProgram sim(cameras);
    if (!sim.port()) {
        std::fprintf(stderr, "kov-ovra-sim did not start\n");
        return;
    }

    // Holds core's logs and settings for this run only. It is declared before app, so it outlives
    // the app.
    QTemporaryDir dir;
    auto app = std::make_unique<QApp>(dir.path(), QStringList{"kov", "-log_path", dir.filePath("logs"),
                                                              "-settings_path", dir.path()},
                                      0);
    // Polls isStarted every 5 ms for at most 30 s and goes on even if that time runs out.
    app->taskSchedulerThread()->start(QThread::InheritPriority);
    QDeadlineTimer started(30000);
    while (!app->isStarted() && !started.hasExpired())
        QThread::msleep(5);

    auto* settings = static_cast<QCoreSettingsManager*>(app->settingsManager());
    settings->setProfile("bench");
    {
        IfSettings* out = nullptr;
        settings->openGlobal(QStringLiteral("OvraConnectionManager"), &out);
        QIfPtr<IfSettings> group;
        group.adopt(out);
        group->setValue(QStringLiteral("servers"), 1);
        IfSettings* child = nullptr;
        group->openChild(QStringLiteral("server0"), &child);
        QIfPtr<IfSettings> server;
        server.adopt(child);
        server->setValue(QStringLiteral("address"), QStringLiteral("127.0.0.1"));
        server->setValue(QStringLiteral("port"), int(sim.port()));
    }
    settings->clearProfile();
    // Connects the profile written above, with the user "op" and the password "pw".
    app->connectionManager()->connect("bench", "op", "pw");

    std::vector<std::unique_ptr<Watch>> watches;
    for (int i = 0; i < cameras; ++i)
        watches.push_back(std::make_unique<Watch>(app.get(), i));
    QThread::msleep(3000); // logins, first key frames, decoder start

    for (auto& watch : watches)
        watch->setCounting(true);
    // Process CPU, so core's threads count along with this sleeping thread. Wall time is measured
    // on its own in ms, so that a late wake-up does not inflate the rates.
    const double cpuStart = cpuSeconds();
    const qint64 startMs = QDateTime::currentMSecsSinceEpoch();
    QThread::msleep(unsigned(seconds) * 1000);
    for (auto& watch : watches)
        watch->setCounting(false);
    const double cpuUsed = cpuSeconds() - cpuStart;
    const double wallSeconds = double(QDateTime::currentMSecsSinceEpoch() - startMs) / 1000.0;

    int pictures = 0;
    int coded = 0;
    std::vector<qint64> latencies;
    for (auto& watch : watches) {
        pictures += watch->pictures();
        coded += watch->coded();
        const auto l = watch->latencies();
        latencies.insert(latencies.end(), l.begin(), l.end());
    }
    std::sort(latencies.begin(), latencies.end());
    // Nearest-rank by the index floor(p·(n−1)): with n = 201, p = 0.95 gives index 190 and p = 1.0
    // gives the last element, the maximum. With no samples it returns -1.
    const auto percentile = [&](double p) {
        return latencies.empty() ? qint64(-1) : latencies[size_t(p * double(latencies.size() - 1))];
    };

    watches.clear();
    app->connectionManager()->disconnect();
    app.reset();
    const double paced = pacedDecode(clip, cameras, seconds);

    // A ratio above 1 means core spends more CPU per picture than the bare decode. Received counts
    // coded records, and sent is cameras × 25, for example 400/s for 16 cameras.
    const double perPicture = pictures ? cpuUsed / pictures : 0;
    std::printf("N=%2d  decoded %7.1f/s of %7.1f/s received (%4d/s sent)  CPU %6.2f ms/picture; bare libavcodec back to back %6.2f ms "
                "(ratio %5.2f), paced at %d fps %6.2f ms (ratio %5.2f)  latency ms p50 %lld p95 %lld max %lld\n",
                cameras, pictures / wallSeconds, coded / wallSeconds, cameras * kFrameRate, perPicture * 1e3, backToBack * 1e3,
                backToBack > 0 ? perPicture / backToBack : 0.0, kFrameRate, paced * 1e3,
                paced > 0 ? perPicture / paced : 0.0, (long long)percentile(0.5), (long long)percentile(0.95),
                (long long)percentile(1.0));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    av_log_set_level(AV_LOG_ERROR);
    // The run length is at least 1 s, and each camera count is clamped to 1..32, so "0" or text
    // gives 1 and "64" gives 32.
    int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 8;
    std::vector<int> counts;
    for (int i = 2; i < argc; ++i)
        counts.push_back(std::max(1, std::min(32, atoi(argv[i]))));
    if (counts.empty())
        counts = {1, 4, 16};
    std::printf("ovra live bench: %d s per run, %d processor cores\n", seconds, QThread::idealThreadCount());
    // The clip of the server's first camera, encoded here alike.
    const ovrasim::OvraSimConfig sim = [] {
        // Only size and rate are set here; the clip length, key interval and bit rate come from
        // the config's resolved values.
        ovrasim::OvraSimConfig config;
        config.width = kWidth;
        config.height = kHeight;
        config.frameRate = kFrameRate;
        return config;
    }();
    const ovrasim::OvraSimClip clip =
        ovrasim::OvraSimClipEncoder::encode(0, ovrasim::CodecH264, kWidth, kHeight, kFrameRate, sim.resolvedClipFrames(),
                                            sim.resolvedKeyInterval(), sim.resolvedBitRate());
    // Bit rate is bytes × 8 × 25 / pictures. For example, 5000000 bytes over 250 pictures give
    // 20000 bytes each and 4.00 Mbit/s.
    size_t bytes = 0;
    for (const auto& packet : clip.packets)
        bytes += packet.data.size();
    std::printf("clip: %zu pictures, %.0f bytes each on average (%.2f Mbit/s)\n", clip.packets.size(),
                double(bytes) / double(clip.packets.size()), double(bytes) * 8 * kFrameRate / double(clip.packets.size()) / 1e6);
    // Measured once, before any core exists, and reused as the reference for every camera count.
    const double backToBack = backToBackDecode(clip, 4);
    for (int n : counts)
        run(n, seconds, clip, backToBack);
    return 0;
}
