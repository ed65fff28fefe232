#include "IfTask.h"
#include "QCoreFunction.h"
#include "QCoreRefCounted.h"
#include "QIfPtr.h"
#include "QKovTaskScheduler.h"
#include "QTaskEvent.h"
#include "TestThreadCall.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// What happened around one scheduler, in order: "E" a posted-task event,
// "D" a timed event, "T" the timer firing, and each task's name with the
// time it ran and its thread.
class Journal : public QObject
{
public:
    explicit Journal(QKovTaskScheduler* scheduler) : m_scheduler(scheduler)
    {
        m_clock.start();
        scheduler->installEventFilter(this);
        if (QTimer* timer = scheduler->findChild<QTimer*>())
            timer->installEventFilter(this);
    }

    void add(const QString& entry, qint64* at = nullptr)
    {
        QMutexLocker lock(&m_mutex);
        m_entries << entry;
        if (at)
            *at = m_clock.elapsed();
        if (QThread::currentThread() != m_scheduler->thread())
            m_wrongThread = true;
    }

    // The times are taken from here on: the posting worker calls it, so
    // that a thread slow to start on a loaded machine does not count.
    void restartClock()
    {
        QMutexLocker lock(&m_mutex);
        m_clock.restart();
    }

    // The entries in order; without the timer's firings when asked.
    QString sequence(bool withTimer = true) const
    {
        QMutexLocker lock(&m_mutex);
        QStringList entries = m_entries;
        if (!withTimer)
            entries.removeAll(QStringLiteral("T"));
        return entries.join(' ');
    }

    int tasksRun() const
    {
        QMutexLocker lock(&m_mutex);
        int n = 0;
        for (const QString& e : m_entries)
            n += (e == "E" || e == "D" || e == "T") ? 0 : 1;
        return n;
    }

    bool wrongThread() const
    {
        QMutexLocker lock(&m_mutex);
        return m_wrongThread;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_scheduler && event->type() == QTaskEvent::eventType())
            add(static_cast<QTaskEvent*>(event)->due() <= 0 ? "E" : "D");
        else if (watched != m_scheduler && event->type() == QEvent::Timer)
            add("T");
        return false;
    }

private:
    QKovTaskScheduler* m_scheduler;
    mutable QMutex m_mutex;
    QStringList m_entries;
    QElapsedTimer m_clock;
    bool m_wrongThread = false;
};

// A task that writes its name into the journal and may run an action.
class NamedTask final : public QCoreRefCounted<IfTask>
{
public:
    NamedTask(Journal* journal, const QString& name, std::function<void()> action = {})
        : m_journal(journal), m_name(name), m_action(std::move(action))
    {
    }

    bool query(const Uuid&, void**) override { return false; }
    void execute() override
    {
        m_journal->add(m_name, &m_ranAt);
        if (m_action)
            m_action();
    }

    qint64 ranAt() const { return m_ranAt; }

private:
    Journal* m_journal;
    QString m_name;
    std::function<void()> m_action;
    qint64 m_ranAt = -1;
};

using Task = QIfPtr<NamedTask>;

struct TimedRun
{
    const char* task;
    qint64 from;
    qint64 to;
};

struct ScheduleCase
{
    const char* name;
    // Posts the case's tasks from a worker; returns them by name.
    std::function<QMap<QString, Task>(QKovTaskScheduler*, Journal*)> post;
    int tasks;
    // The events and tasks in the order promised. For timed tasks the
    // timer's firings are left out: a task already due when the GUI thread
    // reaches its event (a loaded machine) runs from the event itself.
    const char* sequence;
    bool withTimer;
    std::vector<TimedRun> times;
};

} // namespace

