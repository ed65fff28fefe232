// Loads the built libcore.so the way the control does: by absolute path from
// an application folder, never through the library search path.
#include "IfApp.h"
#include "IfCoreDll.h"
#include "IfTaskScheduler.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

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
