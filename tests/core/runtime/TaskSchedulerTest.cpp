/*
 * Runs QCoreTaskScheduler as a real thread and checks, through a shared journal, which tasks ran,
 * in what order and on which thread. TaskJournal collects entries under a mutex so the test thread
 * can block until a count is reached. Gate parks the scheduler thread inside a task, so that later
 * posts pile up and their order is set by the queue alone. The last tests drive QCoreTask through
 * the same scheduler, once seen as a scheduler and once only as a queue.
 */
#include "IfTask.h"
#include "IfTaskSchedulerObserver.h"
#include "QCoreClock.h"
#include "QCoreRefCounted.h"
#include "QCoreTask.h"
#include "QCoreTaskScheduler.h"
#include "QIfPtr.h"
#include "TestTask.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Records what ran, in which thread, and lets the test wait for a count.
class TaskJournal
{
public:
    // Entry and calling thread are appended under one lock, so entries()[i] and threads()[i]
    // always describe the same call.
    void add(int entry)
    {
        QMutexLocker lock(&m_mutex);
        m_entries.push_back(entry);
        m_threads.push_back(QThread::currentThread());
        m_changed.wakeAll();
    }

    // Each wait restarts the timeout, so the limit applies per wake-up, not in total. It returns
    // false as soon as one wait runs out with fewer than count entries.
    bool waitFor(size_t count, unsigned long timeoutMs = 10000)
    {
        QMutexLocker lock(&m_mutex);
        while (m_entries.size() < count) {
            if (!m_changed.wait(&m_mutex, timeoutMs))
                return false;
        }
        return true;
    }

    // Returns a copy taken under the lock, so the test can read it while the scheduler thread may
    // still be adding.
    std::vector<int> entries()
    {
        QMutexLocker lock(&m_mutex);
        return m_entries;
    }

    std::vector<QThread*> threads()
    {
        QMutexLocker lock(&m_mutex);
        return m_threads;
    }

private:
    QMutex m_mutex;
    QWaitCondition m_changed;
    std::vector<int> m_entries;
    std::vector<QThread*> m_threads;
};

QIfPtr<IfTask> recordTask(TaskJournal& journal, int entry)
{
    // The lambda holds the journal by reference, so the journal must outlive every run of the
    // task.
    return QIfPtr<IfTask>(new coretest::TestTask([&journal, entry] { journal.add(entry); }));
}

struct Observer : IfTaskSchedulerObserver
{
    explicit Observer(TaskJournal& j) : journal(j) {}
    // The values -1 and -2 mark start and stop, so they can share the journal with task entries,
    // which these tests keep non-negative.
    void onStarted() override { journal.add(-1); }
    void onStopped() override { journal.add(-2); }
    TaskJournal& journal;
};

// Blocks the scheduler's thread until released, so a test can queue work
// that must then be ordered by the queue alone.
class Gate
{
public:
    // Called from inside a task: it records the entry, then blocks that task, and with it the
    // scheduler thread, until open is called.
    void hold()
    {
        QMutexLocker lock(&m_mutex);
        m_entered = true;
        m_changed.wakeAll();
        while (!m_open)
            m_changed.wait(&m_mutex);
    }
    // Lets the test know the scheduler thread is parked before it posts the work whose order is
    // checked.
    void waitEntered()
    {
        QMutexLocker lock(&m_mutex);
        while (!m_entered)
            m_changed.wait(&m_mutex);
    }
    void open()
    {
        QMutexLocker lock(&m_mutex);
        m_open = true;
        m_changed.wakeAll();
    }

private:
    QMutex m_mutex;
    QWaitCondition m_changed;
    bool m_entered = false;
    bool m_open = false;
};

} // namespace

TEST(TaskScheduler, ObserverFramesTheTasksInTheSchedulerThread)
{
    TaskJournal journal;
    Observer observer(journal);
    QCoreTaskScheduler scheduler(&observer);
    scheduler.start();
    scheduler.post(recordTask(journal, 1).get());
    // Waiting for 2 covers the start mark and the task; the stop mark is checked only after stop
    // has returned.
    ASSERT_TRUE(journal.waitFor(2));
    scheduler.stop();

    EXPECT_EQ((std::vector<int>{-1, 1, -2}), journal.entries());
    for (QThread* thread : journal.threads())
        EXPECT_EQ(&scheduler, thread);
    EXPECT_TRUE(scheduler.isFinished());
}

TEST(TaskScheduler, DueAndImmediateOrderFollowsTheQueueRules)
{
    TaskJournal journal;
    QCoreTaskScheduler scheduler;
    Gate gate;
    scheduler.start();
    // The temporary QIfPtr dies at the end of the statement, so the task lives on only through the
    // reference taken by post.
    scheduler.post(QIfPtr<IfTask>(new coretest::TestTask([&gate] { gate.hold(); })).get());
    gate.waitEntered();

    // A negative delay is due at once; immediate and due tasks alternate.
    // (Ties between equal due times are the queue's own business and are
    // checked there; here the delays differ so the order cannot depend on
    // how many milliseconds pass between the posts.)
    scheduler.postDelayed(20, recordTask(journal, 1).get());
    scheduler.postDelayed(21, recordTask(journal, 2).get());
    scheduler.postDelayed(-100, recordTask(journal, 3).get());
    scheduler.post(recordTask(journal, 4).get());
    scheduler.post(recordTask(journal, 5).get());
    // Sleeping past 21 makes both delayed tasks due before the gate opens.
    QThread::msleep(40);
    gate.open();

    ASSERT_TRUE(journal.waitFor(5));
    scheduler.stop();
    // The gate task was immediate, so a due task goes first, then they alternate.
    const std::vector<int> expected{3, 4, 1, 5, 2};
    // Trace: immediate 4 and 5 wait beside due 3 (-100), 1 (20) and 2 (21). After the immediate
    // gate task, a due task runs, giving 3, 4, 1, 5, 2.
    EXPECT_EQ(expected, journal.entries());
}

