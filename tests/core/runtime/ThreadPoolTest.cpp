/*
 * Checks the two thread pools, QCoreThreadPoolTask and QCoreThreadPoolCpu. It covers the limits
 * and expiry each picks with or without command-line options, and that posted work runs off the
 * test thread and is released afterwards. It also checks that the CPU limit bounds concurrency,
 * that priority orders work waiting for a busy thread, and how query answers interface
 * identifiers. FakeCmdLine feeds options from a map, so each case sets exactly the options it
 * tests.
 */
#include "IfCmdLine.h"
#include "IfTask.h"
#include "QCoreRefCounted.h"
#include "QCoreThreadPoolCpu.h"
#include "QCoreThreadPoolTask.h"
#include "QIfPtr.h"
#include "TestTask.h"

#include <QMap>
#include <QMutex>
#include <QSemaphore>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Test-only stand-in for the command line: a fixed map of options.
class FakeCmdLine final : public IfCmdLine
{
public:
    // Only the QString paths read the map; the wchar_t value overload returns null whatever the
    // name.
    explicit FakeCmdLine(QMap<QString, QVariant> options) : m_options(std::move(options)) {}

    bool query(const Uuid&, void**) override { return false; }
    bool contains(const QString& name) override { return m_options.contains(name); }
    bool contains(const wchar_t* name) override { return contains(QString::fromWCharArray(name)); }
    QVariant value(const QString& name, const QVariant& defaultValue) override
    {
        return m_options.value(name, defaultValue);
    }
    const wchar_t* value(const wchar_t*) override { return nullptr; }

private:
    QMap<QString, QVariant> m_options;
};

// Wraps a function in a TestTask; the returned pointer holds the only reference until the task is
// posted.
QIfPtr<IfTask> job(std::function<void()> fn)
{
    return QIfPtr<IfTask>(new coretest::TestTask(std::move(fn)));
}

TEST(ThreadPoolTest, DefaultsWithoutCommandLine)
{
    QCoreThreadPoolTask tasks(nullptr);
    EXPECT_EQ(tasks.maxThreadCount(), 16);
    EXPECT_EQ(tasks.expiryTimeout(), 30000);

    QCoreThreadPoolCpu cpu(nullptr);
    EXPECT_EQ(cpu.maxThreadCount(), qMax(1, QThread::idealThreadCount()));
    // The CPU pool's expiry of -1 also holds in every option case below.
    EXPECT_EQ(cpu.expiryTimeout(), -1);
}

TEST(ThreadPoolTest, OptionsOverrideTheDefaults)
{
    struct Case
    {
        QMap<QString, QVariant> options;
        int taskThreads;
        int taskExpiry;
        int cpuThreads;
    };
    // Clamped to at least 1, matching what the CPU pool reports.
    const int ideal = qMax(1, QThread::idealThreadCount());
    const std::vector<Case> cases{
        {{}, 16, 30000, ideal},
        {{{"threadPoolThreads", "4"}, {"threadPoolExpiryTimeout", "500"}, {"threadPoolCpuThreads", "2"}}, 4, 500, 2},
        // Not a number reads as 0; a maximum below 1 still gives one thread.
        {{{"threadPoolThreads", "many"}, {"threadPoolCpuThreads", ""}}, 1, 30000, 1},
        {{{"threadPoolThreads", "-3"}, {"threadPoolExpiryTimeout", "-1"}}, 1, -1, ideal},
        // Names are case-sensitive.
        {{{"threadpoolthreads", "2"}, {"THREADPOOLCPUTHREADS", "3"}}, 16, 30000, ideal},
    };
    // Each case builds fresh pools from its own options.
    for (const Case& c : cases) {
        FakeCmdLine cmdLine(c.options);
        QCoreThreadPoolTask tasks(&cmdLine);
        QCoreThreadPoolCpu cpu(&cmdLine);
        EXPECT_EQ(tasks.maxThreadCount(), c.taskThreads);
        EXPECT_EQ(tasks.expiryTimeout(), c.taskExpiry);
        EXPECT_EQ(cpu.maxThreadCount(), c.cpuThreads);
        EXPECT_EQ(cpu.expiryTimeout(), -1);
    }
}

