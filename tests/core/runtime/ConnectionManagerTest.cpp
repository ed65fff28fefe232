/*
 * Tests QCoreConnectionManager on its own with a running task scheduler and a journal. The journal
 * is both the manager's observer and the target of its connected, changed and disconnecting
 * notifications. Each journal entry records the step, the manager's state and connection id at
 * that moment, and the calling thread. The tests take the entries after each connect or disconnect
 * to check the order and thread of the steps, that a repeated connect or disconnect changes
 * nothing, and how the manager answers interface queries.
 */
#include "PluginTestSupport.h"

#include "IfNotify.h"
#include "QCoreCallbackDirectEmpty.h"
#include "QCoreConnectionManager.h"
#include "QCoreConnectionManagerObserver.h"
#include "QCoreTaskScheduler.h"
#include "QIfPtr.h"

#include <QMutex>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Journals the observer's steps and the three notifications with what the
// manager reports at that moment, and the thread each ran in.
class ConnectionJournal final : public QCoreConnectionManagerObserver
{
public:
    void onConnected() override { add("onConnected"); }
    void onDisconnected() override { add("onDisconnected"); }
    void connected() { add("connected"); }
    void changed() { add("changed"); }
    void disconnecting() { add("disconnecting"); }

    // Returns and clears the entries under the mutex, so each check sees only what happened since
    // the previous take.
    QStringList take()
    {
        QMutexLocker lock(&m_mutex);
        return std::exchange(m_entries, QStringList());
    }
    // Returns a copy made under the lock.
    QList<QThread*> threads()
    {
        QMutexLocker lock(&m_mutex);
        return m_threads;
    }

    // Must be set before any step fires, because add reads the manager's state; SetUp sets it
    // first.
    QCoreConnectionManager* manager = nullptr;

private:
    // State and id are read before the lock is taken; after a disconnect this produces "changed
    // state=0 id=".
    void add(const QString& what)
    {
        const QString entry =
            QString("%1 state=%2 id=%3").arg(what).arg(manager->state()).arg(manager->connectionId());
        // Steps run in the scheduler thread while the test thread calls take, so both sides lock.
        QMutexLocker lock(&m_mutex);
        m_entries.append(entry);
        m_threads.append(QThread::currentThread());
    }

    QMutex m_mutex;
    QStringList m_entries;
    QList<QThread*> m_threads;
};

using JournalCallback = QCoreCallbackDirectEmpty<ConnectionJournal>;

class ConnectionManager : public ::testing::Test
{
protected:
    // The manager pointer is set, the scheduler is started, and only then are the three callbacks
    // attached.
    void SetUp() override
    {
        journal.manager = &manager;
        scheduler.start();
        callbacks = {QIfPtr<IfCallback>(new JournalCallback(manager.connectedNotify(), &journal, &ConnectionJournal::connected)),
                     QIfPtr<IfCallback>(new JournalCallback(manager.changeNotify(), &journal, &ConnectionJournal::changed)),
                     QIfPtr<IfCallback>(
                         new JournalCallback(manager.disconnectingNotify(), &journal, &ConnectionJournal::disconnecting))};
    }

    void TearDown() override
    {
        // Callbacks are detached before the scheduler stops.
        for (auto& callback : callbacks)
            static_cast<JournalCallback*>(callback.get())->disconnect();
        scheduler.stop();
    }

    // Declared before the manager, which is constructed with the scheduler's and the journal's
    // addresses.
    QCoreTaskScheduler scheduler;
    ConnectionJournal journal;
    // The journal is passed as the manager's observer.
    QCoreConnectionManager manager{&scheduler, &journal};
    std::vector<QIfPtr<IfCallback>> callbacks;
};

} // namespace

TEST_F(ConnectionManager, StepsRunInTheSchedulerThreadInTheirOrderEveryTime)
{
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(manager.connect("site1", "operator", "secret")) << round;
        // onConnected comes before both notifications, and all of them already see state 1 with id
        // site1.
        EXPECT_EQ((QStringList{"onConnected state=1 id=site1", "connected state=1 id=site1",
                               "changed state=1 id=site1"}),
                  journal.take())
            << round;
        EXPECT_TRUE(manager.isConnected());

        // On disconnect, the observer and the disconnecting notification run before the state is
        // cleared; only changed sees state 0.
        ASSERT_TRUE(manager.disconnect()) << round;
        // The observer's steps still see the connection they take down.
        EXPECT_EQ((QStringList{"disconnecting state=1 id=site1", "onDisconnected state=1 id=site1",
                               "changed state=0 id="}),
                  journal.take())
            << round;
        EXPECT_FALSE(manager.isConnected());
        EXPECT_EQ(0, manager.state());
        EXPECT_TRUE(manager.connectionId().isEmpty());
        // Login and password stay for the next connect.
        EXPECT_EQ("operator", manager.login());
        EXPECT_EQ("secret", manager.password());
    }
    // Every step ran in the scheduler, which is itself the thread that entries are compared
    // against.
    for (QThread* thread : journal.threads())
        EXPECT_EQ(&scheduler, thread);
}

TEST_F(ConnectionManager, ConnectWhileConnectedAndDisconnectWhileNotChangeNothing)
{
    // A disconnect before any connect fails and journals nothing.
    EXPECT_FALSE(manager.disconnect()) << "right after construction";
    EXPECT_TRUE(journal.take().isEmpty());

    ASSERT_TRUE(manager.connect("site1", "operator", "secret"));
    journal.take();
    // A second connect fails and keeps the first connection's id, login and password.
    EXPECT_FALSE(manager.connect("site2", "other", "word"));
    EXPECT_TRUE(journal.take().isEmpty());
    EXPECT_EQ("site1", manager.connectionId());
    EXPECT_EQ("operator", manager.login());
    EXPECT_EQ("secret", manager.password());

    ASSERT_TRUE(manager.disconnect());
    journal.take();
    // A second disconnect fails and journals nothing.
    EXPECT_FALSE(manager.disconnect());
    EXPECT_TRUE(journal.take().isEmpty());
}

TEST_F(ConnectionManager, AnswersItsInterfacesCountingThroughItsOwnSlots)
{
    void* out = nullptr;
    // Both interface ids give back the same IfConnectionManager address.
    for (const Uuid* id : {&IfConnectionManager::IID, &IID_IfUnknownObject}) {
        ASSERT_TRUE(manager.query(*id, &out));
        EXPECT_EQ(static_cast<void*>(static_cast<IfConnectionManager*>(&manager)), out);
        // A member of the application object: the last release deletes nothing.
        EXPECT_EQ(1, static_cast<IfConnectionManager*>(out)->decRef());
    }
    // An unsupported id fails and sets the out pointer to null.
    EXPECT_FALSE(manager.query(IfUnknownInterface::IID, &out));
    EXPECT_EQ(nullptr, out);
    // A null out pointer makes the query fail.
    EXPECT_FALSE(manager.query(IfConnectionManager::IID, nullptr));
}
