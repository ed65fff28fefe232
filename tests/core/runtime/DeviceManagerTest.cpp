/*
 * Checks when the device manager and its devices send change notifications on a manually advanced
 * scheduler. Device additions and removals are gathered into one manager notification a second
 * after the first change, and each device gathers its own changes into one per device. A
 * connected-state change goes out at once through the manager. Further tests cover a removed
 * device kept alive by a pending notification, one released when the scheduler drops its tasks,
 * and the manager the application runs on its real scheduler thread.
 */
#include "ManualTaskScheduler.h"
#include "NotifyJournal.h"
#include "QDeviceInfo.h"
#include "QDeviceManager.h"
#include "QApp.h"
#include "QIfPtr.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {

class DeviceManagerTest : public ::testing::Test
{
public:
    // Adopts the single reference the manager hands out, so the holder's release balances it; an
    // empty name leaves the holder empty.
    QIfPtr<IfDeviceInfo> device(const QString& name)
    {
        IfDeviceInfo* out = nullptr;
        m_manager.device(name, &out);
        QIfPtr<IfDeviceInfo> held;
        held.adopt(out);
        return held;
    }

    ManualTaskScheduler m_scheduler;
    QDeviceManager m_manager{&m_scheduler};
    // Declared after the manager because it subscribes to the manager's notifier when built; every
    // test starts with this journal listening.
    NotifyJournal m_managerJournal{m_manager.changeNotify()};
};

TEST_F(DeviceManagerTest, AdditionsAndRemovalsAreGatheredForOneSecond)
{
    struct Case
    {
        const char* what;
        std::function<void(DeviceManagerTest&)> steps;
        int flags;
    };
    // Flag 8 marks an addition, 4 a removal, and 12 both. The cases run in order on one manager,
    // so 'found again' asks for devices that already exist and removes an unknown name, leaving
    // nothing to report. 'removed' drops a.1, left over from the first case.
    const Case cases[] = {
        {"three added", [](DeviceManagerTest& t) { t.device("a.1"); t.device("a.2"); t.device("a.3"); }, 8},
        {"added and removed", [](DeviceManagerTest& t) { t.device("b.1"); t.m_manager.removeDevice("b.1"); }, 12},
        {"found again", [](DeviceManagerTest& t) { t.device("a.1"); t.device("a.2"); t.m_manager.removeDevice("x"); }, 0},
        {"removed", [](DeviceManagerTest& t) { t.m_manager.removeDevice("a.1"); }, 4},
    };
    for (const Case& c : cases) {
        m_managerJournal.clear();
        c.steps(*this);
        // Nothing is sent 999 ms after the change; the 1000th millisecond delivers the gathered
        // flags.
        m_scheduler.advance(999);
        EXPECT_EQ(m_managerJournal.count(), 0) << c.what;
        m_scheduler.advance(1);
        if (c.flags == 0) {
            EXPECT_EQ(m_managerJournal.count(), 0) << c.what;
            continue;
        }
        ASSERT_EQ(m_managerJournal.count(), 1) << c.what;
        // Manager-level additions and removals carry no device object and value 0.
        EXPECT_EQ(m_managerJournal.entries()[0].object, nullptr);
        EXPECT_EQ(m_managerJournal.entries()[0].data, c.flags) << c.what;
        EXPECT_EQ(m_managerJournal.entries()[0].value, 0);
    }
    // Nothing is left armed, and the empty name creates nothing.
    IfDeviceInfo* out = nullptr;
    // An empty name leaves the output null and arms nothing, so five seconds later the journal
    // still holds only the removal from the last case.
    m_manager.device("", &out);
    EXPECT_EQ(out, nullptr);
    m_scheduler.advance(5000);
    EXPECT_EQ(m_managerJournal.count(), 1);
}

TEST_F(DeviceManagerTest, DeviceChangesAreGatheredPerDevice)
{
    const QIfPtr<IfDeviceInfo> first = device("ovra.001");
    const QIfPtr<IfDeviceInfo> second = device("ovra.002");
    // Lets the two additions fire first, so the manager journal afterwards holds only device
    // changes.
    m_scheduler.advance(1000);
    m_managerJournal.clear();
    NotifyJournal firstJournal(first->changeNotify());
    NotifyJournal secondJournal(second->changeNotify());

    // t = 1000: the first device fills itself; the second follows later.
    first->setText("One");
    first->setKindChannels("video", QBitArray(4, true), 1);
    first->setChannelName("video", 2, "Gate");
    // Data 48 is 16 plus 32. The channel name brings 32, which the later Yard rename sends alone,
    // and repeating an identical name adds no flag.
    first->setChannelName("video", 2, "Gate");   // unchanged: nothing gathered
    m_scheduler.advance(400);
    // At t = 1400 the second device arms a second of its own, due at t = 2400, independent of the
    // first device's.
    second->setKindText("audio", "Audio");
    m_scheduler.advance(599);
    EXPECT_EQ(firstJournal.count(), 0);

    m_scheduler.advance(1);   // t = 2000
    EXPECT_EQ(firstJournal.data(), std::vector<int>({48}));
    EXPECT_EQ(firstJournal.entries()[0].object, first.get());
    EXPECT_EQ(secondJournal.count(), 0);
    // The manager repeats the device's notification with the device.
    ASSERT_EQ(m_managerJournal.count(), 1);
    EXPECT_EQ(m_managerJournal.entries()[0].object, first.get());
    EXPECT_EQ(m_managerJournal.entries()[0].data, 48);

    m_scheduler.advance(400);   // t = 2400
    EXPECT_EQ(secondJournal.data(), std::vector<int>({16}));
    EXPECT_EQ(m_managerJournal.data(), std::vector<int>({48, 16}));

    // Once sent, the next change arms a new second of its own.
    first->setChannelName("video", 2, "Yard");
    m_scheduler.advance(999);
    EXPECT_EQ(firstJournal.count(), 1);
    m_scheduler.advance(1);
    EXPECT_EQ(firstJournal.data(), std::vector<int>({48, 32}));
    // No task remains scheduled once both gatherings have been sent.
    EXPECT_EQ(m_scheduler.pending(), 0);
}

