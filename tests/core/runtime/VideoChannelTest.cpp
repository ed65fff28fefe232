#include "FrameTestApp.h"
#include "IfAudioChannel.h"
#include "IfFrameMeta.h"
#include "IfObjectProxyObserver.h"
#include "IfVideoStream.h"
#include "NotifyJournal.h"
#include "QIfPtr.h"
#include "QVideoChannel.h"
#include "NullProxyObserver.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// lastFrame puts a referenced frame in out on success; adopting it lets frame release that
// reference when it leaves scope.
QString streamText(IfVideoChannel* channel, int index)
{
    IfFrame* out = nullptr;
    if (!channel->stream(index)->lastFrame(&out))
        return QStringLiteral("<none>");
    QIfPtr<IfFrame> frame;
    frame.adopt(out);
    if (frame->meta()->format() != IfFrameMeta::FormatText)
        return QStringLiteral("<picture>");
    return FrameTestApp::textOf(frame.get());
}

std::vector<QString> allTexts(IfVideoChannel* channel)
{
    std::vector<QString> texts;
    for (int i = 0; i < QVideoChannel::StreamSlots; ++i)
        texts.push_back(streamText(channel, i));
    return texts;
}

std::vector<QString> four(const char* text)
{
    return std::vector<QString>(QVideoChannel::StreamSlots, QString::fromLatin1(text));
}

class VideoChannelTest : public ::testing::Test
{
protected:
    // The new channel goes straight into a QIfPtr, so the test never releases it by hand.
    QIfPtr<QVideoChannel> make(const QString& name) { return QIfPtr<QVideoChannel>(new QVideoChannel(&m_app, name)); }

    FrameTestApp m_app;
    coretest::NullProxyObserver m_provider;
};

