/*
 * Tests QCoreFunction and its task classes, which run a member of an object in
 * QCoreTaskScheduler's thread and hand the result back to a waiting caller. call posts a task and
 * blocks until the result arrives; a null scheduler calls nothing. The tasks copy their arguments
 * when built, can be cancelled, dropped by clear() or waited for with a time limit, and each of
 * these yields the caller's fallback. block() holds the scheduler's thread busy until gate is
 * released, so a test can act on tasks that have not run yet. Target records each call and its
 * thread under a mutex, since calls arrive from the scheduler's thread while the test reads from
 * its own.
 */
#include "IfTask.h"
#include "QCoreFunction.h"
#include "QCoreRefCounted.h"
#include "QCoreTaskScheduler.h"
#include "QIfPtr.h"
#include "TestTask.h"

#include <QMutex>
#include <QSemaphore>
#include <QString>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace {

// The object whose members run in the scheduler's thread.
class Target
{
public:
    // Each member notes its call and returns a value that depends on its arguments, so tests can
    // check both the arguments that arrived and the result passed back.
    bool ping()
    {
        note("ping");
        return true;
    }
    bool take(const QString& text)
    {
        note("take " + text);
        return !text.isEmpty();
    }
    // password is taken by value, unlike the other parameters, so call is exercised with a mix of
    // reference and value parameters.
    bool login(const QString& id, const QString& user, QString password)
    {
        note(id + " " + user + " " + password);
        return id == "srv";
    }
    int answer()
    {
        note("answer");
        return 42;
    }

    // Called from the scheduler's thread and read from the test thread, hence the lock.
    void note(const QString& what)
    {
        QMutexLocker lock(&mutex);
        calls.push_back(what);
        threads.push_back(QThread::currentThread());
    }

    QMutex mutex;
    std::vector<QString> calls;
    std::vector<QThread*> threads;
};

// Lets a test call a Target member on a derived object.
class DerivedTarget : public Target
{
};

class FunctionTaskTest : public ::testing::Test
{
protected:
    void SetUp() override { scheduler.start(); }
    void TearDown() override { scheduler.stop(); }

    // Occupies the scheduler's thread until `gate` opens.
    void block()
    {
        // The task notes "long", signals started once it is running, then blocks on gate; the
        // temporary QIfPtr drops its reference once post returns.
        scheduler.post(QIfPtr<IfTask>(new coretest::TestTask([this] {
                           target.note("long");
                           started.release();
                           gate.acquire();
                       })).get());
        // Waits up to 10 s for the long task to start; a failure returns only from block(), not
        // from the test.
        ASSERT_TRUE(started.tryAcquire(1, 10000));
    }

    QCoreTaskScheduler scheduler;
    Target target;
    QSemaphore started, gate;
};

TEST_F(FunctionTaskTest, CallRunsTheMemberInTheQueueThreadAndReturnsItsResult)
{
    DerivedTarget derived;
    QCoreFunction function(&scheduler);
    EXPECT_TRUE(function.call(&target, &Target::ping));
    EXPECT_TRUE(function.call(&target, &Target::take, QString("cam")));
    // An empty string reaches take and makes it return false; it is still recorded, as "take ".
    EXPECT_FALSE(function.call(&target, &Target::take, QString()));
    EXPECT_TRUE(function.call(&target, &Target::login, QString("srv"), QString("admin"), QString("pw")));
    EXPECT_FALSE(function.call(&target, &Target::login, QString("other"), QString("a"), QString("b")));
    EXPECT_EQ(function.call(&target, &Target::answer), 42);
    // A base-class member is called on a derived object.
    EXPECT_TRUE(function.call(&derived, &Target::ping));

    EXPECT_EQ(target.calls, (std::vector<QString>{"ping", "take cam", "take ", "srv admin pw", "other a b", "answer"}));
    // Every call ran in the scheduler's thread, which is the QCoreTaskScheduler object itself.
    for (QThread* thread : target.threads)
        EXPECT_EQ(thread, &scheduler);
}

