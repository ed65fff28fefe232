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
#include "BareDecoder.h"
#include "SimProgram.h"
#include "StreamWatch.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFrameRate = 25;

// CPU seconds per picture of `streams` decoders, each on a thread of its
// own and fed the looped clip at the frame rate for `seconds`, all on the
// same ticks (as the server sends its cameras).
double pacedDecode(const ovrasim::OvraSimClip& clip, int streams, int seconds)
{
    using Clock = std::chrono::steady_clock;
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
    const double used = cpuSeconds() - cpuStart;
    return pictures ? used / pictures : 0;
}

void run(int cameras, int seconds, const ovrasim::OvraSimClip& clip, double backToBack)
{
    SimProgram sim(KOV_APP_DIR, cameras, kWidth, kHeight, kFrameRate);
    if (!sim.port()) {
        std::fprintf(stderr, "kov-ovra-sim did not start\n");
        return;
    }

    QTemporaryDir dir;
    auto app = std::make_unique<QApp>(dir.path(), QStringList{"kov", "-log_path", dir.filePath("logs"),
                                                              "-settings_path", dir.path()},
                                      0);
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
    app->connectionManager()->connect("bench", "op", "pw");

    std::vector<std::unique_ptr<StreamWatch>> watches;
    for (int i = 0; i < cameras; ++i)
        watches.push_back(std::make_unique<StreamWatch>(app.get(), i, 2, true));
    QThread::msleep(3000); // logins, first key frames, decoder start

    for (auto& watch : watches)
        watch->setCounting(true);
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
    const auto percentile = [&](double p) {
        return latencies.empty() ? qint64(-1) : latencies[size_t(p * double(latencies.size() - 1))];
    };

    watches.clear();
    app->connectionManager()->disconnect();
    app.reset();
    const double paced = pacedDecode(clip, cameras, seconds);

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
    int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 8;
    std::vector<int> counts;
    for (int i = 2; i < argc; ++i)
        counts.push_back(std::max(1, std::min(32, atoi(argv[i]))));
    if (counts.empty())
        counts = {1, 4, 16};
    std::printf("ovra live bench: %d s per run, %d processor cores\n", seconds, QThread::idealThreadCount());
    // The clip of the server's first camera, encoded here alike.
    const ovrasim::OvraSimConfig sim = [] {
        ovrasim::OvraSimConfig config;
        config.width = kWidth;
        config.height = kHeight;
        config.frameRate = kFrameRate;
        return config;
    }();
    const ovrasim::OvraSimClip clip =
        ovrasim::OvraSimClipEncoder::encode(0, ovrasim::CodecH264, kWidth, kHeight, kFrameRate, sim.resolvedClipFrames(),
                                            sim.resolvedKeyInterval(), sim.resolvedBitRate());
    size_t bytes = 0;
    for (const auto& packet : clip.packets)
        bytes += packet.data.size();
    std::printf("clip: %zu pictures, %.0f bytes each on average (%.2f Mbit/s)\n", clip.packets.size(),
                double(bytes) / double(clip.packets.size()), double(bytes) * 8 * kFrameRate / double(clip.packets.size()) / 1e6);
    const double backToBack = BareDecoder::backToBack(clip, 4);
    for (int n : counts)
        run(n, seconds, clip, backToBack);
    return 0;
}