TEST(TaskScheduler, TaskPostedFromInsideRunsAfterItInTheSameThread)
{
    TaskJournal journal;
    QCoreTaskScheduler scheduler;
    scheduler.start();
    QIfPtr<IfTask> inner = recordTask(journal, 2);
    scheduler.post(QIfPtr<IfTask>(new coretest::TestTask([&] {
                       // The inner post happens before journal.add(1), yet 2 still runs after 1,
                       // because the scheduler thread is busy with this task until it returns.
                       scheduler.post(inner.get());
                       journal.add(1);
                   })).get());
    ASSERT_TRUE(journal.waitFor(2));
    scheduler.stop();
    EXPECT_EQ((std::vector<int>{1, 2}), journal.entries());
    EXPECT_EQ(journal.threads()[0], journal.threads()[1]);
}

TEST(TaskScheduler, DelayedTaskWaitsForItsTime)
{
    TaskJournal journal;
    QCoreTaskScheduler scheduler;
    scheduler.start();
    const qint64 before = QCoreClock::now();
    qint64 ranAt = 0;
    scheduler.postDelayed(150, QIfPtr<IfTask>(new coretest::TestTask([&] {
                                   ranAt = QCoreClock::now();
                                   journal.add(1);
                               })).get());
    ASSERT_TRUE(journal.waitFor(1));
    scheduler.stop();
    // ranAt is written on the scheduler thread before journal.add, and it is read here after
    // waitFor has locked the same mutex, so the value is complete.
    EXPECT_GE(ranAt - before, 150);
}

TEST(TaskScheduler, StopLeavesQueuedTasksUnrunAndClearReleasesThem)
{
    TaskJournal journal;
    QCoreTaskScheduler scheduler;
    scheduler.start();
    QIfPtr<IfTask> late = recordTask(journal, 1);
    // It is due a minute later, so stop always comes first.
    scheduler.postDelayed(60000, late.get());
    scheduler.stop();
    EXPECT_TRUE(journal.entries().empty());
    // Two references remain, the test's and the queue's, and the queue keeps its reference after
    // stop until clear.
    EXPECT_EQ(2, static_cast<coretest::TestTask*>(late.get())->refCount());
    scheduler.clear();
    EXPECT_EQ(1, static_cast<coretest::TestTask*>(late.get())->refCount());
}

namespace {

struct TaskOwner
{
    // Both constructors bind the task to tick on this owner; they differ only in where the task
    // posts.
    explicit TaskOwner(IfTaskScheduler* s) : task(s) { task.setMethod(this, &TaskOwner::tick); }
    explicit TaskOwner(IfTaskQueue* q) : task(q) { task.setMethod(this, &TaskOwner::tick); }
    void tick() { journal->add(7); }
    TaskJournal* journal = nullptr;
    QCoreTask task;
};

} // namespace

TEST(CoreTask, StoppedTaskComesDueButNeverCallsItsMember)
{
    TaskJournal journal;
    QCoreTaskScheduler scheduler;
    scheduler.start();
    TaskOwner owner(static_cast<IfTaskScheduler*>(&scheduler));
    owner.journal = &journal;
    // Started with 30, then stopped at once. stop unbinds the task, as isBound shows, so when it
    // comes due tick is not called.
    owner.task.start(30);
    owner.task.stop();
    EXPECT_FALSE(owner.task.isBound());
    owner.task.post();   // unbound: nothing happens
    // A task due at 80, later than the stopped one's 30, gives that one time to come due before
    // the test checks that only entry 1 appeared.
    scheduler.postDelayed(80, recordTask(journal, 1).get());
    ASSERT_TRUE(journal.waitFor(1));
    scheduler.stop();
    EXPECT_EQ((std::vector<int>{1}), journal.entries());
}

TEST(CoreTask, PostedTwiceRunsTwiceAndOverAPlainQueueStartDoesNothing)
{
    TaskJournal journal;
    QCoreTaskScheduler scheduler;
    scheduler.start();
    // Over the scheduler seen only as a queue, post works and start is ignored.
    TaskOwner owner(static_cast<IfTaskQueue*>(&scheduler));
    owner.journal = &journal;
    // start is ignored over a plain queue, so only the two posts add 7.
    owner.task.start(0);
    owner.task.post();
    owner.task.post();
    ASSERT_TRUE(journal.waitFor(2));
    // Posted only after both 7s are in, so 1 cannot land between them.
    scheduler.post(recordTask(journal, 1).get());
    ASSERT_TRUE(journal.waitFor(3));
    scheduler.stop();
    EXPECT_EQ((std::vector<int>{7, 7, 1}), journal.entries());
}

TEST(TaskScheduler, PostFromAnotherThreadRunsInTheSchedulerThread)
{
    TaskJournal journal;
    QCoreTaskScheduler scheduler;
    scheduler.start();
    // Posts from one other thread keep their order, 0 through 99, and all of them run on the
    // scheduler thread.
    std::unique_ptr<QThread> poster(QThread::create([&] {
        for (int i = 0; i < 100; ++i)
            scheduler.post(recordTask(journal, i).get());
    }));
    poster->start();
    // Joining the poster first ensures all 100 posts are queued before the wait begins.
    poster->wait();
    ASSERT_TRUE(journal.waitFor(100));
    scheduler.stop();
    std::vector<int> expected(100);
    for (int i = 0; i < 100; ++i)
        expected[i] = i;
    EXPECT_EQ(expected, journal.entries());
    for (QThread* thread : journal.threads())
        EXPECT_EQ(&scheduler, thread);
}
