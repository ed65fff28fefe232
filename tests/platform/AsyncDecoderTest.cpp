#include "IfFrame.h"
#include "IfFrameMeta.h"
#include "IfFrameRaw.h"
#include "PixkernLibrary.h"
#include "QAsyncDecoder.h"
#include "QCoreTaskScheduler.h"
#include "QCoreThreadPoolCpu.h"
#include "QIfPtr.h"
#include "QMediaFrameAllocator.h"
#include "TestClip.h"
#include "TestSink.h"

#include <QSemaphore>
#include <QSize>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

struct Codec
{
    const char* encoder;
    int format;
    int width;
    int height;
};

// The three coded formats.
const Codec kCodecs[] = {
    {"mpeg4", 1, 352, 288},
    {"mjpeg", 2, 320, 240},
    {"libx264", 5, 640, 360},
};
const Codec& kMpeg4 = kCodecs[0];
const Codec& kMjpeg = kCodecs[1];
const Codec& kH264 = kCodecs[2];

class AsyncDecoderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        initPixkernLibrary();
        m_scheduler.start();
    }

    void TearDown() override
    {
        m_scheduler.stop();
        exitPixkernLibrary();
    }

    QIfPtr<QAsyncDecoder> makeDecoder(IfTaskQueue* queue, TestSink* sink)
    {
        return QIfPtr<QAsyncDecoder>(new QAsyncDecoder(&m_allocator, queue, sink));
    }

    QIfPtr<IfFrame> coded(const TestClip& clip, int index, const Codec& codec)
    {
        QIfPtr<IfFrame> frame;
        frame.adopt(makeCodedFrame(&m_allocator, clip.packets[size_t(index)], codec.format, codec.width,
                                   codec.height, 1000 + index));
        return frame;
    }

    // Feeds pictures [from, to) keeping at most two of them undelivered, so
    // that the decoder never has cause to drop one.
    void feed(QAsyncDecoder* decoder, TestSink* sink, const TestClip& clip, const Codec& codec, int from, int to)
    {
        const size_t base = sink->count();
        for (int i = from; i < to; ++i) {
            ASSERT_TRUE(decoder->process(coded(clip, i, codec).get()));
            const size_t fed = size_t(i - from + 1);
            if (fed > 2) {
                ASSERT_TRUE(sink->waitFor(base + fed - 2));
            }
        }
        ASSERT_TRUE(sink->waitFor(base + size_t(to - from)));
    }

    // Blocks the scheduler thread until the returned semaphore is released.
    std::shared_ptr<QSemaphore> block()
    {
        auto gate = std::make_shared<QSemaphore>();
        auto entered = std::make_shared<QSemaphore>();
        m_scheduler.post(QIfPtr<IfTask>(new TestCall([gate, entered] {
            entered->release();
            gate->acquire();
        })).get());
        entered->acquire();
        return gate;
    }

    // Waits until the decoder delivered everything it was given: a text frame
    // passes through behind all of it.
    void drain(QAsyncDecoder* decoder, TestSink* sink)
    {
        IfFrame* out = nullptr;
        ASSERT_TRUE(m_allocator.allocText(&out, QStringLiteral("marker")));
        QIfPtr<IfFrame> marker;
        marker.adopt(out);
        ASSERT_TRUE(decoder->process(marker.get()));
        ASSERT_TRUE(sink->waitForFrame(marker.get()));
    }

    // Waits until everything posted to the scheduler so far has run.
    void settle()
    {
        QSemaphore done;
        m_scheduler.post(QIfPtr<IfTask>(new TestCall([&done] { done.release(); })).get());
        done.acquire();
    }

    QMediaFrameAllocator m_allocator;
    QCoreTaskScheduler m_scheduler;
};