TEST(KovTaskScheduler, RunsEveryTaskInItsThreadInTheOrderAndAtTheTimesGiven)
{
    const ScheduleCase cases[] = {
        {"three posts run in the first event's pass, in posting order",
         [](QKovTaskScheduler* s, Journal* j) {
             QMap<QString, Task> t{{"A", Task(new NamedTask(j, "A"))},
                                   {"B", Task(new NamedTask(j, "B"))},
                                   {"C", Task(new NamedTask(j, "C"))}};
             fromWorker([&] {
                 s->post(t["A"].get());
                 s->post(t["B"].get());
                 s->post(t["C"].get());
             });
             return t;
         },
         3, "E A B C E E", true, {}},
        {"500 then 100 ms: two timed events, B first",
         [](QKovTaskScheduler* s, Journal* j) {
             QMap<QString, Task> t{{"A", Task(new NamedTask(j, "A"))}, {"B", Task(new NamedTask(j, "B"))}};
             fromWorker([&] {
                 j->restartClock();
                 s->postDelayed(500, t["A"].get());
                 s->postDelayed(100, t["B"].get());
             });
             return t;
         },
         2, "D D B A", false, {{"B", 90, 450}, {"A", 490, 1200}}},
        {"100 then 500 ms: one timed event, the timer restarted for B",
         [](QKovTaskScheduler* s, Journal* j) {
             QMap<QString, Task> t{{"A", Task(new NamedTask(j, "A"))}, {"B", Task(new NamedTask(j, "B"))}};
             fromWorker([&] {
                 j->restartClock();
                 s->postDelayed(100, t["A"].get());
                 s->postDelayed(500, t["B"].get());
             });
             return t;
         },
         2, "D A B", false, {{"A", 90, 450}, {"B", 490, 1200}}},
        {"0 ms runs from the event without the timer",
         [](QKovTaskScheduler* s, Journal* j) {
             QMap<QString, Task> t{{"A", Task(new NamedTask(j, "A"))}};
             fromWorker([&] { s->postDelayed(0, t["A"].get()); });
             return t;
         },
         1, "D A", true, {}},
        {"a task posted while the pass runs joins the same pass",
         [](QKovTaskScheduler* s, Journal* j) {
             QMap<QString, Task> t;
             t["C"] = Task(new NamedTask(j, "C"));
             IfTask* c = t["C"].get();
             t["A"] = Task(new NamedTask(j, "A", [s, c] { s->post(c); }));
             t["B"] = Task(new NamedTask(j, "B"));
             fromWorker([&] {
                 s->post(t["A"].get());
                 s->post(t["B"].get());
             });
             return t;
         },
         3, "E A B C E E", true, {}},
    };
    for (const ScheduleCase& c : cases) {
        SCOPED_TRACE(c.name);
        QKovTaskScheduler scheduler;
        Journal journal(&scheduler);
        const QMap<QString, Task> tasks = c.post(&scheduler, &journal);
        EXPECT_TRUE(QTest::qWaitFor([&] { return journal.tasksRun() == c.tasks; }, 5000));
        // Whatever is still posted arrives and runs nothing more.
        QTest::qWait(50);
        EXPECT_EQ(QString(c.sequence), journal.sequence(c.withTimer));
        EXPECT_FALSE(journal.wrongThread());
        for (const TimedRun& run : c.times) {
            const qint64 at = tasks[run.task]->ranAt();
            EXPECT_GE(at, run.from) << run.task;
            EXPECT_LT(at, run.to) << run.task;
        }
        EXPECT_FALSE(scheduler.findChild<QTimer*>()->isActive());
        // Each task ran once and was released by the scheduler.
        for (const Task& task : tasks)
            EXPECT_EQ(1, task->refCount());
    }
}

TEST(KovTaskScheduler, DeletedWithTasksQueuedReleasesThemUnrunAndEndsAWaitingCall)
{
    struct Answer
    {
        int value() { return 42; }
    } answer;

    auto* scheduler = new QKovTaskScheduler;
    Journal journal(scheduler);
    Task posted(new NamedTask(&journal, "posted"));
    Task delayed(new NamedTask(&journal, "delayed"));
    scheduler->post(posted.get());
    scheduler->postDelayed(100, delayed.get());

    // A worker calls into the GUI thread and waits for the result. Its
    // wake-up event is held back, so the call stays queued.
    struct HoldBack : QObject
    {
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() != QTaskEvent::eventType())
                return false;
            ++held;
            return true;
        }
        int held = 0;
    } holdBack;
    scheduler->installEventFilter(&holdBack);

    int result = -1;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        QCoreFunction call(scheduler);
        result = call.call(&answer, &Answer::value);
    }));
    worker->start();
    // The posted task's event and the worker's call's event.
    ASSERT_TRUE(QTest::qWaitFor([&] { return holdBack.held >= 3; }, 5000));

    delete scheduler;
    // The call was cancelled, so the worker gets its fallback, not a hang.
    ASSERT_TRUE(worker->wait(5000));
    EXPECT_EQ(0, result);
    EXPECT_EQ(QString(), journal.sequence());
    EXPECT_EQ(1, posted->refCount());
    EXPECT_EQ(1, delayed->refCount());
}

TEST(KovTaskScheduler, AnswersOnlyItsOwnInterfaces)
{
    QKovTaskScheduler scheduler;
    IfTaskScheduler* part = &scheduler;
    struct Case
    {
        const Uuid* id;
        bool answered;
    };
    const Case cases[] = {
        {&IfUnknownInterface::IID, true},
        {&IfTaskScheduler::IID, true},
        {&IfTaskQueue::IID, false},
        {&IfUnknownObject::IID, false},
        {&IfTask::IID, false},
    };
    for (const Case& c : cases) {
        void* out = &out;
        EXPECT_EQ(c.answered, scheduler.query(*c.id, &out)) << c.id->toString().toStdString();
        EXPECT_EQ(c.answered ? static_cast<void*>(part) : nullptr, out);
    }
    EXPECT_EQ(part, qobject_cast<IfTaskScheduler*>(&scheduler));
    EXPECT_EQ(static_cast<void*>(part), scheduler.qt_metacast("IfTaskScheduler"));
    EXPECT_EQ(static_cast<void*>(&scheduler), scheduler.qt_metacast("QKovTaskScheduler"));
    EXPECT_FALSE(scheduler.post(nullptr));
    EXPECT_FALSE(scheduler.postDelayed(10, nullptr));
}
