/*
 * Drives the video, audio, input and output observers against the simulated channel objects that a
 * QApp registers in its object manager, and checks what reaches those channels. The fixture
 * encodes one short clip per suite. It starts a fresh QApp with its task-scheduler thread for each
 * test. coded() turns clip pictures into coded frames through the same packet parser the server
 * connection uses. FrameJournal subscribes to a notifier and records each delivered frame with its
 * thread. Owner records each handler call the observers make, so tests can wait for work that
 * arrives on other threads.
 */
#include "IfAudioChannel.h"
#include "IfAudioChannelService.h"
#include "IfCallback.h"
#include "IfFrame.h"
#include "IfFrameAllocator.h"
#include "IfFrameMeta.h"
#include "IfInput.h"
#include "IfNotify.h"
#include "IfObjectManager.h"
#include "IfOutput.h"
#include "IfVideoChannel.h"
#include "IfVideoStream.h"
#include "QApp.h"
#include "QAudioChannelObserver.h"
#include "QAudioChannelObserverHandler.h"
#include "QCoreRefCounted.h"
#include "QIfPtr.h"
#include "QInputServiceObserver.h"
#include "QIoAllocator.h"
#include "QOutputServiceObserver.h"
#include "QOvraMessages.h"
#include "QOvraPackets.h"
#include "QVideoChannelObserver1.h"
#include "QVideoChannelObserverHandler.h"

#include "OvraSimClipEncoder.h"
#include "OvraSimRecords.h"
#include "CoreTestWait.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QSize>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// Looks an object up by name and interface id. On success the manager's pointer is adopted, so the
// QIfPtr releases it. On failure the result stays empty, which the tests assert on.
template <class T>
QIfPtr<T> queryObject(IfObjectManager* manager, const QString& name)
{
    QIfPtr<T> result;
    void* out = nullptr;
    if (manager->queryObject(name, T::IID, &out))
        result.adopt(static_cast<T*>(out));
    return result;
}

// Reads the frame's data as UTF-16 up to the first zero code unit, so call it only on FormatText
// frames.
QString textOf(IfFrame* frame)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(frame->data()));
}

// What a notifier delivered: each frame's facts, the thread it came on and,
// for a stream's frame notifier, whether the frame was the stream's current
// frame when it was announced.
class FrameJournal
{
public:
    // One delivery. samples matters only for audio and text only for FormatText. current matters
    // only when the journal was given a stream; otherwise it stays false because record
    // value-initialises each entry.
    struct Entry
    {
        int format;
        int width;
        int height;
        int samples;
        QString text;
        QThread* thread;
        bool current;
    };

    // Holds its own reference on the callback for the journal's lifetime and subscribes at once.
    // Only frames delivered from here on are recorded.
    FrameJournal(IfNotify* notifier, IfVideoStream* stream = nullptr)
        : m_notifier(notifier), m_stream(stream), m_callback(new Callback(this))
    {
        m_callback->incRef();
        m_notifier->subscribe(m_callback, 0);
    }
    // Unsubscribes before dropping the reference, so the notifier stops calling a callback whose
    // raw pointer leads back to a journal being destroyed.
    ~FrameJournal()
    {
        m_notifier->unsubscribe(m_callback, 0);
        m_callback->decRef();
    }
    FrameJournal(const FrameJournal&) = delete;
    FrameJournal& operator=(const FrameJournal&) = delete;