// Median absolute difference between a scaled-down picture frame and the
// source picture sampled at the nearest source pixel of each frame pixel's
// centre, over all three planes. The test pictures are smooth gradients
// with a few sharp edges, where filters differ: the median leaves those out
// but not a shift of the whole picture (a wrong range, a wrong plane).
int asyncDecoderScaledDifference(IfFrame* frame, const TestPicture& picture)
{
    IfFrameRaw* raw = frame->raw();
    const int width = frame->meta()->width();
    const int height = frame->meta()->height();
    const int widths[3] = {width, width / 2, width / 2};
    const int heights[3] = {height, height / 2, height / 2};
    const int sourceWidths[3] = {picture.width, (picture.width + 1) / 2, (picture.width + 1) / 2};
    const int sourceHeights[3] = {picture.height, (picture.height + 1) / 2, (picture.height + 1) / 2};
    const std::vector<uint8_t>* planes[3] = {&picture.y, &picture.u, &picture.v};
    std::vector<int> differences;
    for (int p = 0; p < 3; ++p) {
        const unsigned char* base = frame->data() + raw->offset(p);
        for (int y = 0; y < heights[p]; ++y) {
            const int sy = qMin(sourceHeights[p] - 1, int((y + 0.5) * sourceHeights[p] / heights[p]));
            for (int x = 0; x < widths[p]; ++x) {
                const int sx = qMin(sourceWidths[p] - 1, int((x + 0.5) * sourceWidths[p] / widths[p]));
                const int source = (*planes[p])[size_t(sy) * sourceWidths[p] + sx];
                differences.push_back(std::abs(int(base[y * raw->stride(p) + x]) - source));
            }
        }
    }
    if (differences.empty())
        return 1000;
    auto middle = differences.begin() + differences.size() / 2;
    std::nth_element(differences.begin(), middle, differences.end());
    return *middle;
}

} // namespace

TEST_F(AsyncDecoderTest, DeliversEveryPictureOfEachFormatInOrder)
{
    for (const Codec& codec : kCodecs) {
        SCOPED_TRACE(codec.encoder);
        const TestClip clip = encodeTestClip({codec.encoder, codec.width, codec.height, 24, 8});
        ASSERT_EQ(24u, clip.packets.size()) << "the encoder is missing";
        QIfPtr<TestSink> sink(new TestSink);
        QIfPtr<QAsyncDecoder> decoder = makeDecoder(&m_scheduler, sink.get());
        feed(decoder.get(), sink.get(), clip, codec, 0, 24);
        auto frames = sink->frames();
        ASSERT_EQ(24u, frames.size());
        for (int i = 0; i < 24; ++i) {
            SCOPED_TRACE(i);
            IfFrame* frame = frames[size_t(i)].get();
            IfFrameMeta* meta = frame->meta();
            IfFrameRaw* raw = frame->raw();
            EXPECT_EQ(0, meta->format());
            EXPECT_EQ(codec.width, meta->width());
            EXPECT_EQ(codec.height, meta->height());
            EXPECT_EQ(1000 + i, meta->time());
            EXPECT_EQ(3, meta->channel());
            // The allocator's picture layout with a border of 64, rows
            // padded to 64 bytes.
            const int strideY = (codec.width + 128 + 63) & ~63;
            const int strideC = (codec.width / 2 + 128 + 63) & ~63;
            const int planeY = (codec.height + 128) * strideY;
            const int planeC = (codec.height / 2 + 128) * strideC;
            EXPECT_EQ(strideY, raw->stride(0));
            EXPECT_EQ(strideC, raw->stride(1));
            EXPECT_EQ(strideC, raw->stride(2));
            EXPECT_EQ(64 * (strideY + 1), raw->offset(0));
            EXPECT_EQ(planeY + 64 * (strideC + 1), raw->offset(1));
            EXPECT_EQ(planeY + planeC + 64 * (strideC + 1), raw->offset(2));
            EXPECT_LT(meanDifference(frame, clip.pictures[size_t(i)]), 2.5);
        }
        for (QThread* thread : sink->threads())
            EXPECT_EQ(static_cast<QThread*>(&m_scheduler), thread);
        // The codec decodes straight into allocator frames and keeps its
        // reference pictures among them until it goes; Motion JPEG keeps no
        // references, and its full-range pictures are converted copies.
        frames.clear();
        sink->clear();
        const int held = m_allocator.framesInUse();
        if (codec.format == kMjpeg.format)
            EXPECT_EQ(0, held);
        else
            EXPECT_GT(held, 0);
        decoder->cancel();
        EXPECT_EQ(0, m_allocator.framesInUse());
    }
}

