// Live video end to end on loopback: the simulated recording server sends N
// cameras of 1920x1080 H.264 at 25 fps to core, which decodes them for one
// live subscriber per camera. Measures decoded pictures per second, CPU time
// per decoded picture and the latency from the server's send to the
// stream's current frame, beside a bare libavcodec decode of the same
// packets in the same run.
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
#include "OvraSimServer.h"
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

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

class Watch
{
public:
    Watch(IfApp* app, int camera)
    {
        void* out = nullptr;
        if (!app->objectManager()->queryObject(QString("video.live.0.ovra.001.%1").arg(camera), IfVideoChannel::IID,
                                               &out))
            return;
        m_channel.adopt(static_cast<IfVideoChannel*>(out));
        m_stream = m_channel->stream(2);
        m_callback = QIfPtr<IfCallbackProxy>(
            new QCoreCallbackDirect<Watch>(m_stream->frameNotify(), this, &Watch::onFrame));
        m_stream->subscribeLive(this, 1920, 1080);
    }
    ~Watch()
    {
        if (m_stream)
            m_stream->unsubscribeLive(this);
        if (m_callback)
            m_callback->disconnect();
    }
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
    std::vector<qint64> latencies()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_latencies;
    }

private:
    QIfPtr<IfVideoChannel> m_channel;
    IfVideoStream* m_stream = nullptr;
    QIfPtr<IfCallbackProxy> m_callback;
    std::mutex m_mutex;
    bool m_counting = false;
    int m_pictures = 0;
    std::vector<qint64> m_latencies;
};

// CPU seconds per picture of a single-threaded libavcodec decode of the clip.
double bareDecode(const ovrasim::OvraSimClip& clip, int rounds)
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->thread_count = 1;
    if (avcodec_open2(context, codec, nullptr) < 0)
        return 0;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int pictures = 0;
    const double start = cpuSeconds();
    for (int round = 0; round < rounds; ++round) {
        for (const auto& p : clip.packets) {
            av_new_packet(packet, int(p.data.size()));
            std::copy(p.data.begin(), p.data.end(), packet->data);
            if (avcodec_send_packet(context, packet) == 0)
                while (avcodec_receive_frame(context, frame) == 0)
                    ++pictures;
            av_packet_unref(packet);
        }
    }
    avcodec_send_packet(context, nullptr);
    while (avcodec_receive_frame(context, frame) == 0)
        ++pictures;
    const double used = cpuSeconds() - start;
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return pictures ? used / pictures : 0;
}

void run(int cameras, int seconds)
{
    ovrasim::OvraSimConfig config = ovrasim::OvraSimConfig::standard(cameras, 0);
    config.width = 1920;
    config.height = 1080;
    config.frameRate = 25;
    ovrasim::OvraSimServer sim(config);
    sim.start();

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

    std::vector<std::unique_ptr<Watch>> watches;
    for (int i = 0; i < cameras; ++i)
        watches.push_back(std::make_unique<Watch>(app.get(), i));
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
    std::vector<qint64> latencies;
    for (auto& watch : watches) {
        pictures += watch->pictures();
        const auto l = watch->latencies();
        latencies.insert(latencies.end(), l.begin(), l.end());
    }
    std::sort(latencies.begin(), latencies.end());
    const auto percentile = [&](double p) {
        return latencies.empty() ? qint64(-1) : latencies[size_t(p * double(latencies.size() - 1))];
    };

    watches.clear();
    app->connectionManager()->disconnect();
    const double bare = sim.clip(0) ? bareDecode(*sim.clip(0), 2) : 0;
    app.reset();
    sim.stop();

    const double perPicture = pictures ? cpuUsed / pictures : 0;
    std::printf("N=%2d  decoded %7.1f/s of %4d/s sent  CPU %6.2f ms/picture (bare libavcodec %6.2f ms, ratio %5.2f)"
                "  latency ms p50 %lld p95 %lld max %lld\n",
                cameras, pictures / wallSeconds, cameras * 25, perPicture * 1e3, bare * 1e3,
                bare > 0 ? perPicture / bare : 0.0, (long long)percentile(0.5), (long long)percentile(0.95),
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
    for (int n : counts)
        run(n, seconds);
    return 0;
}