    // Returns a copy taken under the lock, because record runs on whatever thread the notifier
    // delivers on, often a CPU-pool thread.
    std::vector<Entry> entries() const
    {
        QMutexLocker lock(&m_mutex);
        return m_entries;
    }
    int count() const { return int(entries().size()); }
    int countOf(int format) const
    {
        int n = 0;
        for (const Entry& e : entries())
            n += e.format == format;
        return n;
    }
    // Polls until at least n frames of the format have arrived or 20 s pass. Returns false on
    // timeout, which the tests turn into assertion failures.
    bool waitForCount(int format, int n) const
    {
        return coretest::waitUntil([&] { return countOf(format) >= n; }, 20000);
    }
    // Tests send a marker text behind other frames and take its arrival as proof that everything
    // queued before it has passed.
    bool waitForText(const QString& text) const
    {
        return coretest::waitUntil([&] {
            for (const Entry& e : entries()) {
                if (e.format == IfFrameMeta::FormatText && e.text == text)
                    return true;
            }
            return false;
        }, 20000);
    }

private:
    // Forwards each notification to the journal. query answers no interface, so the notifier sees
    // only the IfCallback it was subscribed with.
    class Callback final : public QCoreRefCounted<IfCallback>
    {
    public:
        explicit Callback(FrameJournal* journal) : m_journal(journal) {}
        bool query(const Uuid&, void**) override { return false; }
        void call(int, IfUnknownObject* object, void*, int) override { m_journal->record(object); }

    private:
        FrameJournal* m_journal;
    };

    // Ignores objects that are not frames. For a stream journal, it compares the stream's last
    // frame with the delivered one while still inside the notification. That comparison is how
    // current records that the frame was already the stream's current frame when announced.
    // lastFrame hands out a reference, which is released here.
    void record(IfUnknownObject* object)
    {
        QIfPtr<IfFrame> frame = QIfPtr<IfFrame>::queryFrom(object);
        if (!frame)
            return;
        Entry entry{};
        IfFrameMeta* meta = frame->meta();
        entry.format = meta->format();
        entry.width = meta->width();
        entry.height = meta->height();
        entry.samples = meta->sampleCount();
        if (entry.format == IfFrameMeta::FormatText)
            entry.text = textOf(frame.get());
        entry.thread = QThread::currentThread();
        if (m_stream) {
            IfFrame* last = nullptr;
            if (m_stream->lastFrame(&last)) {
                entry.current = last == frame.get();
                last->decRef();
            }
        }
        QMutexLocker lock(&m_mutex);
        m_entries.push_back(entry);
    }

    IfNotify* m_notifier;
    IfVideoStream* m_stream;
    Callback* m_callback;
    // Mutable so that the const readers can lock it.
    mutable QMutex m_mutex;
    std::vector<Entry> m_entries;
};

// The owner of the observers: records every handler call and serves the
// output command.
class Owner
{
public:
    // kind is a string literal compared by content. value is the stream index, the SetOutput state
    // as 0 or 1, or -1 for audio.
    struct Call
    {
        const char* kind;
        int tag;
        int value;
        QThread* thread;
    };

    void onSize(int tag, int stream) { add({"size", tag, stream, QThread::currentThread()}); }
    void onActivation(int tag, int stream) { add({"activation", tag, stream, QThread::currentThread()}); }
    void onAudio(int tag) { add({"audio", tag, -1, QThread::currentThread()}); }
    // Runs on the observer's scheduler thread. It takes the requested state, records it, and
    // completes the command as succeeded, which is what the sender of the command waits for.
    void onSetOutput(int tag, IfSetOutput* command)
    {
        switched = cmdRequest(command)->on;
        add({"SetOutput", tag, switched ? 1 : 0, QThread::currentThread()});
        command->complete(true);
    }

    std::vector<Call> calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }
    // True once a call with this kind, tag and value has been recorded, waiting at most 20 s.
    bool waitFor(const char* kind, int tag, int value) const
    {
        return coretest::waitUntil([&] {
            for (const Call& call : calls()) {
                if (QByteArray(call.kind) == kind && call.tag == tag && call.value == value)
                    return true;
            }
            return false;
        }, 20000);
    }

    int count(const char* kind) const
    {
        int n = 0;
        for (const Call& call : calls())
            n += QByteArray(call.kind) == kind;
        return n;
    }

    // Written by onSetOutput on the scheduler thread. The test reads it only after waitFor has
    // seen the matching call.
    bool switched = false;

