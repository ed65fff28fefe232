// The audio player: the current audio channel's sound from the simulated
// recording server written to the output, the output device choice, and a
// machine without a sound device.
#include "IfApp.h"
#include "IfAudioChannel.h"
#include "IfConnectionManager.h"
#include "IfObjectManager.h"
#include "LayoutFixture.h"
#include "LocalSettingsInterface.h"
#include "OvraSimAudio.h"
#include "OvraSimServer.h"
#include "QAudioOutputSink.h"
#include "QAudioPlayer.h"
#include "QCoreCallback.h"
#include "QCurrentItem.h"
#include "QIfPtr.h"
#include "QKovTaskScheduler.h"
#include "TestCoreApp.h"
#include "TestSimCore.h"

#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QTest>

#include <atomic>
#include <cstring>

namespace {

// Records every output it is asked for and every byte written to it.
class RecordingSink : public QAudioOutputSink
{
public:
    // Each open request is recorded with its device name, sample rate and buffer size, and then
    // succeeds or fails as opens_ok says; counting the entries shows when the player recreates its
    // output.
    bool open(const QAudioDeviceInfo& device, const QAudioFormat& format, int bufferBytes) override
    {
        opens.append({device.deviceName(), format.sampleRate(), bufferBytes});
        open_ = opens_ok;
        return open_;
    }
    void close() override { open_ = false; }
    qint64 write(const char* data, qint64 size) override
    {
        // A write to a closed output fails the test without stopping it, and the bytes are still
        // kept, so a player that writes after a failed open is caught.
        if (!open_)
            ADD_FAILURE() << "written to an output that is not open";
        bytes.append(data, int(size));
        return size;
    }
    // isStopped and error both follow the last open's result, so a failed open reads as a stopped
    // output with OpenError.
    bool isStopped() const override { return !open_; }
    QAudio::Error error() const override { return open_ ? QAudio::NoError : QAudio::OpenError; }

    struct Open
    {
        QString device;
        int rate;
        int buffer;
    };
    QList<Open> opens;
    QByteArray bytes;
    // Set to false before the player is built to make every open fail.
    bool opens_ok = true;

private:
    bool open_ = false;
};

// Counts the channel's frame notifications; the count is atomic so the wait loops can read it
// while hits are added.
struct FrameCounter
{
    std::atomic<int> count{0};
    void hit() { ++count; }
};

class AudioPlayer : public LayoutFixture
{
};

} // namespace

TEST_F(AudioPlayer, TheCurrentAudioChannelsSamplesAreWrittenAtTheServersRate)
{
    TestSimCore site(ovrasim::OvraSimConfig::standard(1), path());
    TestCoreApp& core = site.core();
    ASSERT_NE(nullptr, core.app()) << qPrintable(core.error());
    ASSERT_TRUE(site.connect());
    const QString name = QStringLiteral("audio.live.0.ovra.001.0");
    // Waits up to 20 s for the channel to appear in the object manager before the player is
    // pointed at it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return core.app()->objectManager()->contains(name); }, 20000));
    // The player reaches the app, the GUI scheduler and the current item through m_kov, so these
    // are filled in before it is built.
    m_kov.parts.app = core.app();
    QKovTaskScheduler gui;
    m_kov.parts.guiThread = &gui;
    QCurrentItem current(&m_kov);
    m_kov.parts.currentItem = &current;
    m_kov.parts.current = &current;

    auto* sink = new RecordingSink;
    QAudioPlayer player(&m_kov, nullptr, sink);
    // Building the player opens the output once, at 44100 Hz with a 0x8000-byte buffer, before any
    // channel is attached.
    ASSERT_EQ(1, sink->opens.size());
    EXPECT_EQ(44100, sink->opens[0].rate);
    EXPECT_EQ(0x8000, sink->opens[0].buffer);
    EXPECT_FALSE(player.isAttached());

    current.setAudioChannel(name);
    EXPECT_TRUE(player.isAttached());
    // The server's 8000 Hz blocks recreate the output at that rate.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sink->bytes.size() >= 3 * 1600; }, 10000));
    EXPECT_EQ(8000, sink->opens.last().rate);
    EXPECT_EQ(8000, player.sampleRate());
    // The samples are the ramp of channel 0, in order.
    QVector<qint16> samples(sink->bytes.size() / 2);
    std::memcpy(samples.data(), sink->bytes.constData(), size_t(samples.size()) * 2);
    // The ramp position is taken from the low ten bits of the first written sample; each following
    // sample must match OvraSimAudio::sample for channel 0 at the next position.
    const quint32 first = quint32(samples[0]) & 1023u;
    for (int n = 0; n < 1600; ++n)
        ASSERT_EQ(ovrasim::OvraSimAudio::sample(0, first + quint32(n)), samples[n]) << n;

    // Suspended: frames are dropped. Counted as core delivers them.
    void* out = nullptr;
    // The test subscribes its own counter to the channel's frames, so it can see frames still
    // arriving while the sink gets no bytes.
    ASSERT_TRUE(core.app()->objectManager()->queryObject(name, IfAudioChannel::IID, &out) && out);
    QIfPtr<IfAudioChannel> channel;
    channel.adopt(static_cast<IfAudioChannel*>(out));
    FrameCounter delivered;
    QCoreCallback callbacks;
    ASSERT_TRUE(callbacks.connect(channel->frameNotify(), &delivered, &FrameCounter::hit));
    player.setSuspended(true);
    // Queued events run before the byte count is taken, so the count reflects everything handled
    // before suspension.
    QCoreApplication::processEvents();
    const int suspendedAt = sink->bytes.size();
    const int counted = delivered.count;
    // Three more delivered frames with an unchanged byte count show that the suspended player
    // drops them instead of writing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered.count >= counted + 3; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(suspendedAt, sink->bytes.size());
    player.setSuspended(false);
    const int resumedAt = sink->bytes.size();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sink->bytes.size() > resumedAt; }, 5000));
    callbacks.disconnectAll();

    // The device in use again: no new output, nothing stored.
    const int opens = sink->opens.size();
    // Looks up the available output whose name matches the player's device; if none matches, same
    // stays a null QAudioDeviceInfo.
    QAudioDeviceInfo same;
    for (const QAudioDeviceInfo& device : QAudioDeviceInfo::availableDevices(QAudio::AudioOutput))
        if (device.deviceName() == player.deviceName())
            same = device;
    player.setAudioDevice(same);
    EXPECT_EQ(opens, sink->opens.size());
    // No "audioDevice" value under AudioPlayer shows that choosing the device already in use
    // stores nothing.
    std::unique_ptr<LocalSettingsInterface> stored(m_settings->localSettings("AudioPlayer"));
    EXPECT_FALSE(stored->value("audioDevice").isValid());

    // An empty channel detaches: nothing more is written.
    current.setAudioChannel(QString());
    EXPECT_FALSE(player.isAttached());
    QCoreApplication::processEvents();
    const int detachedAt = sink->bytes.size();
    // Still subscribed to by the test's counter, the channel keeps sending.
    const int sent = delivered.count;
    // The player no longer subscribes after detaching, so the test subscribes live itself to keep
    // frames coming; three frames with no new bytes show they are ignored.
    ASSERT_TRUE(callbacks.connect(channel->frameNotify(), &delivered, &FrameCounter::hit));
    ASSERT_TRUE(channel->subscribeLive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return delivered.count >= sent + 3; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(detachedAt, sink->bytes.size());
    channel->unsubscribeLive();
    callbacks.disconnectAll();

    core.app()->connectionManager()->disconnect();
}