TEST_F(AsyncDecoderTest, KeepsOrderPerDecoderOnAPoolOfThreads)
{
    // The application's CPU pool: tasks run side by side on all cores.
    QCoreThreadPoolCpu pool(nullptr);
    struct Stream
    {
        Codec codec;
        TestClip clip;
        QIfPtr<TestSink> sink;
        QIfPtr<QAsyncDecoder> decoder;
    };
    std::vector<Stream> streams;
    for (const Codec& codec : kCodecs) {
        Stream stream;
        stream.codec = {codec.encoder, codec.format, 640, 480};
        stream.clip = encodeTestClip({codec.encoder, 640, 480, 30, 10});
        ASSERT_EQ(30u, stream.clip.packets.size()) << codec.encoder;
        stream.sink = QIfPtr<TestSink>(new TestSink);
        stream.decoder = makeDecoder(&pool, stream.sink.get());
        streams.push_back(std::move(stream));
    }
    // The streams interleave on the pool, each kept at most two pictures ahead.
    for (int i = 0; i < 30; ++i) {
        for (Stream& stream : streams) {
            ASSERT_TRUE(stream.decoder->process(coded(stream.clip, i, stream.codec).get()));
            if (i >= 2) {
                ASSERT_TRUE(stream.sink->waitFor(size_t(i - 1)));
            }
        }
    }
    for (Stream& stream : streams) {
        SCOPED_TRACE(stream.codec.encoder);
        ASSERT_TRUE(stream.sink->waitFor(30));
        EXPECT_FALSE(stream.sink->overlapped());
        {
            const auto frames = stream.sink->frames();
            ASSERT_EQ(30u, frames.size());
            for (int i = 0; i < 30; ++i) {
                EXPECT_EQ(1000 + i, frames[size_t(i)]->meta()->time());
                EXPECT_LT(meanDifference(frames[size_t(i)].get(), stream.clip.pictures[size_t(i)]), 2.5) << i;
            }
        }
        stream.decoder->cancel();
    }
    pool.waitForDone();
    streams.clear();
    EXPECT_EQ(0, m_allocator.framesInUse());
}

TEST_F(AsyncDecoderTest, FallingBehindDropsDeltaFramesUpToTheNextKeyFrame)
{
    const Codec codec = kH264;
    const TestClip clip = encodeTestClip({codec.encoder, codec.width, codec.height, 30, 10});
    ASSERT_EQ(30u, clip.packets.size());
    QIfPtr<TestSink> sink(new TestSink);
    QIfPtr<QAsyncDecoder> decoder = makeDecoder(&m_scheduler, sink.get());

    // The queue is stuck while frames 0 to 12 arrive: the backlog reaches its
    // limit with frame 4, the waiting delta frames go and so do 5 to 9; the
    // key frame 10 starts the picture again.
    auto gate = block();
    for (int i = 0; i <= 12; ++i)
        EXPECT_TRUE(decoder->process(coded(clip, i, codec).get()));
    gate->release();
    ASSERT_TRUE(sink->waitFor(4));
    settle();
    // Later frames, with the decoder keeping up, are all decoded.
    feed(decoder.get(), sink.get(), clip, codec, 13, 30);

    const auto frames = sink->frames();
    std::vector<int> delivered;
    for (const auto& frame : frames)
        delivered.push_back(static_cast<int>(frame->meta()->time() - 1000));
    std::vector<int> expected = {0, 10, 11, 12};
    for (int i = 13; i < 30; ++i)
        expected.push_back(i);
    EXPECT_EQ(expected, delivered);
    // No picture was decoded from a broken chain of references.
    for (size_t i = 0; i < frames.size() && i < expected.size(); ++i)
        EXPECT_LT(meanDifference(frames[i].get(), clip.pictures[size_t(expected[i])]), 2.5) << expected[i];
}