private:
    void add(const Call& call)
    {
        QMutexLocker lock(&m_mutex);
        m_calls.push_back(call);
    }

    mutable QMutex m_mutex;
    std::vector<Call> m_calls;
};

constexpr int kCodec = 5; // H.264
constexpr int kWidth = 176;
constexpr int kHeight = 144;
constexpr int kClipFrames = 10;

class OvraObserverTest : public ::testing::Test
{
protected:
    // Encodes the clip once for all tests. A thrown error is kept in s_clipError instead of
    // propagating.
    static void SetUpTestSuite()
    {
        // A failure here would only mark the tests skipped; SetUp turns a
        // missing clip into a failure of each test instead.
        try {
            s_clip = new ovrasim::OvraSimClip(
                ovrasim::OvraSimClipEncoder::encode(0, kCodec, kWidth, kHeight, 25, kClipFrames, kClipFrames));
        } catch (const std::exception& error) {
            s_clipError = error.what();
        }
    }

    static void TearDownTestSuite()
    {
        delete s_clip;
        s_clip = nullptr;
    }

    // Each test gets a QApp rooted in its own temporary directory, with its logs there too. Its
    // task scheduler runs on a thread started here, and a test begins only after the app reports
    // itself started.
    void SetUp() override
    {
        ASSERT_TRUE(s_clip) << "the test clip could not be encoded: " << s_clipError;
        ASSERT_TRUE(m_dir.isValid());
        m_app = std::make_unique<QApp>(m_dir.path(), QStringList{"kov", "-log_path", m_dir.filePath("logs")}, 0);
        m_app->taskSchedulerThread()->start(QThread::InheritPriority);
        ASSERT_TRUE(coretest::waitUntil([&] { return m_app->isStarted(); }, 20000));
    }

    // Stops the scheduler. m_app is declared after m_dir, so it is destroyed first and the app's
    // directory outlives it.
    void TearDown() override
    {
        if (m_app)
            m_app->stopTaskScheduler();
    }

    IfObjectManager* manager() { return m_app->objectManager(); }
    IfTaskScheduler* scheduler() { return m_app->taskScheduler(); }

    // Picture i of the clip as the server sends it, through the packet
    // parser, as the server connection hands it to the observer.
    QIfPtr<IfFrame> coded(int i)
    {
        // i wraps around the clip, so the clip can be fed more than once. The record's time is a
        // fixed base plus i, giving each picture a distinct value.
        const ovrasim::OvraSimPacket& packet = s_clip->packets[size_t(i % kClipFrames)];
        const ovrasim::OvraSimRecords::Bytes record = ovrasim::OvraSimRecords::videoFrame(
            0x01D0000000000000LL + i, 0, packet.key, kCodec, kWidth, kHeight, packet.data);
        IfFrame* out = nullptr;
        // The record is parsed as header plus payload, the payload length being the record size
        // minus the header size. A failed parse is reported as a test failure, but the possibly
        // empty frame is still returned.
        const bool parsed =
            QOvraPackets::parseVideoPacket(record.data(), record.data() + QOvraPackets::kVideoHeaderSize,
                                           int(record.size()) - QOvraPackets::kVideoHeaderSize,
                                           m_app->frameAllocator(), &out);
        QIfPtr<IfFrame> frame;
        frame.adopt(out);
        EXPECT_TRUE(parsed);
        return frame;
    }

    // An audio frame of the given sample count at a sample rate of 8000, allocated by the app's
    // frame allocator.
    QIfPtr<IfFrame> audio(int samples)
    {
        IfFrame* out = nullptr;
        EXPECT_TRUE(m_app->frameAllocator()->allocAudio(&out, samples, 8000));
        QIfPtr<IfFrame> frame;
        frame.adopt(out);
        return frame;
    }