TEST_F(DeviceManagerTest, ConnectedStateIsReportedAtOnce)
{
    const QIfPtr<IfDeviceInfo> ovra = device("ovra.001");
    NotifyJournal deviceJournal(ovra->changeNotify());
    m_managerJournal.clear();

    // Connected state reaches the manager immediately with flag 1, and repeating the same state is
    // reported again.
    ovra->setConnected(false);
    ovra->setConnected(false);
    ASSERT_EQ(m_managerJournal.count(), 2);
    EXPECT_EQ(m_managerJournal.entries()[0].object, ovra.get());
    EXPECT_EQ(m_managerJournal.data(), std::vector<int>({1, 1}));
    // The device's own notifier is not told, and nothing was armed by it.
    m_scheduler.advance(1000);
    EXPECT_EQ(deviceJournal.count(), 0);
    // The 8 is the addition of ovra.001, armed when the test first created it; the journal was
    // cleared before that second ran out.
    EXPECT_EQ(m_managerJournal.data(), std::vector<int>({1, 1, 8}));
}

TEST_F(DeviceManagerTest, PendingNotificationKeepsARemovedDevice)
{
    IfDeviceInfo* raw = nullptr;
    {
        const QIfPtr<IfDeviceInfo> ovra = device("ovra.001");
        raw = ovra.get();
        ovra->setText("One");
        // The text change is still armed at removal. The manager's addition and removal fall in
        // the same second and merge into 12.
        m_manager.removeDevice("ovra.001");
    }
    // Every holder let go; the armed notification still runs on a live device.
    m_scheduler.advance(1000);
    const std::vector<NotifyJournal::Entry> entries = m_managerJournal.entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].object, nullptr);
    EXPECT_EQ(entries[0].data, 12);
    // The device notification still names the removed device's address, after its last holder has
    // gone.
    EXPECT_EQ(entries[1].object, raw);
    EXPECT_EQ(entries[1].data, 16);
}

TEST_F(DeviceManagerTest, DroppedNotificationReleasesTheDevice)
{
    {
        const QIfPtr<IfDeviceInfo> ovra = device("ovra.001");
        ovra->addExtraItem("x", "X", "x");
        m_manager.removeDevice("ovra.001");
    }
    // A scheduler that is cleared without running frees the device (the
    // sanitizer run would report a leak otherwise).
    m_scheduler.drop();
    m_scheduler.advance(2000);
    EXPECT_EQ(m_managerJournal.count(), 0);
}

} // namespace

namespace {

// The application builds the device manager on its task scheduler, whose
// thread sends the gathered notifications.
TEST(DeviceManagerAppTest, AppOffersTheManagerOnItsTaskScheduler)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Log files go under the temporary directory and are removed with it.
    QApp app(dir.path(), {"kov", "-log_path", dir.filePath("logs")}, 0);
    IfDeviceManager* manager = app.deviceManager();
    ASSERT_NE(manager, nullptr);
    void* out = nullptr;
    // Querying the manager's own interface id answers with the same pointer.
    EXPECT_TRUE(manager->query(IfDeviceManager::IID, &out));
    EXPECT_EQ(out, manager);

    NotifyJournal journal(manager->changeNotify());
    // The scheduler thread starts only after the journal subscribes, so the addition notification
    // cannot be missed.
    app.taskSchedulerThread()->start(QThread::InheritPriority);
    IfDeviceInfo* device = nullptr;
    manager->device("ovra.001", &device);
    ASSERT_NE(device, nullptr);
    QIfPtr<IfDeviceInfo> held;
    held.adopt(device);

    QDeadlineTimer deadline(10000);
    // Polls in 5 ms steps for up to 10 s, since the scheduler thread sends the notification about
    // a second after the device is created.
    while (journal.count() == 0 && !deadline.hasExpired())
        QThread::msleep(5);
    EXPECT_EQ(journal.data(), std::vector<int>({8}));
    // Stops the scheduler thread before the test's locals go out of scope.
    app.stopTaskScheduler();
}

} // namespace
