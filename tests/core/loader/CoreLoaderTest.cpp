// Loads the built libcore.so the way the control does: by absolute path from
// an application folder, never through the library search path.
#include "IfApp.h"
#include "IfConnectionManager.h"
#include "IfCoreDll.h"
#include "IfFrame.h"
#include "IfObjectManager.h"
#include "IfTaskScheduler.h"
#include "IfVideoChannel.h"
#include "IfVideoStream.h"
#include "OvraSimServer.h"
#include "QIfPtr.h"
#include "CoreTestWait.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLibrary>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {

using CoreDllFn = IfCoreDll* (*)();

int threadCount()
{
    return QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

// A finished thread leaves /proc a moment after QThread::wait returns.
int settledThreadCount(int expected)
{
    for (int i = 0; i < 500 && threadCount() != expected; ++i)
        QThread::msleep(2);
    return threadCount();
}

// A fresh application folder holding copies of the built libraries.
class CoreLoader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QDir built(KOV_APP_DIR);
        for (const QString& name : built.entryList({"*.so"}, QDir::Files))
            ASSERT_TRUE(QFile::copy(built.filePath(name), m_dir.filePath(name))) << qPrintable(name);
        m_library.setFileName(m_dir.path() + "/core");
        ASSERT_TRUE(m_library.load()) << qPrintable(m_library.errorString());
        ASSERT_TRUE(m_library.fileName().startsWith(m_dir.path())) << qPrintable(m_library.fileName());
    }

    void TearDown() override { m_library.unload(); }

    IfCoreDll* coreDll()
    {
        auto fn = reinterpret_cast<CoreDllFn>(m_library.resolve("coreDll"));
        return fn ? fn() : nullptr;
    }

    QTemporaryDir m_dir;
    QLibrary m_library;
};

} // namespace

TEST_F(CoreLoader, EntryIsOneObjectThatAnswersIfCoreDll)
{
    IfCoreDll* dll = coreDll();
    ASSERT_NE(nullptr, dll);
    EXPECT_EQ(dll, coreDll());
    void* out = nullptr;
    EXPECT_TRUE(dll->query(IfCoreDll::IID, &out));
    EXPECT_EQ(static_cast<void*>(dll), out);
    EXPECT_FALSE(dll->query(IfApp::IID, &out));
    EXPECT_EQ(nullptr, dll->app());
    // Everything but the entry stays hidden.
    EXPECT_EQ(nullptr, m_library.resolve("_ZN4QApp11onStartedEv"));
}

TEST_F(CoreLoader, StartsAndStopsTwiceEndingEveryThread)
{
    IfCoreDll* dll = coreDll();
    ASSERT_NE(nullptr, dll);
    const int threadsBefore = threadCount();
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(dll->start(m_dir.path(), {"kov"}, 0)) << round;
        IfApp* app = dll->app();
        ASSERT_NE(nullptr, app);
        void* out = nullptr;
        ASSERT_TRUE(app->query(IfApp::IID, &out));
        EXPECT_EQ(static_cast<void*>(app), out);
        EXPECT_NE(nullptr, app->taskScheduler());
        EXPECT_NE(nullptr, app->taskSchedulerThread());
        // A second start while running is refused rather than doubling the app.
        EXPECT_FALSE(dll->start(m_dir.path(), {"kov"}, 0));
        dll->stop();
        EXPECT_EQ(nullptr, dll->app());
        EXPECT_EQ(threadsBefore, settledThreadCount(threadsBefore)) << round;
    }
    dll->stop();   // without an application: nothing happens
}

// The host's exit path: core is stopped while its server connection is up
// and pictures are being decoded. Stop returns at once and leaves no thread.
TEST_F(CoreLoader, StopWhileConnectedWithLiveVideoReturnsAndEndsEveryThread)
{
    ovrasim::OvraSimConfig config = ovrasim::OvraSimConfig::standard(2);
    ovrasim::OvraSimServer sim(config);
    sim.start();

    // The server list as the control leaves it for the profile "site".
    const QString settings = m_dir.filePath("settings");
    {
        QSettings list(settings + "/core/global/site/OvraConnectionManager.ini", QSettings::IniFormat);
        list.setValue("OvraConnectionManager/servers", 1);
        list.beginGroup("OvraConnectionManager.server0");
        list.setValue("address", "127.0.0.1");
        list.setValue("port", sim.port());
        list.setValue("login", "op");
        list.setValue("password", "pw");
    }

    IfCoreDll* dll = coreDll();
    ASSERT_NE(nullptr, dll);
    const int threadsBefore = threadCount();
    ASSERT_TRUE(dll->start(m_dir.path(), {"kov", "-log_path", m_dir.filePath("logs"), "-settings_path", settings}, 0));
    IfApp* app = dll->app();
    ASSERT_TRUE(app->connectionManager()->connect("site", "op", "pw"));

    void* out = nullptr;
    ASSERT_TRUE(app->objectManager()->queryObject("video.live.0.ovra.001.0", IfVideoChannel::IID, &out));
    QIfPtr<IfVideoChannel> channel;
    channel.adopt(static_cast<IfVideoChannel*>(out));
    IfVideoStream* stream = channel->stream(2);
    ASSERT_NE(nullptr, stream);
    int subscriber = 0;
    ASSERT_TRUE(stream->subscribeLive(&subscriber, config.width, config.height));
    // Pictures flow: two different decoded frames one after the other.
    const auto current = [stream] {
        IfFrame* frame = nullptr;
        if (!stream->lastFrame(&frame))
            return static_cast<IfFrame*>(nullptr);
        frame->decRef();
        return frame;
    };
    ASSERT_TRUE(coretest::waitUntil([&] { return current() != nullptr; }, 20000, 5));
    IfFrame* first = current();
    ASSERT_TRUE(coretest::waitUntil([&] { return current() != first; }, 20000, 5));

    QElapsedTimer timer;
    timer.start();
    dll->stop();
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_EQ(nullptr, dll->app());
    // The network plug-ins let go of their sockets by themselves: nothing
    // had to be cut off.
    QFile log(m_dir.filePath("logs/log1.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString lines = QString::fromLatin1(log.readAll());
    EXPECT_TRUE(lines.contains("Network plugins disconnected sucessfully."));
    EXPECT_FALSE(lines.contains("still busy"));
    EXPECT_FALSE(lines.contains("did not disconnect"));
    EXPECT_TRUE(lines.contains("Core app stopped ..."));

    stream->unsubscribeLive(&subscriber);
    channel.reset();
    EXPECT_EQ(threadsBefore, settledThreadCount(threadsBefore));
    // The server saw the client go.
    EXPECT_TRUE(coretest::waitUntil([&] { return sim.connectionCount(0) + sim.connectionCount(1) == 0; }, 20000, 5));
}