    // Feeds the clip to stream 0 with at most two pictures undelivered, so
    // that the decoder never has cause to drop one.
    void feedClip(QVideoChannelObserver1& observer, const FrameJournal& pictures, bool force)
    {
        // Counts the pictures already delivered, so the waits also work when the journal holds
        // pictures from earlier feeds.
        const int base = pictures.countOf(IfFrameMeta::FormatYuv420);
        for (int i = 0; i < kClipFrames; ++i) {
            observer.processFrame(0, coded(i).get(), force);
            // From the third picture on, waits until all but the last two sent are delivered.
            // After picture 2 it waits for base + 1, after picture 9 for base + 8, and the final
            // wait then requires all ten.
            if (i >= 2) {
                ASSERT_TRUE(pictures.waitForCount(IfFrameMeta::FormatYuv420, base + i - 1));
            }
        }
        ASSERT_TRUE(pictures.waitForCount(IfFrameMeta::FormatYuv420, base + kClipFrames));
    }

    // Recognises a CPU-pool thread by its object name.
    static bool onCpuPool(QThread* thread) { return thread && thread->objectName() == "Thread (pooled)"; }

    static inline ovrasim::OvraSimClip* s_clip = nullptr;
    static inline std::string s_clipError;
    QTemporaryDir m_dir;
    std::unique_ptr<QApp> m_app;
};

// The simulated video channel that the video tests attach to. Other tests use names of the same
// form with another type or index.
const QString kVideo = "video.live.0.ovra.sim.0";

} // namespace

