#include "NetTestSupport.h"

#include "IfTask.h"
#include "QCoreClock.h"
#include "QCoreRefCounted.h"
#include "QNetworkScheduler.h"
#include "TestTask.h"

#include <algorithm>
#include <atomic>
#include <map>

using namespace nettest;

namespace {

// What ran, in which thread and at which clock time.
struct TaskRun
{
    int name;
    std::thread::id thread;
    qint64 at;
};

class NetJournal
{
public:
    void add(int name)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_runs.push_back({name, std::this_thread::get_id(), QCoreClock::now()});
        m_changed.notify_all();
    }

    bool waitFor(size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, kTimeout, [&] { return m_runs.size() >= count; });
    }

    std::vector<TaskRun> runs()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_runs;
    }

    std::vector<int> names()
    {
        std::vector<int> result;
        for (const TaskRun& run : runs())
            result.push_back(run.name);
        return result;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<TaskRun> m_runs;
};

class NetSchedulerTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        net.call([this] {
            scheduler.clear();
            return 0;
        });
        net.stop();
    }

    QIfPtr<IfTask> record(int name) { return QIfPtr<IfTask>(new coretest::CountedTask([this, name] { journal.add(name); })); }

    NetThread net;
    NetJournal journal;
    QNetworkScheduler scheduler{net.context()};
};

TEST_F(NetSchedulerTest, ImmediateTasksRunOnTheNetworkThreadInPostingOrder)
{
    // The network thread waits until everything is posted.
    std::promise<void> allPosted;
    std::shared_future<void> posted = allPosted.get_future().share();
    scheduler.post(QIfPtr<IfTask>(new coretest::CountedTask([posted] { posted.wait(); })).get());

    // A task that posts a further one from inside: it runs after the others.
    QIfPtr<IfTask> inner = record(99);
    QIfPtr<IfTask> outer(new coretest::CountedTask([&] {
        scheduler.post(inner.get());
        journal.add(0);
    }));
    scheduler.post(outer.get());
    for (int i = 1; i <= 4; ++i)
        scheduler.post(record(i).get());
    std::thread other([&] { scheduler.post(record(5).get()); });
    other.join();
    allPosted.set_value();

    ASSERT_TRUE(journal.waitFor(7));
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 99}), journal.names());
    for (const TaskRun& run : journal.runs())
        EXPECT_EQ(net.threadId(), run.thread);
}

TEST_F(NetSchedulerTest, DelayedTasksRunInDueOrderNotBeforeTheirTime)
{
    // Each post reads the clock itself, so a task's due time lies between the
    // readings around its post, plus its delay. On a loaded machine the posts
    // may lie far apart: the order is checked against those bounds, which on
    // a fast one give 0, 50, 100, 150. No task waits for one due later; the
    // immediate task may pass one that fell due while it was being posted.
    struct Due
    {
        qint64 earliest;
        qint64 latest;
    };
    std::map<int, Due> due;
    const auto post = [&](int delay) {
        const qint64 before = QCoreClock::now();
        if (delay > 0)
            scheduler.postDelayed(delay, record(delay).get());
        else
            scheduler.post(record(delay).get());
        due[delay] = {before + delay, QCoreClock::now() + delay};
    };
    post(150);
    post(50);
    post(100);
    post(0);

    ASSERT_TRUE(journal.waitFor(4));
    const std::vector<TaskRun> runs = journal.runs();
    ASSERT_EQ(4u, runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_GE(runs[i].at, due[runs[i].name].earliest) << "task " << runs[i].name << " ran early";
        EXPECT_EQ(net.threadId(), runs[i].thread);
        for (size_t later = i + 1; later < runs.size() && runs[i].name != 0; ++later)
            EXPECT_LE(due[runs[i].name].earliest, due[runs[later].name].latest)
                << "task " << runs[i].name << " ran before task " << runs[later].name << ", which was due earlier";
    }
}