TEST_F(AsyncDecoderTest, FallingBehindOnMotionJpegKeepsOnlyTheNewestPictures)
{
    const Codec codec = kMjpeg;
    const TestClip clip = encodeTestClip({codec.encoder, codec.width, codec.height, 20, 10});
    ASSERT_EQ(20u, clip.packets.size());
    QIfPtr<TestSink> sink(new TestSink);
    QIfPtr<QAsyncDecoder> decoder = makeDecoder(&m_scheduler, sink.get());

    // Every picture stands alone: joining in the middle loses nothing.
    feed(decoder.get(), sink.get(), clip, codec, 3, 6);
    // A backlog past its limit keeps only its newest picture: 10 of 6 to 10,
    // 14 of 10 to 14, 18 of 14 to 18.
    auto gate = block();
    for (int i = 6; i <= 18; ++i)
        EXPECT_TRUE(decoder->process(coded(clip, i, codec).get()));
    gate->release();
    ASSERT_TRUE(sink->waitFor(4));
    settle();
    feed(decoder.get(), sink.get(), clip, codec, 19, 20);

    const auto frames = sink->frames();
    std::vector<int> delivered;
    for (const auto& frame : frames)
        delivered.push_back(static_cast<int>(frame->meta()->time() - 1000));
    const std::vector<int> expected = {3, 4, 5, 18, 19};
    EXPECT_EQ(expected, delivered);
    for (size_t i = 0; i < frames.size() && i < expected.size(); ++i)
        EXPECT_LT(meanDifference(frames[i].get(), clip.pictures[size_t(expected[i])]), 2.5) << expected[i];
}

// A peer that floods a stream with text, or with frames no picture is made
// of (bytes without a start code count as stream headers): while the decoder
// lags, what waits stays bounded in frames and in bytes, the newest kept;
// afterwards pictures decode again from a key frame.
TEST_F(AsyncDecoderTest, AFloodOfTextOrHeadersWaitsInBoundedMemory)
{
    const Codec codec = kH264;
    const TestClip clip = encodeTestClip({codec.encoder, codec.width, codec.height, 20, 10});
    QIfPtr<TestSink> sink(new TestSink);
    QIfPtr<QAsyncDecoder> decoder = makeDecoder(&m_scheduler, sink.get());
    feed(decoder.get(), sink.get(), clip, codec, 0, 3);

    // Text: only the newest MaxWaiting come through. (The sink keeps what
    // it was given.)
    int kept = m_allocator.framesInUse();
    auto gate = block();
    for (int i = 0; i < 100; ++i) {
        IfFrame* out = nullptr;
        ASSERT_TRUE(m_allocator.allocText(&out, QStringLiteral("text %1").arg(i)));
        QIfPtr<IfFrame> text;
        text.adopt(out);
        EXPECT_TRUE(decoder->process(text.get()));
    }
    EXPECT_EQ(QAsyncDecoder::MaxWaiting, m_allocator.framesInUse() - kept);
    gate->release();
    // The decoder may hand them on over several of its tasks: wait for the
    // count, then let it finish anything more it would wrongly send.
    ASSERT_TRUE(sink->waitFor(3 + QAsyncDecoder::MaxWaiting));
    settle();
    const size_t afterText = sink->count();
    EXPECT_EQ(size_t(3 + QAsyncDecoder::MaxWaiting), afterText);
    IfFrame* newest = sink->frames().back().get();
    EXPECT_EQ(QStringLiteral("text 99"), QString::fromUtf16(reinterpret_cast<const char16_t*>(newest->data())));

    // Headers of 3 MiB: only as many as fit the bytes wait.
    const std::vector<uint8_t> noise(3 << 20, 0x5a);
    kept = m_allocator.framesInUse();
    gate = block();
    for (int i = 0; i < 20; ++i) {
        QIfPtr<IfFrame> frame;
        frame.adopt(makeCodedFrame(&m_allocator, noise, codec.format, codec.width, codec.height, 5000 + i));
        EXPECT_TRUE(decoder->process(frame.get()));
    }
    EXPECT_LE(qint64(m_allocator.framesInUse() - kept) * qint64(noise.size()),
              QAsyncDecoder::MaxWaitingBytes + qint64(noise.size()));
    // A delta frame behind them may refer to what went: not decoded.
    EXPECT_TRUE(decoder->process(coded(clip, 3, codec).get()));
    gate->release();
    settle();

    feed(decoder.get(), sink.get(), clip, codec, 10, 20);
    std::vector<int> pictures;
    const auto frames = sink->frames();
    for (size_t i = afterText; i < frames.size(); ++i)
        pictures.push_back(int(frames[i]->meta()->time() - 1000));
    std::vector<int> expected;
    for (int i = 10; i < 20; ++i)
        expected.push_back(i);
    EXPECT_EQ(expected, pictures);
}