// The road of a camera picture: every coded frame reaches the stream's
// coded-data subscribers, but only while somebody watches live (or the owner
// forces it) is it decoded; decoded pictures come on a CPU-pool thread and
// become the stream's current frame.
TEST_F(OvraObserverTest, DecodesOnlyWhileTheStreamHasLiveSubscribers)
{
    const QIfPtr<IfVideoChannel> channel = queryObject<IfVideoChannel>(manager(), kVideo);
    ASSERT_TRUE(channel);
    Owner owner;
    // Serves 3 streams. 5 is the tag the owner's handlers receive, as the waits below check.
    QVideoChannelObserver1 observer(scheduler(), m_app.get(), 3, 5);
    observer.setSizeHandler(new QVideoChannelObserverHandler<Owner>(&owner, &Owner::onSize));
    observer.setActivationHandler(new QVideoChannelObserverHandler<Owner>(&owner, &Owner::onActivation));
    // Attaching makes the channel report the observer's stream count.
    ASSERT_TRUE(observer.attach(manager(), kVideo));
    EXPECT_EQ(channel->streamCount(), 3);

    IfVideoStream* stream = channel->stream(0);
    FrameJournal data(stream->codedDataNotify());
    FrameJournal pictures(stream->frameNotify(), stream);
    FrameJournal data3(channel->stream(3)->codedDataNotify());

    // Nobody watches: published and measured, not decoded.
    for (int i = 0; i < kClipFrames; ++i)
        observer.processFrame(0, coded(i).get(), false);
    // Taken without a wait, so the test relies on coded data being published within processFrame.
    EXPECT_EQ(data.countOf(kCodec), kClipFrames);
    int width = 0, height = 0, format = 0, fps = 0;
    qint64 bitrate = 0;
    // Before any decoding only the format is checked. Width and height are checked after the clip
    // has been decoded.
    stream->info(&width, &height, &format, &fps, &bitrate);
    EXPECT_EQ(format, kCodec);
    // A text behind the clip passes the decoder after everything before it.
    observer.processText(0, "after the unwatched clip");
    ASSERT_TRUE(pictures.waitForText("after the unwatched clip"));
    // Once the marker text has arrived, any picture decoded from the unwatched clip would already
    // be in the journal, so zero means none was decoded.
    EXPECT_EQ(pictures.countOf(IfFrameMeta::FormatYuv420), 0);

    // Stream 3 has no decoder: not even the coded data is published.
    observer.processFrame(3, coded(0).get(), true);
    EXPECT_EQ(data3.count(), 0);

    // A live subscriber: the owner hears of it on the observer's scheduler,
    // and the pictures are decoded.
    int viewer = 0;
    // The viewer's address is its subscription key, and the same address unsubscribes it.
    ASSERT_TRUE(stream->subscribeLive(&viewer, 320, 240));
    ASSERT_TRUE(owner.waitFor("activation", 5, 0));
    ASSERT_TRUE(owner.waitFor("size", 5, 0));
    // Every handler call so far must have run on the app's task-scheduler thread.
    for (const Owner::Call& call : owner.calls())
        EXPECT_EQ(call.thread, m_app->taskSchedulerThread()) << call.kind;
    EXPECT_TRUE(observer.streamHasAny(0));
    EXPECT_EQ(observer.streamRequestedSize(0), QSize(320, 240));

    feedClip(observer, pictures, false);
    // Each decoded picture keeps the clip's 176x144, since 320x240 asks for more. Each came on a
    // CPU-pool thread and was the stream's current frame when announced.
    for (const FrameJournal::Entry& e : pictures.entries()) {
        if (e.format != IfFrameMeta::FormatYuv420)
            continue;
        EXPECT_EQ(e.width, kWidth);
        EXPECT_EQ(e.height, kHeight);
        EXPECT_TRUE(onCpuPool(e.thread));
        EXPECT_NE(e.thread, m_app->taskSchedulerThread());
        EXPECT_TRUE(e.current);
    }
    stream->info(&width, &height, &format, &fps, &bitrate);
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);
    // Ten unwatched plus ten watched pictures: every coded frame is published, decoded or not.
    EXPECT_EQ(data.countOf(kCodec), 2 * kClipFrames);

    // The viewer leaves: decoding stops again.
    ASSERT_TRUE(stream->unsubscribeLive(&viewer));
    // Leaving brings a second activation call and a second size call, and the requested size falls
    // back to 0x0.
    ASSERT_TRUE(coretest::waitUntil([&] { return owner.count("activation") == 2 && owner.count("size") == 2; }, 20000));
    EXPECT_EQ(observer.streamRequestedSize(0), QSize(0, 0));
    // From here the decoded count must not grow, which the marker text below proves once it has
    // passed.
    const int decoded = pictures.countOf(IfFrameMeta::FormatYuv420);
    for (int i = 0; i < kClipFrames; ++i)
        observer.processFrame(0, coded(i).get(), false);
    observer.processText(0, "after the viewer left");
    ASSERT_TRUE(pictures.waitForText("after the viewer left"));
    EXPECT_EQ(pictures.countOf(IfFrameMeta::FormatYuv420), decoded);
    // Thirty coded frames in all, so the third feed was published as well.
    EXPECT_EQ(data.countOf(kCodec), 3 * kClipFrames);

    // Forced, the owner has it decoded without a viewer.
    feedClip(observer, pictures, true);

    // Detach succeeds for an attached observer.
    EXPECT_TRUE(observer.detach());
}