TEST_F(FunctionTaskTest, CallWithoutQueueCallsNothing)
{
    // Without a queue, call returns the default result and runs nothing.
    QCoreFunction function(nullptr);
    EXPECT_FALSE(function.call(&target, &Target::ping));
    EXPECT_TRUE(target.calls.empty());
}

TEST_F(FunctionTaskTest, CallBehindALongTaskReturnsAfterBoth)
{
    block();
    std::atomic<int> result{-1};
    // call blocks until ping has run, and ping is queued behind the long task, so the call has to
    // come from another thread while this one opens the gate.
    std::thread caller([&] {
        QCoreFunction function(&scheduler);
        result = function.call(&target, &Target::ping) ? 1 : 0;
    });
    gate.release();
    caller.join();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(target.calls, (std::vector<QString>{"long", "ping"}));
}

TEST_F(FunctionTaskTest, ArgumentsAreCopiedWhenTheTaskIsBuilt)
{
    QString text = "before";
    QIfPtr<QCoreFunctionTask1<bool, Target, const QString&>> task(
        new QCoreFunctionTask1<bool, Target, const QString&>(&target, &Target::take, text));
    text = "after";
    scheduler.post(task.get());
    // kForever waits until the task has run; false would be returned only if it were given up.
    EXPECT_TRUE(task->wait(QCoreFunctionTaskBase<bool>::kForever, false));
    EXPECT_TRUE(task->isDone());
    EXPECT_EQ(target.calls, (std::vector<QString>{"take before"}));
}

TEST_F(FunctionTaskTest, CancelledBeforeItsTurnYieldsTheFallbackAndCallsNothing)
{
    block();
    QIfPtr<QCoreFunctionTask0<bool, Target>> task(new QCoreFunctionTask0<bool, Target>(&target, &Target::ping));
    scheduler.post(task.get());
    // Cancelled while still waiting behind the long task, so wait returns the fallback at once.
    task->cancel();
    EXPECT_FALSE(task->wait(QCoreFunctionTaskBase<bool>::kForever, false));
    gate.release();

    // The task still takes its turn; it only marks itself done.
    QCoreFunction function(&scheduler);
    // This call runs after the cancelled task's turn, so by the time it returns, that turn has
    // passed.
    EXPECT_EQ(function.call(&target, &Target::answer), 42);
    EXPECT_TRUE(task->isDone());
    EXPECT_EQ(target.calls, (std::vector<QString>{"long", "answer"}));
}

TEST_F(FunctionTaskTest, CancelWakesAWaitingCaller)
{
    block();
    QIfPtr<QCoreFunctionTask0<int, Target>> task(new QCoreFunctionTask0<int, Target>(&target, &Target::answer));
    scheduler.post(task.get());
    std::atomic<int> result{0};
    // The caller blocks in wait until cancel wakes it with its fallback of -1.
    std::thread caller([&] { result = task->wait(QCoreFunctionTaskBase<int>::kForever, -1); });
    task->cancel();
    caller.join();
    EXPECT_EQ(result, -1);
    gate.release();
}

TEST_F(FunctionTaskTest, ClearingTheQueueWakesCallersOfDroppedCalls)
{
    block();
    // One immediate and one timed call, both waited for without a limit.
    QIfPtr<QCoreFunctionTask0<int, Target>> now(new QCoreFunctionTask0<int, Target>(&target, &Target::answer));
    QIfPtr<QCoreFunctionTask0<int, Target>> later(new QCoreFunctionTask0<int, Target>(&target, &Target::answer));
    scheduler.post(now.get());
    // With a 60 s delay, the timed call cannot run before clear() drops it.
    scheduler.postDelayed(60000, later.get());
    std::atomic<int> first{0}, second{0};
    std::thread waiter1([&] { first = now->wait(QCoreFunctionTaskBase<int>::kForever, -1); });
    std::thread waiter2([&] { second = later->wait(QCoreFunctionTaskBase<int>::kForever, -2); });
    // clear() drops both posted calls and wakes their waiters; the fallbacks -1 and -2 are
    // distinct, so each result can be traced to its waiter.
    scheduler.clear();
    waiter1.join();
    waiter2.join();
    EXPECT_EQ(first, -1);
    EXPECT_EQ(second, -2);
    gate.release();
    // This ping runs after the long task; if a dropped call had run, an "answer" entry would
    // appear before it.
    QCoreFunction(&scheduler).call(&target, &Target::ping);
    EXPECT_EQ(target.calls, (std::vector<QString>{"long", "ping"})) << "a dropped call must never run";
}