TEST_F(AsyncDecoderTest, WaitsForAKeyFrameAtTheStart)
{
    const Codec codec = kMpeg4;
    const TestClip clip = encodeTestClip({codec.encoder, codec.width, codec.height, 12, 5});
    ASSERT_EQ(12u, clip.packets.size());
    QIfPtr<TestSink> sink(new TestSink);
    QIfPtr<QAsyncDecoder> decoder = makeDecoder(&m_scheduler, sink.get());
    // Joining a stream in the middle: 3 and 4 refer to pictures never seen.
    for (int i = 3; i < 12; ++i) {
        ASSERT_TRUE(decoder->process(coded(clip, i, codec).get()));
        settle();
    }
    const auto frames = sink->frames();
    ASSERT_EQ(7u, frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(qint64(1005 + i), frames[i]->meta()->time());
        EXPECT_LT(meanDifference(frames[i].get(), clip.pictures[5 + i]), 2.5);
    }
}

TEST_F(AsyncDecoderTest, PassesTextAndAudioThroughInTheirPlace)
{
    const Codec codec = kH264;
    const TestClip clip = encodeTestClip({codec.encoder, codec.width, codec.height, 2, 10});
    ASSERT_EQ(2u, clip.packets.size());
    QIfPtr<TestSink> sink(new TestSink);
    QIfPtr<QAsyncDecoder> decoder = makeDecoder(&m_scheduler, sink.get());
    IfFrame* out = nullptr;
    ASSERT_TRUE(m_allocator.allocText(&out, QStringLiteral("Device connected")));
    QIfPtr<IfFrame> text;
    text.adopt(out);
    ASSERT_TRUE(m_allocator.allocAudio(&out, 160, 8000));
    QIfPtr<IfFrame> audio;
    audio.adopt(out);

    auto gate = block();
    EXPECT_TRUE(decoder->process(coded(clip, 0, codec).get()));
    EXPECT_TRUE(decoder->process(text.get()));
    EXPECT_TRUE(decoder->process(audio.get()));
    EXPECT_TRUE(decoder->process(coded(clip, 1, codec).get()));
    gate->release();
    ASSERT_TRUE(sink->waitFor(4));
    const auto frames = sink->frames();
    EXPECT_EQ(1000, frames[0]->meta()->time());
    EXPECT_EQ(text.get(), frames[1].get());
    EXPECT_EQ(audio.get(), frames[2].get());
    EXPECT_EQ(1001, frames[3]->meta()->time());
}