TEST_F(NetSchedulerTest, ALaterDelayedTaskDoesNotPushBackTheEarlierOne)
{
    std::atomic<int> destroyed{0};
    std::atomic<bool> lateRan{false};
    scheduler.postDelayed(30, record(30).get());
    scheduler.postDelayed(60000, QIfPtr<IfTask>(new coretest::CountedTask([&] { lateRan = true; }, &destroyed)).get());
    ASSERT_TRUE(journal.waitFor(1));
    EXPECT_EQ((std::vector<int>{30}), journal.names());

    // Still queued tasks are released, not run.
    net.call([this] {
        scheduler.clear();
        return 0;
    });
    EXPECT_EQ(1, destroyed.load());
    EXPECT_FALSE(lateRan);
}

TEST_F(NetSchedulerTest, ZeroDelayRunsFromTheTimerAfterEarlierDueTasks)
{
    // Each delay is counted from its own reading of the clock: the earlier
    // one lies far enough back that a slow machine never reads past it.
    QIfPtr<IfTask> zero = record(0);
    QIfPtr<IfTask> earlier = record(-1000);
    scheduler.post(QIfPtr<IfTask>(new coretest::CountedTask([&] {
                       scheduler.postDelayed(0, zero.get());
                       scheduler.postDelayed(-1000, earlier.get());
                       journal.add(1);
                   }))
                       .get());
    ASSERT_TRUE(journal.waitFor(3));
    EXPECT_EQ((std::vector<int>{1, -1000, 0}), journal.names());
}

TEST_F(NetSchedulerTest, EqualDueTimesRunInTheOrderOfTheTaskAddresses)
{
    // The three posts must read the same clock value; try again otherwise.
    std::vector<QIfPtr<IfTask>> accepted;
    int attempt = 0;
    for (; attempt < 50; ++attempt) {
        std::vector<QIfPtr<IfTask>> tasks;
        for (int i = 0; i < 3; ++i)
            tasks.push_back(record(attempt * 10 + i));
        const qint64 before = QCoreClock::now();
        for (const auto& task : tasks)
            scheduler.postDelayed(40, task.get());
        if (QCoreClock::now() == before) {
            accepted = tasks;
            break;
        }
    }
    ASSERT_EQ(3u, accepted.size());
    std::vector<IfTask*> byAddress;
    for (const auto& task : accepted)
        byAddress.push_back(task.get());
    std::sort(byAddress.begin(), byAddress.end(), [](IfTask* a, IfTask* b) { return quintptr(a) < quintptr(b); });
    std::vector<int> expected;
    for (IfTask* task : byAddress)
        for (int i = 0; i < 3; ++i)
            if (accepted[size_t(i)].get() == task)
                expected.push_back(attempt * 10 + i);

    ASSERT_TRUE(journal.waitFor(size_t(attempt + 1) * 3));
    std::vector<int> ran;
    for (int name : journal.names())
        if (name / 10 == attempt)
            ran.push_back(name);
    EXPECT_EQ(expected, ran);
}

TEST_F(NetSchedulerTest, ClearReleasesImmediateAndDelayedTasksWithoutRunningThem)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> blocking;
    scheduler.post(QIfPtr<IfTask>(new coretest::CountedTask([&] {
                       blocking.set_value();
                       released.wait();
                   }))
                       .get());
    blocking.get_future().wait();

    std::atomic<int> destroyed{0};
    std::atomic<int> ran{0};
    scheduler.post(QIfPtr<IfTask>(new coretest::CountedTask([&] { ++ran; }, &destroyed)).get());
    scheduler.postDelayed(0, QIfPtr<IfTask>(new coretest::CountedTask([&] { ++ran; }, &destroyed)).get());
    scheduler.clear();
    EXPECT_EQ(2, destroyed.load());
    release.set_value();
    net.call([] { return 0; });
    EXPECT_EQ(0, ran.load());
}

TEST_F(NetSchedulerTest, AnswersTheSchedulerButNotTheQueueWithoutAReference)
{
    void* out = nullptr;
    EXPECT_TRUE(scheduler.query(IfTaskScheduler::IID, &out));
    EXPECT_EQ(static_cast<IfTaskScheduler*>(&scheduler), out);
    EXPECT_TRUE(scheduler.query(IfUnknownInterface::IID, &out));
    EXPECT_FALSE(scheduler.query(IfTaskQueue::IID, &out));
    EXPECT_EQ(nullptr, out);
}

} // namespace
