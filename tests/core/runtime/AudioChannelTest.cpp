/*
 * Tests of QAudioChannel through two sides: its service interface, as a provider sees it, and its
 * channel interface, as subscribers see it. The fixture allocates audio frames with
 * QMediaFrameAllocator. NotifyJournal records what a notifier sends, so a test can count
 * notifications and check which object each one carries. The tests cover live and other
 * subscription counts, attaching and detaching a provider, publishing coded data and decoded
 * frames, and the format pair read while two threads publish.
 */
#include "IfFrame.h"
#include "IfFrameMeta.h"
#include "IfObjectProxyObserver.h"
#include "NotifyJournal.h"
#include "QAudioChannel.h"
#include "QIfPtr.h"
#include "QMediaFrameAllocator.h"
#include "NullProxyObserver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

class AudioChannelTest : public ::testing::Test
{
protected:
    IfAudioChannelService* service() { return m_channel.get(); }

    QIfPtr<IfFrame> audio(int sampleCount, int sampleRate)
    {
        IfFrame* out = nullptr;
        // EXPECT is used because gtest's ASSERT cannot be used in a function that returns a value;
        // a failed allocation leaves the frame null.
        EXPECT_TRUE(m_allocator.allocAudio(&out, sampleCount, sampleRate));
        QIfPtr<IfFrame> frame;
        frame.adopt(out);
        return frame;
    }

    QMediaFrameAllocator m_allocator;
    QIfPtr<QAudioChannel> m_channel{new QAudioChannel(nullptr, "audio.live.0.ovra.001.1")};
};

TEST_F(AudioChannelTest, FirstAndLastSubscriptionOfAKindNotifyTheProvider)
{
    NotifyJournal subscriptions(service()->subscriptionNotify());
    enum Op { SubLive, SubOther, UnLive, UnOther };
    struct Step
    {
        Op op;
        bool result;
        bool notified;
        bool hasLive;
        bool hasOther;
    };
    // Each row gives the call, its return value, whether the subscription notifier fired, and the
    // two has-subscribers flags afterwards. The provider is notified only when a kind goes from no
    // subscribers to one or from one to none, and an unsubscribe returns false when it removes the
    // last subscriber of its kind.
    const Step steps[] = {
        {SubLive, true, true, true, false},
        {SubLive, true, false, true, false},
        // A first other subscription counts on its own.
        {SubOther, true, true, true, true},
        {UnLive, true, false, true, true},
        {UnLive, false, true, false, true},
        {UnOther, false, true, false, false},
    };
    int number = 0;
    for (const Step& step : steps) {
        // SCOPED_TRACE tags failure messages with the row number, counting from 1.
        SCOPED_TRACE(++number);
        subscriptions.clear();
        bool result = false;
        switch (step.op) {
        case SubLive: result = m_channel->subscribeLive(); break;
        case SubOther: result = m_channel->subscribeOther(); break;
        case UnLive: result = m_channel->unsubscribeLive(); break;
        case UnOther: result = m_channel->unsubscribeOther(); break;
        }
        EXPECT_EQ(result, step.result);
        ASSERT_EQ(subscriptions.count(), step.notified ? 1 : 0);
        if (step.notified) {
            // The notification carries the channel itself as its object.
            EXPECT_EQ(subscriptions.entries()[0].object, static_cast<IfAudioChannel*>(m_channel.get()));
        }
        EXPECT_EQ(service()->hasLiveSubscribers(), step.hasLive);
        EXPECT_EQ(service()->hasOtherSubscribers(), step.hasOther);
        EXPECT_EQ(service()->hasSubscribers(), step.hasLive || step.hasOther);
    }
}

TEST_F(AudioChannelTest, CountsAndNameFollowTheProvider)
{
    EXPECT_EQ(m_channel->name(), "audio.live.0.ovra.001.1");
    coretest::NullProxyObserver provider;
    NotifyJournal state(m_channel->stateNotify());
    ASSERT_TRUE(service()->attach(&provider));
    service()->setName("Lobby microphone");
    m_channel->subscribeLive();
    ASSERT_TRUE(service()->detach());
    EXPECT_EQ(state.count(), 2);
    // Nothing is reset when the provider goes.
    EXPECT_EQ(m_channel->name(), "Lobby microphone");
    EXPECT_TRUE(service()->hasLiveSubscribers());
    // A live subscription made before the detach survives a new attach, and removing it, as the
    // last live subscriber, returns false.
    ASSERT_TRUE(service()->attach(&provider));
    EXPECT_TRUE(service()->hasLiveSubscribers());
    EXPECT_FALSE(m_channel->unsubscribeLive());
}

TEST_F(AudioChannelTest, PublishedFramesReachTheirNotifierAndSetTheFormat)
{
    NotifyJournal coded(m_channel->codedDataNotify());
    NotifyJournal decoded(m_channel->frameNotify());
    int rate = -1, count = -1;
    m_channel->format(&rate, &count);
    EXPECT_EQ(rate, 0);
    EXPECT_EQ(count, 0);

    // A coded packet of 160 samples at 8000 Hz and a decoded frame of 1024 samples at 44100 Hz.
    const QIfPtr<IfFrame> packet = audio(160, 8000);
    const QIfPtr<IfFrame> samples = audio(1024, 44100);
    service()->publishData(packet.get());
    // Publishing coded data already sets the format from that frame.
    m_channel->format(&rate, &count);
    EXPECT_EQ(rate, 8000);
    EXPECT_EQ(count, 160);
    service()->publishFrame(samples.get());
    // Null frames neither notify nor change the format, as the counts and values below show.
    service()->publishFrame(nullptr);
    service()->publishData(nullptr);
    // Either output pointer may be null; the other is still filled.
    m_channel->format(&rate, nullptr);
    m_channel->format(nullptr, &count);
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(count, 1024);
    ASSERT_EQ(coded.count(), 1);
    ASSERT_EQ(decoded.count(), 1);
    EXPECT_EQ(coded.entries()[0].object, packet.get());
    EXPECT_EQ(decoded.entries()[0].object, samples.get());
}

// Two decoders publish at once while a player reads the format: the pair
// it reads always belongs to one frame.
TEST_F(AudioChannelTest, FormatNeverMixesTwoFrames)
{
    const QIfPtr<IfFrame> narrow = audio(160, 8000);
    const QIfPtr<IfFrame> wide = audio(1024, 48000);
    std::atomic<bool> done{false};
    std::atomic<int> mixed{0};
    std::thread reader([&] {
        while (!done.load()) {
            int rate = 0, count = 0;
            m_channel->format(&rate, &count);
            // A read counts as whole if it is the starting zeros or exactly one frame's pair;
            // anything else counts as mixed.
            const bool fromOne = (rate == 0 && count == 0) || (rate == 8000 && count == 160)
                || (rate == 48000 && count == 1024);
            if (!fromOne)
                ++mixed;
        }
    });
    std::vector<std::thread> publishers;
    for (IfFrame* frame : {narrow.get(), wide.get()}) {
        publishers.emplace_back([&, frame] {
            // Many publishes from each thread raise the chance that a read falls between the two
            // values of one write.
            for (int i = 0; i < 100000; ++i)
                service()->publishFrame(frame);
        });
    }
    for (std::thread& publisher : publishers)
        publisher.join();
    done = true;
    reader.join();
    EXPECT_EQ(mixed.load(), 0);
}

} // namespace