TEST_F(AsyncDecoderTest, RefusesWhatItCannotTake)
{
    QIfPtr<TestSink> sink(new TestSink);
    QIfPtr<QAsyncDecoder> decoder = makeDecoder(&m_scheduler, sink.get());
    EXPECT_FALSE(decoder->process(nullptr));
    for (int format : {0, 3, 4, 6, 21}) {
        IfFrame* out = nullptr;
        ASSERT_TRUE(m_allocator.alloc(1000, &out));
        QIfPtr<IfFrame> frame;
        frame.adopt(out);
        frame->meta()->setFormat(format);
        EXPECT_FALSE(decoder->process(frame.get())) << format;
    }
    void* asked = nullptr;
    EXPECT_TRUE(decoder->query(IfMediaObjectAsync::IID, &asked));
    static_cast<IfMediaObjectAsync*>(asked)->decRef();
    EXPECT_TRUE(decoder->query(IfUnknownObject::IID, &asked));
    static_cast<IfMediaObjectAsync*>(asked)->decRef();
    EXPECT_FALSE(decoder->query(IfUnknownInterface::IID, &asked));
}

TEST_F(AsyncDecoderTest, SurvivesDamagedAndShortBitstreams)
{
    const Codec codec = kH264;
    const TestClip clip = encodeTestClip({codec.encoder, codec.width, codec.height, 10, 10});
    ASSERT_EQ(10u, clip.packets.size());
    QIfPtr<TestSink> sink(new TestSink);
    QIfPtr<QAsyncDecoder> decoder = makeDecoder(&m_scheduler, sink.get());
    std::vector<std::vector<uint8_t>> damaged;
    damaged.push_back({});
    damaged.push_back({0x00, 0x00, 0x01});
    damaged.push_back(std::vector<uint8_t>(clip.packets[0].begin(), clip.packets[0].begin() + long(clip.packets[0].size() / 2)));
    std::vector<uint8_t> noise(5000);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<uint8_t>((i * 7919u) >> 3);
    noise[0] = 0;
    noise[1] = 0;
    noise[2] = 1;
    noise[3] = 0x65;
    damaged.push_back(noise);
    for (int format : {1, 2, 5}) {
        for (const auto& bytes : damaged) {
            QIfPtr<IfFrame> frame;
            frame.adopt(makeCodedFrame(&m_allocator, bytes, format, 640, 360, 0));
            decoder->process(frame.get());
        }
    }
    drain(decoder.get(), sink.get());
    // Back on a good stream, the decoder delivers again.
    sink->clear();
    feed(decoder.get(), sink.get(), clip, codec, 0, 10);
    EXPECT_LT(meanDifference(sink->frames().back().get(), clip.pictures[9]), 2.5);
}

TEST_F(AsyncDecoderTest, FollowsAChangeOfFormatAndSize)
{
    QIfPtr<TestSink> sink(new TestSink);
    QIfPtr<QAsyncDecoder> decoder = makeDecoder(&m_scheduler, sink.get());
    const TestClip first = encodeTestClip({kH264.encoder, kH264.width, kH264.height, 5, 5});
    const TestClip second = encodeTestClip({kMpeg4.encoder, kMpeg4.width, kMpeg4.height, 5, 5});
    feed(decoder.get(), sink.get(), first, kH264, 0, 5);
    feed(decoder.get(), sink.get(), second, kMpeg4, 0, 5);
    const auto frames = sink->frames();
    ASSERT_EQ(10u, frames.size());
    EXPECT_EQ(kH264.width, frames[4]->meta()->width());
    EXPECT_EQ(kMpeg4.width, frames[5]->meta()->width());
    EXPECT_LT(meanDifference(frames[9].get(), second.pictures[4]), 2.5);
}