TEST_F(VideoChannelTest, NamedAfterItsChannelIndex)
{
    struct Case
    {
        const char* objectName;
        const char* name;
    };
    // The display name is "C" plus one more than the last part of a six-part name: ".2" gives C3
    // and ".15" gives C16, while a non-numeric last part, the five-part "video.live.0.ovra.2" and
    // a bare "video" all give C1.
    const Case cases[] = {
        {"video.live.0.ovra.001.2", "C3"},
        {"video.arch.1.ovra.001.0", "C1"},
        {"video.live.0.ovra.001.15", "C16"},
        {"video.live.0.ovra.001.abc", "C1"},
        {"video.live.0.ovra.2", "C1"},
        {"video", "C1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(make(c.objectName)->name(), QString::fromLatin1(c.name)) << c.objectName;
}

TEST_F(VideoChannelTest, NewChannelShowsDeviceNotConnected)
{
    const QIfPtr<QVideoChannel> channel = make("video.live.0.ovra.001.2");
    // A new channel starts with three streams, every state zero and no presets.
    EXPECT_EQ(channel->streamCount(), 3);
    EXPECT_EQ(channel->ptzType(), 0);
    EXPECT_EQ(channel->motion(), 0);
    EXPECT_EQ(channel->statusKnown(), 0);
    EXPECT_FALSE(channel->signal());
    EXPECT_EQ(channel->motionWindowCount(), 0);
    EXPECT_FALSE(channel->isAttached());
    EXPECT_TRUE(channel->presets().isEmpty());
    EXPECT_EQ(allTexts(channel.get()), four("Device not connected"));

    // One frame serves all four streams.
    IfFrame* first = nullptr;
    IfFrame* last = nullptr;
    // Both calls hand back the same frame, each with its own reference, so both are released after
    // the comparison.
    ASSERT_TRUE(channel->stream(0)->lastFrame(&first));
    ASSERT_TRUE(channel->stream(3)->lastFrame(&last));
    EXPECT_EQ(first, last);
    first->decRef();
    last->decRef();
}

TEST_F(VideoChannelTest, AttachAndDetachShowTheirStatusTexts)
{
    const QIfPtr<QVideoChannel> channel = make("video.live.0.ovra.001.0");
    IfVideoChannelService* service = channel.get();
    // One journal per stream; attach must send exactly one frame notification to each.
    std::vector<std::unique_ptr<NotifyJournal>> frames;
    for (int i = 0; i < QVideoChannel::StreamSlots; ++i)
        frames.push_back(std::make_unique<NotifyJournal>(channel->stream(i)->frameNotify()));
    NotifyJournal state(channel->stateNotify());
    NotifyJournal motion(channel->motionNotify());
    NotifyJournal signal(channel->signalNotify());

    ASSERT_TRUE(service->attach(&m_provider));
    EXPECT_TRUE(channel->isAttached());
    EXPECT_EQ(state.count(), 1);
    EXPECT_EQ(allTexts(channel.get()), four("Device connected"));
    for (const auto& journal : frames)
        EXPECT_EQ(journal->count(), 1);
    coretest::NullProxyObserver second;
    // A second provider is refused while one is attached, and the texts stay as they are.
    EXPECT_FALSE(service->attach(&second));
    EXPECT_EQ(allTexts(channel.get()), four("Device connected"));

    // The provider reports, then goes.
    EXPECT_FALSE(service->setStreamCount(1));
    service->setName("Gate");
    service->setPtzType(2);
    service->setPresetName(1, "Door");
    service->setMotion(5);
    service->setSignal(true);
    service->setStatusKnown(1);
    service->setMotionWindowCount(1);
    service->setStreamStopped(1, true);
    // The address of subscriber is the key; its live subscription at 320x240 must outlive the
    // detach.
    int subscriber = 0;
    ASSERT_TRUE(channel->stream(1)->subscribeLive(&subscriber, 320, 240));
    // Cleared so that the counts read after detach are the single reset notification that detach
    // sends for motion and for signal.
    motion.clear();
    signal.clear();

    ASSERT_TRUE(service->detach());
    EXPECT_FALSE(channel->isAttached());
    EXPECT_EQ(state.count(), 2);
    EXPECT_EQ(channel->motion(), 0);
    EXPECT_FALSE(channel->signal());
    EXPECT_EQ(channel->statusKnown(), 0);
    EXPECT_EQ(motion.count(), 1);
    EXPECT_EQ(signal.count(), 1);
    // The name set by the provider becomes empty, not C1 again.
    EXPECT_EQ(channel->name(), "");
    EXPECT_EQ(allTexts(channel.get()), four("Device disconnected"));
    // The stopped flag set on stream 1 is cleared on every stream by detach.
    for (int i = 0; i < QVideoChannel::StreamSlots; ++i)
        EXPECT_FALSE(channel->stream(i)->isStopped()) << i;
    // What describes the camera stays, and so do the subscribers.
    EXPECT_EQ(channel->streamCount(), 3);
    EXPECT_EQ(channel->ptzType(), 2);
    EXPECT_EQ(channel->presetName(1), "Door");
    EXPECT_EQ(channel->motionWindowCount(), 1);
    EXPECT_TRUE(service->streamHasLive(1));
    EXPECT_EQ(service->streamRequestedSize(1), QSize(320, 240));

    // A second detach does nothing at all.
    for (const auto& journal : frames)
        journal->clear();
    // Without a provider, detach returns false and sends no state or frame notification.
    EXPECT_FALSE(service->detach());
    EXPECT_EQ(state.count(), 2);
    for (const auto& journal : frames)
        EXPECT_EQ(journal->count(), 0);
    // Succeeds because the subscription taken while attached is still there.
    EXPECT_TRUE(channel->stream(1)->unsubscribeLive(&subscriber));
}

TEST_F(VideoChannelTest, StreamCountIsClampedAndFixedWhileAttached)
{
    const QIfPtr<QVideoChannel> channel = make("video.live.0.ovra.001.0");
    IfVideoChannelService* service = channel.get();
    // Pairs of requested and expected count: below 1 becomes 1 and above 3 becomes 3, so 7 gives 3
    // and -5 gives 1, and each call still returns true while no provider is attached.
    const int cases[][2] = {{0, 1}, {7, 3}, {2, 2}, {-5, 1}, {3, 3}};
    for (const auto& c : cases) {
        EXPECT_TRUE(service->setStreamCount(c[0]));
        EXPECT_EQ(channel->streamCount(), c[1]) << c[0];
    }
    ASSERT_TRUE(service->attach(&m_provider));
    EXPECT_FALSE(service->setStreamCount(1));
    EXPECT_EQ(channel->streamCount(), 3);
    ASSERT_TRUE(service->detach());
    // Once detached, the count can be set again.
    EXPECT_TRUE(service->setStreamCount(1));
}

TEST_F(VideoChannelTest, StatesNotifyOnChangeAndPresetsAreKept)
{
    const QIfPtr<QVideoChannel> channel = make("video.live.0.ovra.001.0");
    IfVideoChannelService* service = channel.get();
    NotifyJournal motion(channel->motionNotify());
    NotifyJournal signal(channel->signalNotify());
    // Starting from 0, the values 3,3,0,0 notify on 0 to 3 and on 3 to 0 only, two in all; for
    // signal, starting false, false,true,true notifies once.
    for (int value : {3, 3, 0, 0})
        service->setMotion(value);
    for (bool value : {false, true, true})
        service->setSignal(value);
    EXPECT_EQ(motion.count(), 2);
    EXPECT_EQ(signal.count(), 1);
    // Motion notifications carry no object pointer.
    EXPECT_EQ(motion.entries()[0].object, nullptr);

    // Setting an existing number replaces its name, removing an absent number such as 9 does
    // nothing, and a missing number reads as an empty name.
    service->setPresetName(2, "Two");
    service->setPresetName(1, "One");
    service->setPresetName(2, "Second");
    service->removePreset(1);
    service->removePreset(9);
    EXPECT_EQ(channel->presets(), (QMap<int, QString>{{2, "Second"}}));
    EXPECT_EQ(channel->presetName(1), "");
}

TEST_F(VideoChannelTest, StreamIndexesBeyondThreeAreIgnored)
{
    const QIfPtr<QVideoChannel> channel = make("video.live.0.ovra.001.0");
    IfVideoChannelService* service = channel.get();
    // stream() is null outside 0 to 3; service calls with index 4 return the defaults shown and
    // the setters change nothing, while index 2 still takes the frame.
    EXPECT_EQ(channel->stream(4), nullptr);
    EXPECT_EQ(channel->stream(-1), nullptr);
    EXPECT_NE(channel->stream(3), nullptr);
    EXPECT_EQ(service->streamRequestedSize(4), QSize(-1, -1));
    EXPECT_FALSE(service->streamHasLive(4));
    EXPECT_FALSE(service->streamHasOther(4));
    EXPECT_FALSE(service->streamHasAny(4));
    IfFrame* out = nullptr;
    ASSERT_TRUE(m_app.frameAllocator()->allocText(&out, "x"));
    QIfPtr<IfFrame> frame;
    frame.adopt(out);
    service->setStreamFrame(4, frame.get());
    service->publishStreamData(4, frame.get());
    service->setStreamStopped(4, true);
    service->setStreamFrame(2, frame.get());
    EXPECT_EQ(streamText(channel.get(), 2), "x");
}

TEST_F(VideoChannelTest, WithoutATextFrameTheStreamsAreCleared)
{
    // With this app the channel gets no text frame, so the streams start empty and attach notifies
    // stream 0 with a null frame.
    FrameTestApp noAllocator(false);
    const QIfPtr<QVideoChannel> channel(new QVideoChannel(&noAllocator, "video.live.0.ovra.001.0"));
    EXPECT_EQ(allTexts(channel.get()), four("<none>"));
    NotifyJournal frames(channel->stream(0)->frameNotify());
    ASSERT_TRUE(static_cast<IfVideoChannelService*>(channel.get())->attach(&m_provider));
    ASSERT_EQ(frames.count(), 1);
    EXPECT_EQ(frames.entries()[0].object, nullptr);
}

TEST_F(VideoChannelTest, OneCountServesBothSides)
{
    QIfPtr<QVideoChannel> channel = make("video.live.0.ovra.001.0");
    // Client identifiers give the client side, provider identifiers the
    // provider side.
    struct Case
    {
        const Uuid& id;
        void* expected;
    };
    // Both pointers belong to one channel; query results are compared against them to tell which
    // side was returned.
    void* client = static_cast<IfVideoChannel*>(channel.get());
    void* provider = static_cast<IfVideoChannelService*>(channel.get());
    const Case cases[] = {
        {IfUnknownObject::IID, client},          {IfVideoChannel::IID, client},
        {IfObjectProxy::IID, client},            {IfVideoChannelService::IID, provider},
        {IfObjectProxyService::IID, provider},   {IfAudioChannel::IID, nullptr},
        {IfVideoStream::IID, nullptr},
    };
    for (const Case& c : cases) {
        void* out = nullptr;
        // query returns true and fills out only for interfaces the channel implements; for the
        // rest out stays null.
        EXPECT_EQ(channel->query(c.id, &out), c.expected != nullptr) << c.id.toString().toStdString();
        EXPECT_EQ(out, c.expected);
        // Each successful query adds a reference beside the one held by channel, so releasing it
        // returns 1 whichever side it came through.
        if (out == client) {
            EXPECT_EQ(static_cast<IfVideoChannel*>(out)->decRef(), 1);
        } else if (out == provider) {
            EXPECT_EQ(static_cast<IfVideoChannelService*>(out)->decRef(), 1);
        }
    }
    void* service = nullptr;
    // A reference taken through the service side keeps the object alive after channel drops its
    // own, so this last decRef returns 0.
    ASSERT_TRUE(channel->query(IfVideoChannelService::IID, &service));
    channel.reset();
    EXPECT_EQ(static_cast<IfVideoChannelService*>(service)->decRef(), 0);
}

} // namespace
