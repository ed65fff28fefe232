// Decoding throughput of one 1920 x 1080 H.264 stream on one thread: the
// media library's asynchronous decoder on a task-scheduler thread against a
// bare libavcodec loop over the same packets, in one run; and the
// asynchronous decoder scaling each picture to the 480 x 270 of a grid cell,
// for the cost of the scaling on the decoder pool. Each run is timed
// by the wall clock and by the processor time of the whole process, which
// stays meaningful on a machine that other work keeps busy.

#include "IfFrame.h"
#include "PixkernLibrary.h"
#include "QAsyncDecoder.h"
#include "QCoreTaskScheduler.h"
#include "QDecoder.h"
#include "QIfPtr.h"
#include "QMediaFrameAllocator.h"
#include "TestClip.h"
#include "TestSink.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFormatH264 = 5;
// A cell of a 4 x 4 grid on a 1920 x 1080 screen.
constexpr int kCellWidth = 480;
constexpr int kCellHeight = 270;

double processorSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Wall time and processor time since construction.
class Stopwatch
{
public:
    Stopwatch() : m_wall(Clock::now()), m_processor(processorSeconds()) {}

    struct Rate
    {
        double wall;
        double processor;
    };

    Rate rate(int frames) const
    {
        const double wall = std::chrono::duration<double>(Clock::now() - m_wall).count();
        return {frames / wall, frames / (processorSeconds() - m_processor)};
    }

private:
    Clock::time_point m_wall;
    double m_processor;
};

using Rate = Stopwatch::Rate;

// Frames per second of a plain send/receive loop, one codec thread.
Rate bareLoop(const TestClip& clip)
{
    std::vector<AVPacket*> packets;
    for (const auto& bytes : clip.packets) {
        AVPacket* packet = av_packet_alloc();
        av_new_packet(packet, static_cast<int>(bytes.size()));
        std::memcpy(packet->data, bytes.data(), bytes.size());
        packets.push_back(packet);
    }
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->thread_count = 1;
    avcodec_open2(context, codec, nullptr);
    AVFrame* picture = av_frame_alloc();
    int pictures = 0;
    const Stopwatch watch;
    for (AVPacket* packet : packets) {
        avcodec_send_packet(context, packet);
        while (avcodec_receive_frame(context, picture) == 0) {
            ++pictures;
            av_frame_unref(picture);
        }
    }
    const Rate rate = watch.rate(pictures);
    av_frame_free(&picture);
    avcodec_free_context(&context);
    for (AVPacket* packet : packets)
        av_packet_free(&packet);
    if (pictures != static_cast<int>(clip.packets.size()))
        std::fprintf(stderr, "bare loop: %d pictures of %zu\n", pictures, clip.packets.size());
    return rate;
}

std::vector<QIfPtr<IfFrame>> codedFrames(QMediaFrameAllocator& allocator, const TestClip& clip)
{
    std::vector<QIfPtr<IfFrame>> frames;
    for (size_t i = 0; i < clip.packets.size(); ++i) {
        QIfPtr<IfFrame> frame;
        frame.adopt(makeCodedFrame(&allocator, clip.packets[i], kFormatH264, kWidth, kHeight, qint64(i)));
        frames.push_back(std::move(frame));
    }
    return frames;
}

// Frames per second through QAsyncDecoder on one task-scheduler thread,
// kept fed (never more than three frames waiting, so none is dropped); with
// a requested size the pictures are scaled down to it.
Rate asyncDecoder(QMediaFrameAllocator& allocator, const TestClip& clip, int requestedWidth = 0,
                  int requestedHeight = 0)
{
    std::vector<QIfPtr<IfFrame>> frames = codedFrames(allocator, clip);
    QCoreTaskScheduler scheduler;
    scheduler.start();
    QIfPtr<TestSink> sink(new TestSink);
    Rate rate{};
    {
        QIfPtr<QAsyncDecoder> decoder(new QAsyncDecoder(&allocator, &scheduler, sink.get()));
        decoder->setRequestedSize(requestedWidth, requestedHeight);
        const Stopwatch watch;
        for (size_t i = 0; i < frames.size(); ++i) {
            decoder->process(frames[i].get());
            if (i >= 3)
                sink->waitFor(i - 2);
            // Delivered pictures are let go soon, as by a stream that keeps
            // only its newest one.
            sink->clear();
        }
        if (!sink->waitFor(frames.size()))
            std::fprintf(stderr, "QAsyncDecoder: %zu pictures of %zu\n", sink->count(), frames.size());
        rate = watch.rate(static_cast<int>(sink->count()));
        decoder->cancel();
    }
    scheduler.stop();
    return rate;
}