TEST_F(AsyncDecoderTest, ConvertsFullRangePicturesToStudioRange)
{
    const Codec codec = kH264;
    TestClipOptions options{codec.encoder, codec.width, codec.height, 3, 10};
    options.fullRange = true;
    const TestClip clip = encodeTestClip(options);
    ASSERT_EQ(3u, clip.packets.size());
    QIfPtr<TestSink> sink(new TestSink);
    QIfPtr<QAsyncDecoder> decoder = makeDecoder(&m_scheduler, sink.get());
    feed(decoder.get(), sink.get(), clip, codec, 0, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_LT(meanDifference(sink->frames()[size_t(i)].get(), clip.pictures[size_t(i)]), 2.5) << i;
}

TEST_F(AsyncDecoderTest, CancelStopsPendingWorkAndLetsGoOfTheSink)
{
    const Codec codec = kH264;
    const TestClip clip = encodeTestClip({codec.encoder, codec.width, codec.height, 3, 10});
    ASSERT_EQ(3u, clip.packets.size());
    QIfPtr<TestSink> sink(new TestSink);
    QIfPtr<QAsyncDecoder> decoder = makeDecoder(&m_scheduler, sink.get());
    EXPECT_EQ(2, sink->refCount());

    auto gate = block();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(decoder->process(coded(clip, i, codec).get()));
    decoder->cancel();
    EXPECT_FALSE(decoder->process(coded(clip, 0, codec).get()));
    gate->release();
    settle();
    EXPECT_EQ(0u, sink->count());
    EXPECT_EQ(1, sink->refCount());
    decoder->cancel();
    decoder.reset();
    EXPECT_EQ(0, m_allocator.framesInUse());
}

TEST_F(AsyncDecoderTest, CancelWithNothingQueuedLetsGoAtOnce)
{
    QIfPtr<TestSink> sink(new TestSink);
    QIfPtr<QAsyncDecoder> decoder = makeDecoder(&m_scheduler, sink.get());
    decoder->cancel();
    EXPECT_EQ(1, sink->refCount());
}

TEST_F(AsyncDecoderTest, CancelReturnsOnlyOnceAFrameOnItsWayHasReachedTheSink)
{
    // The sink holds on to the frame for a while before it takes it, as a
    // channel busy telling its subscribers would. Nobody releases it: the
    // wait only gives a cancel that does not wait time to return first.
    QIfPtr<TestSink> sink(new TestSink);
    QSemaphore entered;
    sink->setBeforeTaking([&entered] {
        entered.release();
        QSemaphore never;
        never.tryAcquire(1, 300);
    });
    QIfPtr<QAsyncDecoder> decoder = makeDecoder(&m_scheduler, sink.get());
    IfFrame* out = nullptr;
    ASSERT_TRUE(m_allocator.allocText(&out, QStringLiteral("status")));
    QIfPtr<IfFrame> text;
    text.adopt(out);
    ASSERT_TRUE(decoder->process(text.get()));
    ASSERT_TRUE(entered.tryAcquire(1, 30000));
    // What the caller does after the cancel (a "disconnected" notice, say)
    // must come after every frame the decoder delivers.
    decoder->cancel();
    EXPECT_EQ(1u, sink->count());
    settle();
    decoder.reset();
    EXPECT_EQ(1, sink->refCount());
}

TEST_F(AsyncDecoderTest, ScalesPicturesDownToTheRequestedSize)
{
    struct Case
    {
        int requestedWidth;
        int requestedHeight;
        // Of a 352 x 288 picture.
        int width;
        int height;
    };
    const Case cases[] = {
        {176, 144, 176, 144},   // smaller on both sides
        {101, 75, 100, 74},     // odd sides round down to even
        {1, 1, 2, 2},           // at least 2
        {351, 1000, 350, 288},  // smaller on one side: the other keeps the picture's
        {1000, 100, 352, 100},
        {352, 288, 352, 288},   // the picture's own size, larger, or none:
        {65535, 65535, 352, 288}, // as decoded
        {0, 100, 352, 288},
        {100, 0, 352, 288},
        {-1, -1, 352, 288},
    };
    // Studio-range MPEG-4 (decoded in place) and full-range Motion JPEG
    // (converted); both scaled to studio range.
    for (const Codec& base : {kMpeg4, kMjpeg}) {
        const Codec codec{base.encoder, base.format, 352, 288};
        const TestClip clip = encodeTestClip({codec.encoder, codec.width, codec.height, 4, 10});
        ASSERT_EQ(4u, clip.packets.size()) << "the encoder is missing";
        for (const Case& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1: %2 x %3").arg(codec.encoder).arg(c.requestedWidth).arg(c.requestedHeight).toStdString());
            QIfPtr<TestSink> sink(new TestSink);
            QIfPtr<QAsyncDecoder> decoder = makeDecoder(&m_scheduler, sink.get());
            decoder->setRequestedSize(c.requestedWidth, c.requestedHeight);
            feed(decoder.get(), sink.get(), clip, codec, 0, 4);
            const auto frames = sink->frames();
            ASSERT_EQ(4u, frames.size());
            for (int i = 0; i < 4; ++i) {
                SCOPED_TRACE(i);
                IfFrame* frame = frames[size_t(i)].get();
                IfFrameMeta* meta = frame->meta();
                EXPECT_EQ(0, meta->format());
                EXPECT_EQ(c.width, meta->width());
                EXPECT_EQ(c.height, meta->height());
                EXPECT_EQ(1000 + i, meta->time());
                EXPECT_EQ(3, meta->channel());
                // The allocator's picture layout, for the scaled size too.
                IfFrameRaw* raw = frame->raw();
                EXPECT_EQ((c.width + 128 + 63) & ~63, raw->stride(0));
                EXPECT_EQ(64 * (raw->stride(0) + 1), raw->offset(0));
                // Two by two pixels resemble no sampling of the picture.
                if (c.width > 2)
                    EXPECT_LT(asyncDecoderScaledDifference(frame, clip.pictures[size_t(i)]), 2);
            }
        }
    }
}

TEST_F(AsyncDecoderTest, ANewRequestedSizeTakesEffectFromTheNextPicture)
{
    const Codec codec = kH264;
    const TestClip clip = encodeTestClip({codec.encoder, codec.width, codec.height, 12, 10});
    ASSERT_EQ(12u, clip.packets.size()) << "the encoder is missing";
    QIfPtr<TestSink> sink(new TestSink);
    QIfPtr<QAsyncDecoder> decoder = makeDecoder(&m_scheduler, sink.get());
    // Decoding goes on across the changes: delta frames refer to pictures
    // the codec kept at full size.
    decoder->setRequestedSize(320, 180);
    feed(decoder.get(), sink.get(), clip, codec, 0, 4);
    decoder->setRequestedSize(160, 90);
    feed(decoder.get(), sink.get(), clip, codec, 4, 8);
    decoder->setRequestedSize(0, 0);
    feed(decoder.get(), sink.get(), clip, codec, 8, 12);
    const auto frames = sink->frames();
    ASSERT_EQ(12u, frames.size());
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const QSize expected = i < 4 ? QSize(320, 180) : i < 8 ? QSize(160, 90) : QSize(codec.width, codec.height);
        IfFrame* frame = frames[size_t(i)].get();
        EXPECT_EQ(expected, QSize(frame->meta()->width(), frame->meta()->height()));
        EXPECT_EQ(1000 + i, frame->meta()->time());
        EXPECT_LT(asyncDecoderScaledDifference(frame, clip.pictures[size_t(i)]), 2);
    }
    for (QThread* thread : sink->threads())
        EXPECT_EQ(static_cast<QThread*>(&m_scheduler), thread);
}