// Each stream's pictures come scaled down to the size its subscribers ask
// for: a subscription made before the observer attaches counts from the
// first picture, and a change counts once the observer has heard of it.
TEST_F(OvraObserverTest, PicturesComeAtTheSizeTheSubscribersAskFor)
{
    const QIfPtr<IfVideoChannel> channel = queryObject<IfVideoChannel>(manager(), kVideo);
    ASSERT_TRUE(channel);
    IfVideoStream* stream = channel->stream(0);
    int viewer = 0;
    // Subscribed before the observer exists, so the first step depends on the observer reading
    // existing subscriptions when it attaches.
    ASSERT_TRUE(stream->subscribeLive(&viewer, 88, 72));
    FrameJournal pictures(stream->frameNotify(), stream);

    Owner owner;
    QVideoChannelObserver1 observer(scheduler(), m_app.get(), 3, 5);
    observer.setSizeHandler(new QVideoChannelObserverHandler<Owner>(&owner, &Owner::onSize));
    ASSERT_TRUE(observer.attach(manager(), kVideo));

    // Each dimension is capped at the clip's own. 1000x1000 gives 176x144, and 100x1000 gives
    // 100x144. 0x0, no wish at all, gives the full 176x144.
    const struct
    {
        QSize requested;
        QSize expected;
    } steps[] = {
        {QSize(88, 72), QSize(88, 72)},
        {QSize(1000, 1000), QSize(kWidth, kHeight)},
        {QSize(100, 1000), QSize(100, kHeight)},
        {QSize(0, 0), QSize(kWidth, kHeight)},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        // From the second step on, the test changes the subscription and waits for one more size
        // call, so the observer knows of the change before the next feed.
        if (i > 0) {
            const int sizes = owner.count("size");
            ASSERT_TRUE(stream->changeSubscription(&viewer, steps[i].requested.width(), steps[i].requested.height()));
            ASSERT_TRUE(coretest::waitUntil([&] { return owner.count("size") > sizes; }, 20000));
        }
        // Only entries added by this step's feed are checked.
        const size_t before = pictures.entries().size();
        feedClip(observer, pictures, false);
        const std::vector<FrameJournal::Entry> entries = pictures.entries();
        for (size_t e = before; e < entries.size(); ++e) {
            if (entries[e].format == IfFrameMeta::FormatYuv420)
                EXPECT_EQ(steps[i].expected, QSize(entries[e].width, entries[e].height)) << e;
        }
    }
    EXPECT_TRUE(stream->unsubscribeLive(&viewer));
    EXPECT_TRUE(observer.detach());
}

TEST_F(OvraObserverTest, VideoObserverRelaysToItsChannelWhileAttached)
{
    const QIfPtr<IfVideoChannel> channel = queryObject<IfVideoChannel>(manager(), kVideo);
    ASSERT_TRUE(channel);
    // Three streams, tag 0, and no handlers: this test reads only what reaches the channel.
    QVideoChannelObserver1 observer(scheduler(), m_app.get(), 3, 0);

    // Detached: neutral answers, nothing reaches the channel.
    EXPECT_FALSE(observer.streamHasAny(0));
    // Detached, the requested size is -1x-1, unlike the 0x0 an attached observer reports without
    // subscribers.
    EXPECT_EQ(observer.streamRequestedSize(0), QSize(-1, -1));
    observer.setName("nobody's");
    observer.processTextAll("nobody's");
    // C1 is the channel's own name, untouched by the detached setName.
    EXPECT_EQ(channel->name(), "C1");
    EXPECT_FALSE(observer.detach());

    // Only a video channel is served.
    EXPECT_FALSE(observer.attach(manager(), "audio.live.0.ovra.sim.0"));
    ASSERT_TRUE(observer.attach(manager(), kVideo));
    EXPECT_FALSE(observer.attach(manager(), kVideo));
    EXPECT_FALSE(observer.attach(manager(), "video.live.0.ovra.sim.1"));
    QVideoChannelObserver1 second(scheduler(), m_app.get(), 1, 1);
    EXPECT_FALSE(second.attach(manager(), kVideo));
    EXPECT_EQ(channel->streamCount(), 3); // the refused observer's count did not count

    observer.setName("Einfahrt");
    observer.setPtzType(2);
    observer.setMotion(1);
    observer.setStatusKnown(1);
    observer.setSignal(true);
    observer.setPresetName(3, "Tor");
    observer.setPresetName(4, "Hof");
    // Of presets 3 and 4 only 3 remains, hence the single preset checked below.
    observer.removePreset(4);
    observer.setStreamStopped(1, true);
    EXPECT_EQ(channel->name(), "Einfahrt");
    EXPECT_EQ(channel->ptzType(), 2);
    EXPECT_EQ(channel->motion(), 1);
    EXPECT_EQ(channel->statusKnown(), 1);
    EXPECT_TRUE(channel->signal());
    EXPECT_EQ(channel->presetName(3), "Tor");
    EXPECT_EQ(channel->presets().size(), 1);
    EXPECT_TRUE(channel->stream(1)->isStopped());

    // A status text reaches every served stream, watched or not.
    FrameJournal stream2(channel->stream(2)->frameNotify());
    FrameJournal stream3(channel->stream(3)->frameNotify());
    observer.processTextAll("Cursor not set");
    ASSERT_TRUE(stream2.waitForText("Cursor not set"));
    // Texts for stream 3, beyond the three served, and for stream 7 are dropped. The marker on
    // stream 2 is sent after them.
    observer.processText(3, "not served");
    observer.processText(7, "no such stream");
    observer.processText(2, "marker");
    ASSERT_TRUE(stream2.waitForText("marker"));
    EXPECT_EQ(stream3.count(), 0);

    // Detaching clears motion, status and signal, and leaves a disconnection text as stream 0's
    // last frame. A second detach fails.
    ASSERT_TRUE(observer.detach());
    EXPECT_EQ(channel->motion(), 0);
    EXPECT_EQ(channel->statusKnown(), 0);
    EXPECT_FALSE(channel->signal());
    EXPECT_FALSE(observer.detach());
    IfFrame* last = nullptr;
    ASSERT_TRUE(channel->stream(0)->lastFrame(&last));
    EXPECT_EQ(textOf(last), "Device disconnected");
    last->decRef();

    // Attached again, with fresh decoders.
    ASSERT_TRUE(second.attach(manager(), kVideo));
    // The stream count is now the second observer's.
    EXPECT_EQ(channel->streamCount(), 1);
    FrameJournal stream0(channel->stream(0)->frameNotify());
    second.processTextAll("again");
    ASSERT_TRUE(stream0.waitForText("again"));
}