TEST_F(AudioPlayer, TheTestToneIsOneSecondOfA400HzSine)
{
    TestCoreApp core({"-log_path", path() + "/logs", "-settings_path", path() + "/core-settings"});
    ASSERT_NE(nullptr, core.app()) << qPrintable(core.error());
    m_kov.parts.app = core.app();
    auto* sink = new RecordingSink;
    QAudioPlayer player(&m_kov, nullptr, sink);
    player.playTestTone();
    const int rate = player.sampleRate();
    // One second of 16-bit samples takes rate * 2 bytes, for example 88200 at 44100 Hz.
    ASSERT_EQ(rate * 2, sink->bytes.size());
    const auto sample = [&](int i) {
        qint16 s;
        std::memcpy(&s, sink->bytes.constData() + 2 * i, 2);
        return s;
    };
    EXPECT_EQ(0, sample(0));
    // A quarter period in: the crest.
    EXPECT_NEAR(32767, sample(rate / 1600), 40);
    EXPECT_NEAR(-32767, sample(3 * rate / 1600), 40);
}

TEST_F(AudioPlayer, WithoutAnOutputNothingIsWrittenAndTheErrorIsLoggedOnce)
{
    TestCoreApp core({"-log_path", path() + "/logs", "-settings_path", path() + "/core-settings"});
    ASSERT_NE(nullptr, core.app()) << qPrintable(core.error());
    m_kov.parts.app = core.app();
    auto* sink = new RecordingSink;
    // With every open failing, neither test tone writes anything, and the log must hold the open
    // error only once across both plays.
    sink->opens_ok = false;
    QAudioPlayer player(&m_kov, nullptr, sink);
    player.playTestTone();
    player.playTestTone();
    EXPECT_TRUE(sink->bytes.isEmpty());
    EXPECT_EQ(1, m_kov.testLog.count("Error opening the audio device!"));
}

TEST_F(AudioPlayer, ARealOutputWithoutADeviceFailsQuietly)
{
    TestCoreApp core({"-log_path", path() + "/logs", "-settings_path", path() + "/core-settings"});
    ASSERT_NE(nullptr, core.app()) << qPrintable(core.error());
    m_kov.parts.app = core.app();
    // Built without a sink, so the player opens its own output rather than a recording one.
    QAudioPlayer player(&m_kov, nullptr);
    // No device at all: what a machine without sound hardware has.
    player.setAudioDevice(QAudioDeviceInfo());
    EXPECT_TRUE(player.deviceName().isEmpty());
    player.playTestTone();
    player.playTestTone();
    QCoreApplication::processEvents();
    // Once for the device-less output; once more at most for the default
    // device, when this machine cannot open that either.
    const int lines = m_kov.testLog.count("Error opening the audio device!");
    EXPECT_GE(lines, 1);
    EXPECT_LE(lines, 2);
}
