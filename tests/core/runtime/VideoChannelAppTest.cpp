/*
 * Starts a full application in a temporary directory and checks that its object manager builds
 * channel objects on demand from dotted names. queryObject asks the manager for an interface by
 * name and adopts the pointer it hands back, so the QIfPtr holds that reference. streamTexts reads
 * the last frame of each of four streams as text. The fixture starts the task scheduler thread and
 * waits until the application reports started before a test body runs, then stops the scheduler in
 * TearDown. The tests check that repeated queries return one object, that client and service sides
 * share a name, and that status texts follow attach and detach.
 */
#include "FrameTestApp.h"
#include "IfAudioChannel.h"
#include "IfFrameMeta.h"
#include "IfInput.h"
#include "IfObjectManager.h"
#include "IfObjectProxyObserver.h"
#include "IfOutput.h"
#include "IfVideoChannel.h"
#include "IfVideoChannelService.h"
#include "IfVideoStream.h"
#include "QApp.h"
#include "QIfPtr.h"
#include "CoreTestWait.h"
#include "NullProxyObserver.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {

QStringList four(const QString& text)
{
    return {text, text, text, text};
}

template <class T>
QIfPtr<T> queryObject(IfObjectManager* manager, const QString& name)
{
    QIfPtr<T> result;
    void* out = nullptr;
    // On failure result stays null, which the tests check with ASSERT_TRUE and EXPECT_FALSE.
    if (manager->queryObject(name, T::IID, &out))
        result.adopt(static_cast<T*>(out));
    return result;
}

QStringList streamTexts(IfVideoChannel* channel)
{
    QStringList texts;
    for (int i = 0; i < 4; ++i) {
        IfFrame* out = nullptr;
        // A stream without a frame still adds an entry, so the list always has four items in
        // stream order.
        if (!channel->stream(i)->lastFrame(&out)) {
            texts.append("<none>");
            continue;
        }
        QIfPtr<IfFrame> frame;
        frame.adopt(out);
        EXPECT_EQ(frame->meta()->format(), IfFrameMeta::FormatText);
        texts.append(FrameTestApp::textOf(frame.get()));
    }
    return texts;
}

class ChannelFactoriesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Every test gets a fresh root directory, with its logs in a subfolder of it.
        m_app = std::make_unique<QApp>(m_dir.path(), QStringList{"kov", "-log_path", m_dir.filePath("logs")}, 0);
        m_app->taskSchedulerThread()->start(QThread::InheritPriority);
        ASSERT_TRUE(coretest::waitUntil([&] { return m_app->isStarted(); }));
    }

    void TearDown() override
    {
        // m_app is still null if SetUp stopped at an invalid temporary directory.
        if (m_app)
            m_app->stopTaskScheduler();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<QApp> m_app;
};

TEST_F(ChannelFactoriesTest, LiveVideoChannelIsBuiltByTheVideoFactory)
{
    IfObjectManager* manager = m_app->objectManager();
    // Gives "video.live.0.ovra.001.2"; its trailing 2 gives the display name C3.
    const QString name = QStringLiteral("video.live.0.%1.%2").arg("ovra.001").arg(2);
    EXPECT_FALSE(manager->contains(name));
    const QIfPtr<IfVideoChannel> channel = queryObject<IfVideoChannel>(manager, name);
    ASSERT_TRUE(channel);
    EXPECT_TRUE(manager->contains(name));
    // A second query returns the object the first one built.
    EXPECT_EQ(queryObject<IfVideoChannel>(manager, name).get(), channel.get());
    EXPECT_EQ(channel->name(), "C3");
    EXPECT_EQ(streamTexts(channel.get()), four("Device not connected"));

    // A provider finds the service side under the same name.
    const QIfPtr<IfVideoChannelService> service = queryObject<IfVideoChannelService>(manager, name);
    ASSERT_TRUE(service);
    coretest::NullProxyObserver provider;
    ASSERT_TRUE(service->attach(&provider));
    EXPECT_EQ(streamTexts(channel.get()), four("Device connected"));
    ASSERT_TRUE(service->detach());
    EXPECT_EQ(streamTexts(channel.get()), four("Device disconnected"));
}

TEST_F(ChannelFactoriesTest, AudioInputAndOutputChannelsAreBuiltByTheirFactories)
{
    IfObjectManager* manager = m_app->objectManager();
    const QIfPtr<IfAudioChannel> audio = queryObject<IfAudioChannel>(manager, "audio.live.0.ovra.001.0");
    const QIfPtr<IfInput> input = queryObject<IfInput>(manager, "input.live.0.ovra.001.4");
    const QIfPtr<IfOutput> output = queryObject<IfOutput>(manager, "output.live.0.ovra.001.1");
    ASSERT_TRUE(audio && input && output);
    // Unlike the video channel, these report their full object name.
    EXPECT_EQ(audio->name(), "audio.live.0.ovra.001.0");
    EXPECT_EQ(input->name(), "input.live.0.ovra.001.4");
    EXPECT_EQ(output->name(), "output.live.0.ovra.001.1");
    // Each word builds its own kind only.
    EXPECT_FALSE(queryObject<IfVideoChannel>(manager, "audio.live.0.ovra.001.7"));
}

} // namespace
