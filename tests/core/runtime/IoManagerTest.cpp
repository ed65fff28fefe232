/*
 * Tests QIoManager, a registry that files allocators under an interface identifier and a
 * registration name and creates message objects through them. registerAllocator hands each
 * allocator to the manager. A later registration under an existing key takes that key only, and
 * the manager deletes every allocator it was given, whether filed or displaced. After close,
 * allocation keeps serving what was filed, and a new registration deletes its allocator instead of
 * filing it. deleteAllocators deletes and forgets them all. The last test drives the same
 * lifecycle through QApp's start and stop sequences.
 */
#include "MsgTestTypes.h"
#include "QApp.h"
#include "QIfPtr.h"
#include "QIoAllocator.h"
#include "QIoManager.h"
#include "CoreTestWait.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

using namespace msgtest;

namespace {

// Count of live CountingAllocator instances, shared by all tests. Each test that reads it resets
// it first.
std::atomic<int> allocatorsAlive{0};

// An allocator of T that counts its live instances, to see which ones the
// manager deletes.
template <class T>
class CountingAllocator final : public IfIoAllocator
{
public:
    // Construction and destruction are the only extra effects. Query and creation are forwarded
    // unchanged to a plain QIoAllocator.
    CountingAllocator() { ++allocatorsAlive; }
    ~CountingAllocator() override { --allocatorsAlive; }
    bool query(const Uuid& id, void** out) override { return m_inner.query(id, out); }
    bool create(void** out) override { return m_inner.create(out); }

private:
    QIoAllocator<T> m_inner;
};

// Files a new allocator for T under its interface identifier and its registrationName. The manager
// owns the allocator from then on.
template <class T>
void registerType(QIoManager& manager)
{
    manager.registerAllocator(T::Interface::IID, T::registrationName(), new QIoAllocator<T>);
}

// What allocate made: its registration name and interface, or nothing.
struct Made
{
    bool ok;
    std::string name;
    // Points to the identifier the created message reports. It is null when ok is false.
    const Uuid* iid;
};

// Allocates by name or by identifier and looks at the result.
template <class Key>
Made allocate(IfIoManager* manager, const Key& key)
{
    void* out = nullptr;
    // On failure the result is empty and out is not read.
    if (!manager->allocate(key, &out))
        return {false, {}, nullptr};
    // Every message interface begins with its IfMsgBase part.
    auto* message = static_cast<IfMsgBase*>(out);
    // Name and identifier are read before the reference is dropped, because a decRef to 0 ends the
    // object.
    Made made{true, message->name(), message->iid()};
    EXPECT_EQ(message->decRef(), 0) << made.name; // the caller held the only reference
    return made;
}

TEST(IoManagerTest, AllocatesByRegistrationNameAndByIdentifier)
{
    QIoManager manager;
    registerType<QLoginCmd>(manager);
    registerType<QPtzMoveMsg>(manager);
    registerType<QGetSchedulerTasks>(manager);

    struct Case
    {
        const char* name; // by name when set, else by id
        const Uuid* id;
        bool ok;
        // The identifier the created message must report, checked only when ok is set.
        const Uuid* iid;
    };
    // Lookups by a registered name or identifier succeed. A differently cased name, the class
    // name, the empty name, an unregistered identifier and a base interface's identifier all fail.
    const std::vector<Case> cases{
        {"LoginCmd", nullptr, true, &IfLoginCmd::IID},
        {"PtzMoveMsg", nullptr, true, &IfPtzMoveMsg::IID},
        {"GetSchedulerTasks", nullptr, true, &IfGetSchedulerTasks::IID},
        {nullptr, &IfLoginCmd::IID, true, &IfLoginCmd::IID},
        {nullptr, &IfPtzMoveMsg::IID, true, &IfPtzMoveMsg::IID},
        {"logincmd", nullptr, false, nullptr},  // exact, case-sensitive
        {"QLoginCmd", nullptr, false, nullptr}, // the class name is not the key
        {"", nullptr, false, nullptr},
        {nullptr, &IfCountedCmd::IID, false, nullptr},
        {nullptr, &IfCmdBase::IID, false, nullptr}, // no fallback to a base
    };
    for (const Case& c : cases) {
        const std::string label = c.name ? c.name : c.id->toString().toStdString();
        // Starts at 1 rather than null, so a failed allocation is seen to leave out untouched,
        // unlike a failed query, which writes null.
        void* out = reinterpret_cast<void*>(1);
        // allocate is overloaded for a name and for an identifier.
        const bool ok = c.name ? manager.allocate(c.name, &out) : manager.allocate(*c.id, &out);
        if (!c.ok) {
            EXPECT_FALSE(ok) << label;
            EXPECT_EQ(out, reinterpret_cast<void*>(1)) << label; // untouched
            continue;
        }
        ASSERT_TRUE(ok) << label;
        auto* message = static_cast<IfMsgBase*>(out);
        EXPECT_EQ(*message->iid(), *c.iid) << label;
        // Each created object holds exactly one reference, the caller's.
        EXPECT_EQ(message->decRef(), 0) << label;
    }
    void* out = nullptr;
    // The cast picks the name overload. A null name fails.
    EXPECT_FALSE(manager.allocate(static_cast<const char*>(nullptr), &out));

    // The manager answers IfIoManager and IfUnknownInterface with itself. It refuses
    // IfUnknownObject and writes null, as the uncounted scheduler does.
    EXPECT_TRUE(manager.query(IfIoManager::IID, &out));
    EXPECT_EQ(out, static_cast<IfIoManager*>(&manager));
    EXPECT_TRUE(manager.query(IfUnknownInterface::IID, &out));
    EXPECT_FALSE(manager.query(IfUnknownObject::IID, &out));
    EXPECT_EQ(out, nullptr);
}

TEST(IoManagerTest, LaterRegistrationReplacesOnlyItsOwnKeys)
{
    allocatorsAlive = 0;
    {
        QIoManager manager;
        manager.registerAllocator(IfLoginCmd::IID, "LoginCmd", new CountingAllocator<QLoginCmd>);
        // Same name, different identifier: this registration takes the name LoginCmd, while
        // IfLoginCmd's identifier keeps the first allocator.
        manager.registerAllocator(IfCountedCmd::IID, "LoginCmd", new CountingAllocator<QCountedCmd>);

        Made made = allocate(&manager, "LoginCmd");
        ASSERT_TRUE(made.ok);
        EXPECT_EQ(*made.iid, IfCountedCmd::IID);
        made = allocate(&manager, IfLoginCmd::IID);
        ASSERT_TRUE(made.ok);
        EXPECT_EQ(*made.iid, IfLoginCmd::IID);
        // Both allocators are alive, because the first is still filed under its identifier.
        EXPECT_EQ(allocatorsAlive, 2);
    }
    EXPECT_EQ(allocatorsAlive, 0); // the replaced one is owned and deleted too
}

TEST(IoManagerTest, NullOutMakesNoObject)
{
    QIoManager manager;
    manager.registerAllocator(IfCountedCmd::IID, "CountedCmd", new QIoAllocator<QCountedCmd>);
    // alive counts live QCountedCmd objects. An unchanged count shows that a null out leaves no
    // object behind.
    const int before = QCountedCmd::alive;
    EXPECT_FALSE(manager.allocate("CountedCmd", nullptr));
    EXPECT_FALSE(manager.allocate(IfCountedCmd::IID, nullptr));
    EXPECT_EQ(QCountedCmd::alive, before);
}

TEST(IoManagerTest, ClosedRegistryServesWhatItHasAndTakesNothingNew)
{
    allocatorsAlive = 0;
    QIoManager manager;
    manager.registerAllocator(IfLoginCmd::IID, "LoginCmd", new CountingAllocator<QLoginCmd>);
    EXPECT_FALSE(manager.isClosed());
    manager.close();
    EXPECT_TRUE(manager.isClosed());

    manager.registerAllocator(IfPtzMoveMsg::IID, "PtzMoveMsg", new CountingAllocator<QPtzMoveMsg>);
    manager.registerAllocator(IfCountedCmd::IID, "LoginCmd", new CountingAllocator<QCountedCmd>);
    // Both late registrations are refused, even the one that reuses an existing name.
    EXPECT_EQ(allocatorsAlive, 1); // handed over after close: deleted, not filed

    void* out = nullptr;
    EXPECT_FALSE(manager.allocate("PtzMoveMsg", &out));
    EXPECT_FALSE(manager.allocate(IfPtzMoveMsg::IID, &out));
    // The identifier of the refused second registration was never filed.
    EXPECT_FALSE(manager.allocate(IfCountedCmd::IID, &out));
    // The name still maps to the allocator filed before close, so the refused same-name
    // registration did not displace it.
    const Made made = allocate(&manager, "LoginCmd");
    ASSERT_TRUE(made.ok);
    EXPECT_EQ(*made.iid, IfLoginCmd::IID);

    // After this, every allocator is deleted and every lookup fails.
    manager.deleteAllocators();
    EXPECT_EQ(allocatorsAlive, 0);
    EXPECT_FALSE(manager.allocate("LoginCmd", &out));
    EXPECT_FALSE(manager.allocate(IfLoginCmd::IID, &out));
}

// The application's start sequence closes registration; its stop sequence
// deletes the allocators.
TEST(IoManagerTest, AppClosesRegistrationWhenStartedAndDeletesAllocatorsWhenStopped)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QApp app(dir.path(), {"kov", "-log_path", dir.filePath("logs")}, 0);
    IfIoManager* manager = app.ioManager();
    ASSERT_NE(manager, nullptr);

    allocatorsAlive = 0;
    // Filed before the scheduler thread starts, while registration is still open.
    manager->registerAllocator(IfLoginCmd::IID, "LoginCmd", new CountingAllocator<QLoginCmd>);
    // Starting the scheduler thread runs the application's start sequence. waitUntil polls until
    // the app reports it has started.
    app.taskSchedulerThread()->start(QThread::InheritPriority);
    ASSERT_TRUE(coretest::waitUntil([&] { return app.isStarted(); }));

    // A name that no built-in plug-in files.
    manager->registerAllocator(IfPtzMoveMsg::IID, "LatePtzMoveMsg", new CountingAllocator<QPtzMoveMsg>);
    void* out = nullptr;
    // Registered after start, so the name was not filed.
    EXPECT_FALSE(manager->allocate("LatePtzMoveMsg", &out));
    EXPECT_TRUE(allocate(manager, "LoginCmd").ok);
    EXPECT_TRUE(allocate(manager, IfLoginCmd::IID).ok);

    // The stop sequence deletes every allocator, including the one filed by this test.
    app.stopTaskScheduler();
    EXPECT_EQ(allocatorsAlive, 0);
    EXPECT_FALSE(manager->allocate("LoginCmd", &out));
}

} // namespace