TEST(ThreadPoolTest, RunsPostedTasksOnPoolThreadsAndReleasesThem)
{
    QCoreThreadPoolTask pool(nullptr);
    QMutex mutex;
    std::vector<QThread*> threads;
    std::vector<QIfPtr<IfTask>> jobs;
    for (int i = 0; i < 20; ++i) {
        // Every job appends under the mutex, since several pool threads may run at once.
        jobs.push_back(job([&] {
            QMutexLocker lock(&mutex);
            threads.push_back(QThread::currentThread());
        }));
        EXPECT_TRUE(pool.post(jobs.back().get()));
    }
    // waitForDone returns once all 20 have run, so the vector is read here without the lock.
    pool.waitForDone();
    ASSERT_EQ(threads.size(), 20u);
    for (QThread* thread : threads)
        EXPECT_NE(thread, QThread::currentThread());
    // The pool let go of every task once it ran.
    for (const auto& j : jobs)
        EXPECT_EQ(static_cast<coretest::TestTask*>(j.get())->refCount(), 1);
}

TEST(ThreadPoolTest, CpuThreadsOptionLimitsConcurrency)
{
    FakeCmdLine cmdLine({{"threadPoolCpuThreads", "2"}});
    QCoreThreadPoolCpu pool(&cmdLine);

    QMutex mutex;
    QWaitCondition changed;
    int active = 0;
    int peak = 0;
    int met = 0;
    for (int i = 0; i < 6; ++i) {
        pool.post(job([&] {
            QMutexLocker lock(&mutex);
            // peak records the largest number of jobs inside at the same time.
            peak = qMax(peak, ++active);
            // Pairs meet, so two run together whenever the pool allows two;
            // a third would raise the peak before the pair leaves.
            const int pair = met++ / 2;
            changed.wakeAll();
            while (met < (pair + 1) * 2) {
                // The timeout keeps the test from hanging when only one thread runs: the lone job
                // gives up, and peak stays 1.
                if (!changed.wait(&mutex, 10000))
                    break;
            }
            --active;
        }).get());
    }
    pool.waitForDone();
    EXPECT_EQ(peak, 2);
    EXPECT_EQ(met, 6);
}

TEST(ThreadPoolTest, HigherPriorityRunsFirstWhileThreadsAreBusy)
{
    FakeCmdLine cmdLine({{"threadPoolThreads", "1"}});
    QCoreThreadPoolTask pool(&cmdLine);

    QSemaphore started, gate;
    std::vector<int> order;
    // This job holds the single thread until gate is released, so the next four posts queue behind
    // it.
    pool.post(job([&] {
        started.release();
        gate.acquire();
    }).get());
    ASSERT_TRUE(started.tryAcquire(1, 10000));
    for (int priority : {0, 5, 1, 5})
        pool.post(job([&order, priority] { order.push_back(priority); }).get(), priority);
    gate.release();
    pool.waitForDone();
    EXPECT_EQ(order, (std::vector<int>{5, 5, 1, 0}));
}

TEST(ThreadPoolTest, AnswersItsIdentifiersWithoutCounting)
{
    QCoreThreadPoolTask pool(nullptr);
    void* out = nullptr;
    // Both IfTaskQueue::IID and IfUnknownInterface::IID yield the same IfTaskQueue pointer.
    ASSERT_TRUE(pool.query(IfTaskQueue::IID, &out));
    EXPECT_EQ(out, static_cast<IfTaskQueue*>(&pool));
    ASSERT_TRUE(pool.query(IfUnknownInterface::IID, &out));
    EXPECT_EQ(out, static_cast<IfTaskQueue*>(&pool));
    // An unknown identifier returns false and sets out to null, rather than leaving the earlier
    // pointer in place.
    EXPECT_FALSE(pool.query(IfUnknownObject::IID, &out));
    EXPECT_EQ(out, nullptr);
}

} // namespace