// Frames per second through the synchronous QDecoder in this thread.
Rate syncDecoder(QMediaFrameAllocator& allocator, const TestClip& clip)
{
    std::vector<QIfPtr<IfFrame>> frames = codedFrames(allocator, clip);
    QDecoder decoder(&allocator);
    int pictures = 0;
    const Stopwatch watch;
    for (auto& frame : frames) {
        IfFrame* out = nullptr;
        if (decoder.process(frame.get(), &out)) {
            ++pictures;
            out->decRef();
        }
    }
    return watch.rate(pictures);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int frames = argc > 1 ? std::atoi(argv[1]) : 250;
    const int rounds = std::max(1, argc > 2 ? std::atoi(argv[2]) : 5);
    const int bitRate = argc > 3 ? std::atoi(argv[3]) : 6000000;
    // "bare", "async", "scaled" or "sync" runs only that kind (for counting
    // instructions of one kind with perf stat).
    const std::string only = argc > 4 ? argv[4] : "";
    initPixkernLibrary();

    TestClipOptions options{"libx264", kWidth, kHeight, frames, 50};
    options.bitRate = bitRate;
    options.grain = true;
    std::printf("encoding %d frames of %dx%d H.264 at %d bit/s ...\n", frames, kWidth, kHeight, bitRate);
    const TestClip clip = encodeTestClip(options);
    if (clip.packets.size() != size_t(frames)) {
        std::fprintf(stderr, "encoding failed\n");
        return 1;
    }
    size_t bytes = 0;
    for (const auto& packet : clip.packets)
        bytes += packet.size();
    std::printf("%zu packets, %.0f bytes on average\n", clip.packets.size(), double(bytes) / clip.packets.size());

    QMediaFrameAllocator allocator;
    std::vector<double> bareWall, asyncWall, syncWall, bareCpu, asyncCpu, syncCpu, scaledWall, scaledCpu;
    // Warm-up, then alternating rounds so all see the same machine state.
    if (!only.empty()) {
        for (int round = 0; round < rounds; ++round) {
            const Rate rate = only == "bare" ? bareLoop(clip)
                : only == "async"            ? asyncDecoder(allocator, clip)
                : only == "scaled"           ? asyncDecoder(allocator, clip, kCellWidth, kCellHeight)
                                             : syncDecoder(allocator, clip);
            std::printf("round %2d: %s %6.1f fps (%6.1f per cpu s)\n", round + 1, only.c_str(), rate.wall,
                        rate.processor);
        }
        exitPixkernLibrary();
        return 0;
    }
    bareLoop(clip);
    asyncDecoder(allocator, clip);
    for (int round = 0; round < rounds; ++round) {
        const Rate bare = bareLoop(clip);
        const Rate async = asyncDecoder(allocator, clip);
        const Rate sync = syncDecoder(allocator, clip);
        const Rate scaled = asyncDecoder(allocator, clip, kCellWidth, kCellHeight);
        scaledWall.push_back(scaled.wall);
        scaledCpu.push_back(scaled.processor);
        bareWall.push_back(bare.wall);
        asyncWall.push_back(async.wall);
        syncWall.push_back(sync.wall);
        bareCpu.push_back(bare.processor);
        asyncCpu.push_back(async.processor);
        syncCpu.push_back(sync.processor);
        std::printf("round %2d: bare %6.1f fps (%6.1f per cpu s), QAsyncDecoder %6.1f (%6.1f), QDecoder %6.1f (%6.1f), "
                    "scaled %6.1f (%6.1f)\n",
                    round + 1, bare.wall, bare.processor, async.wall, async.processor, sync.wall, sync.processor,
                    scaled.wall, scaled.processor);
    }
    std::printf("median, wall clock:     bare libavcodec %.1f fps, QAsyncDecoder %.1f fps, QDecoder %.1f fps; "
                "ratio QAsyncDecoder / bare %.3f\n",
                median(bareWall), median(asyncWall), median(syncWall), median(asyncWall) / median(bareWall));
    std::printf("median, processor time: bare libavcodec %.1f fps, QAsyncDecoder %.1f fps, QDecoder %.1f fps; "
                "ratio QAsyncDecoder / bare %.3f\n",
                median(bareCpu), median(asyncCpu), median(syncCpu), median(asyncCpu) / median(bareCpu));
    std::printf("goal: ratio at least 0.95\n");
    // Processor time per picture of the whole process (the feeding thread
    // waits, so it is the pool thread's work).
    const double decodeMs = 1000.0 / median(asyncCpu);
    const double scaledMs = 1000.0 / median(scaledCpu);
    std::printf("processor time per picture: decoded %.2f ms, decoded and scaled to %dx%d %.2f ms (scaling %.2f ms)\n",
                decodeMs, kCellWidth, kCellHeight, scaledMs, scaledMs - decodeMs);
    exitPixkernLibrary();
    return 0;
}