TEST_F(OvraObserverTest, AudioObserverDecodesOnlyForLiveListeners)
{
    const QString name = "audio.live.0.ovra.sim.2";
    const QIfPtr<IfAudioChannel> channel = queryObject<IfAudioChannel>(manager(), name);
    ASSERT_TRUE(channel);
    Owner owner;
    // Tag 2 is what the owner's onAudio receives.
    QAudioChannelObserver observer(scheduler(), m_app.get(), 2);
    observer.setHandler(new QAudioChannelObserverHandler<Owner>(&owner, &Owner::onAudio));

    observer.processFrame(audio(10).get(), true); // detached: nothing
    EXPECT_FALSE(observer.hasSubscribers());
    // A video channel name is refused, and the audio channel is accepted only once.
    EXPECT_FALSE(observer.attach(manager(), kVideo));
    ASSERT_TRUE(observer.attach(manager(), name));
    EXPECT_FALSE(observer.attach(manager(), name));
    observer.setName("Mikrofon");
    EXPECT_EQ(channel->name(), "Mikrofon");

    FrameJournal data(channel->codedDataNotify());
    FrameJournal decoded(channel->frameNotify());
    observer.processFrame(audio(16).get(), false); // nobody listens
    // The unheard frame is published as coded data but not decoded.
    EXPECT_EQ(data.count(), 1);

    ASSERT_TRUE(channel->subscribeLive());
    // Subscribing live triggers the handler with tag 2, and the call runs on the task-scheduler
    // thread.
    ASSERT_TRUE(owner.waitFor("audio", 2, -1));
    EXPECT_EQ(owner.calls().front().thread, m_app->taskSchedulerThread());
    EXPECT_TRUE(observer.hasSubscribers());
    observer.processFrame(audio(32).get(), false);
    ASSERT_TRUE(decoded.waitForCount(IfFrameMeta::FormatAudio, 1));
    // The decoder keeps order: the unheard frame would have come first.
    EXPECT_EQ(decoded.entries().front().samples, 32);
    // Decoded audio also arrives on a CPU-pool thread.
    EXPECT_TRUE(onCpuPool(decoded.entries().front().thread));
    EXPECT_EQ(data.count(), 2);

    EXPECT_FALSE(channel->unsubscribeLive());
    ASSERT_TRUE(observer.detach());
    EXPECT_FALSE(observer.detach());
    // After detaching, even a forced frame is not published, so the coded count stays 2.
    observer.processFrame(audio(8).get(), true);
    EXPECT_EQ(data.count(), 2);
}