TEST_F(FunctionTaskTest, WaitRunsOutIntoTheFallback)
{
    block();
    QIfPtr<QCoreFunctionTask0<int, Target>> task(new QCoreFunctionTask0<int, Target>(&target, &Target::answer));
    scheduler.post(task.get());
    // The scheduler is still blocked, so the 20 ms wait runs out, gives the fallback and leaves
    // the task not done.
    EXPECT_EQ(task->wait(20, -1), -1);
    EXPECT_FALSE(task->isDone());
    gate.release();
    // Once the gate opens, the task runs and the unlimited wait returns answer's 42.
    EXPECT_EQ(task->wait(QCoreFunctionTaskBase<int>::kForever, -1), 42);
    // Once done, even a zero wait gives the result.
    EXPECT_EQ(task->wait(0, -1), 42);
}

// Wakes the task's waiters without anything having happened, as a spurious
// wake-up of the wait condition would.
class PokedTask final : public QCoreFunctionTask0<int, Target>
{
public:
    using QCoreFunctionTask0::QCoreFunctionTask0;
    // Takes the task's own mutex and wakes every waiter on its condition without setting a result.
    void poke()
    {
        QMutexLocker lock(&m_mutex);
        m_condition.wakeAll();
    }
};

TEST_F(FunctionTaskTest, SpuriousWakeUpNeverHandsBackAnUnsetResult)
{
    QIfPtr<PokedTask> task(new PokedTask(&target, &Target::answer));
    QSemaphore waiting;
    std::atomic<bool> returned{false};
    std::atomic<int> result{0};
    std::thread caller([&] {
        // Signals before entering wait, so the first pokes may come too early; the loop keeps
        // poking until wait has had many chances to be woken.
        waiting.release();
        result = task->wait(QCoreFunctionTaskBase<int>::kForever, -1);
        returned = true;
    });
    ASSERT_TRUE(waiting.tryAcquire(1, 10000));
    // Each poke that finds the caller inside its wait wakes it; it must go
    // back to waiting rather than return the unset result.
    for (int i = 0; i < 2000 && !returned; ++i) {
        task->poke();
        QThread::yieldCurrentThread();
    }
    // No wake-up without a result made wait return.
    EXPECT_FALSE(returned);
    // Running the task directly in the test thread sets the result and releases the caller with
    // 42.
    task->execute();
    caller.join();
    EXPECT_EQ(result, 42);
}

TEST_F(FunctionTaskTest, AnswersItsIdentifiers)
{
    QIfPtr<QCoreFunctionTask0<bool, Target>> task(new QCoreFunctionTask0<bool, Target>(&target, &Target::ping));
    void* out = nullptr;
    // The task answers IfTaskCancellable and IfUnknownObject, each with a reference that is
    // released by hand.
    ASSERT_TRUE(task->query(IfTaskCancellable::IID, &out));
    EXPECT_EQ(out, static_cast<IfTaskCancellable*>(task.get()));
    static_cast<IfTaskCancellable*>(out)->decRef();
    ASSERT_TRUE(task->query(IfUnknownObject::IID, &out));
    static_cast<IfTaskCancellable*>(out)->decRef();
    // IfTask is not answered, and the out pointer is set to null.
    EXPECT_FALSE(task->query(IfTask::IID, &out));
    EXPECT_EQ(out, nullptr);
}

} // namespace
