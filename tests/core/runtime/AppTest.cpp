/*
 * Tests that build a whole QApp in a temporary folder, with its log path pointed inside that
 * folder, and check it from outside. They cover three things: the task scheduler runs as its own
 * thread, which stopTaskScheduler ends; the app answers interface queries for IfApp; and the
 * network manager reads its frame length limit from the command line. Each test builds its own
 * QApp, and only the first test starts the scheduler thread, waiting for isStarted before it posts
 * work.
 */
#include "IfApp.h"
#include "IfTask.h"
#include "IfTaskScheduler.h"
#include "QApp.h"
#include "QNetworkManager.h"
#include "QCoreRefCounted.h"
#include "QCoreTaskScheduler.h"
#include "QIfPtr.h"
#include "CoreTestWait.h"
#include "TestTask.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

TEST(App, StartSequenceRunsInItsOwnThreadAndStopEndsIt)
{
    // The application writes its log: keep it inside a temporary folder.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QApp app(dir.path(), {"kov", "-log_path", dir.filePath("logs")}, 0);
    QThread* thread = app.taskSchedulerThread();
    ASSERT_NE(nullptr, thread);
    // The scheduler and its thread are one object: casting the scheduler interface to
    // QCoreTaskScheduler and then to QThread gives the pointer that taskSchedulerThread returns.
    EXPECT_EQ(static_cast<QThread*>(static_cast<QCoreTaskScheduler*>(app.taskScheduler())), thread);
    thread->start(QThread::InheritPriority);
    ASSERT_TRUE(coretest::waitUntil([&] { return app.isStarted(); }));

    std::atomic<QThread*> ranIn{nullptr};
    // The task records the thread it ran on, and the atomic lets the test thread read what the
    // scheduler thread wrote.
    app.taskScheduler()->post(QIfPtr<IfTask>(new coretest::TestTask([&] { ranIn = QThread::currentThread(); })).get());
    ASSERT_TRUE(coretest::waitUntil([&] { return ranIn.load() != nullptr; }));
    EXPECT_EQ(thread, ranIn.load());

    // The two checks that follow run at once, with no waiting, so stopTaskScheduler must return
    // only after the thread has finished.
    app.stopTaskScheduler();
    EXPECT_FALSE(app.isStarted());
    EXPECT_TRUE(thread->isFinished());
}

TEST(App, AnswersIfAppWithoutAReference)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QApp app(dir.path(), {"kov", "-log_path", dir.filePath("logs")}, 0);
    void* out = nullptr;
    // The same IfApp pointer answers both the IfApp id and the unknown-interface id, while the
    // IfUnknownObject id is refused and out is set to null.
    EXPECT_TRUE(app.query(IfApp::IID, &out));
    EXPECT_EQ(static_cast<void*>(static_cast<IfApp*>(&app)), out);
    EXPECT_TRUE(app.query(IfUnknownInterface::IID, &out));
    EXPECT_EQ(static_cast<void*>(static_cast<IfApp*>(&app)), out);
    EXPECT_FALSE(app.query(IfUnknownObject::IID, &out));
    EXPECT_EQ(nullptr, out);
    // A null out pointer is refused even for an id the app knows.
    EXPECT_FALSE(app.query(IfApp::IID, nullptr));
    EXPECT_TRUE(app.dataDir().endsWith('/' + QCoreApplication::applicationName()));
}

TEST(App, FrameLengthLimitComesFromItsOption)
{
    struct Case { const char* value; quint32 limit; };
    // Each case gets its own app. Only a value that reads as a length replaces the default, so a
    // negative number or plain text leaves the default of 64u * 1024 * 1024.
    const Case cases[] = {
        {nullptr, 64u * 1024 * 1024},   // absent: the default
        {"1000", 1000},
        {"-5", 64u * 1024 * 1024},      // not a length: the default stays
        {"abc", 64u * 1024 * 1024},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QStringList arguments{"kov", "-log_path", dir.filePath("logs")};
        if (c.value)
            arguments << "-maxFrameLength" << c.value;
        QApp app(dir.path(), arguments, 0);
        // networkManagerThread is cast straight to QNetworkManager, so the manager is its own
        // thread object, just as the scheduler is.
        auto* network = static_cast<QNetworkManager*>(app.networkManagerThread());
        EXPECT_EQ(c.limit, network->maxFrameLength()) << (c.value ? c.value : "absent");
    }
}