TEST_F(OvraObserverTest, InputAndOutputObserversPassNamesAndStates)
{
    const QIfPtr<IfInput> input = queryObject<IfInput>(manager(), "input.live.0.ovra.sim.3");
    const QIfPtr<IfOutput> output = queryObject<IfOutput>(manager(), "output.live.0.ovra.sim.1");
    ASSERT_TRUE(input && output);

    // Tag 3. The setName before attaching reaches no input.
    QInputServiceObserver inputObserver(scheduler(), 3);
    inputObserver.setName("detached"); // nothing to pass it to
    ASSERT_TRUE(inputObserver.attach(manager(), "input.live.0.ovra.sim.3"));
    inputObserver.setName("Tür");
    inputObserver.setActive(true);
    EXPECT_EQ(input->name(), "Tür");
    EXPECT_TRUE(input->isActive());
    // Setting the input active does not acknowledge it.
    EXPECT_FALSE(input->acknowledged());

    // An input observer on an output's proxy finds no input to talk to.
    QInputServiceObserver misplaced(scheduler(), 4);
    ASSERT_TRUE(misplaced.attach(manager(), "output.live.0.ovra.sim.1"));
    misplaced.setName("not an input");
    misplaced.setActive(true);
    // The output keeps its own name and stays inactive.
    EXPECT_EQ(output->name(), "output.live.0.ovra.sim.1");
    EXPECT_FALSE(output->isActive());
    ASSERT_TRUE(misplaced.detach());

    // The output observer: the owner serves "SetOutput" on its scheduler
    // and reports the new state through the observer.
    Owner owner;
    QOutputServiceObserver outputObserver(scheduler(), 1);
    // Registered before attaching. The handler is called with tag 1 on the scheduler thread when a
    // SetOutput command arrives.
    ASSERT_TRUE(outputObserver.addHandler(&owner, &Owner::onSetOutput));
    ASSERT_TRUE(outputObserver.attach(manager(), "output.live.0.ovra.sim.1"));
    outputObserver.setName("Sirene");
    EXPECT_EQ(output->name(), "Sirene");

    // The command is created through an allocator, adopted, given the requested state on, then
    // sent through the output. The test waits until it is done.
    QIoAllocator<QSetOutput> allocator;
    void* out = nullptr;
    ASSERT_TRUE(allocator.create(&out));
    QIfPtr<IfSetOutput> command;
    command.adopt(static_cast<IfSetOutput*>(out));
    cmdRequest(command.get())->on = true;
    output->send(command.get());
    ASSERT_TRUE(coretest::waitUntil([&] { return command->isDone(); }, 20000));
    EXPECT_TRUE(command->isSucceeded());
    ASSERT_TRUE(owner.waitFor("SetOutput", 1, 1));
    EXPECT_EQ(owner.calls().back().thread, m_app->taskSchedulerThread());
    // The owner's stored state is reported back, which makes the output active.
    outputObserver.setActive(owner.switched);
    EXPECT_TRUE(output->isActive());

    ASSERT_TRUE(outputObserver.detach());
    outputObserver.setActive(false); // detached: nothing
    // The output keeps the state it had when the observer detached.
    EXPECT_TRUE(output->isActive());
}
