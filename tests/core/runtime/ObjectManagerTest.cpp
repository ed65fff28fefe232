/*
 * Tests QCoreObjectManager, which files objects under names and builds a missing name on demand,
 * using three helpers. Thing counts its live instances, so a test can see whether the manager
 * still holds what it filed. CountingFactory records every name it is asked to build and can be
 * set to refuse. Managed writes each life-cycle call into a shared journal. The tests check which
 * names may be filed, which factory builds a missing name, concurrent first queries, the order of
 * init, start, stop and exit, the manager's own counting, and the same life cycle driven by QApp's
 * start sequence.
 */
#include "IfManagedObject.h"
#include "IfObjectFactory.h"
#include "IfObjectProxy.h"
#include "QApp.h"
#include "QCoreObjectManager.h"
#include "QCoreRefCounted.h"
#include "QIfPtr.h"
#include "QueryAnswer.h"
#include "CoreTestWait.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// A plain counted object that counts its live instances.
class Thing final : public QCoreRefCounted<IfUnknownObject>
{
public:
    // alive is one static counter shared by every test, so each test compares against the value it
    // read at its start, not against zero.
    Thing() { ++alive; }
    ~Thing() override { --alive; }
    // A null out answers false without touching anything. Only IfUnknownObject is handed out, with
    // a reference, and every other id goes to QueryAnswer::refuse.
    bool query(const Uuid& id, void** out) override
    {
        if (!out)
            return false;
        if (id == IfUnknownObject::IID)
            return QueryAnswer::giveCounted<IfUnknownObject>(out, this);
        return QueryAnswer::refuse(out);
    }

    // Atomic because the concurrency test builds Things on several threads at once.
    static inline std::atomic<int> alive{0};
};

// Builds Things and counts the names it was asked for; may refuse.
class CountingFactory final : public QCoreRefCounted<IfObjectFactory>
{
public:
    // With refuse set, create still records the name and then fails. This lets a test show that a
    // shorter prefix's factory is tried next.
    explicit CountingFactory(bool refuse = false) : m_refuse(refuse) {}
    bool query(const Uuid& id, void** out) override
    {
        if (!out)
            return false;
        if (id == IfUnknownObject::IID || id == IfObjectFactory::IID)
            return QueryAnswer::giveCounted<IfObjectFactory>(out, this);
        return QueryAnswer::refuse(out);
    }
    // The name is recorded before the refuse check, so even a refusing factory shows it was asked.
    // The new Thing starts with the QIfPtr's reference, and query adds one for out. When thing
    // leaves scope, the caller holds the only reference.
    bool create(const QString& name, void** out) override
    {
        {
            // Locked because the concurrency test calls create from eight threads.
            QMutexLocker lock(&m_mutex);
            m_asked.push_back(name.toStdString());
        }
        if (m_refuse)
            return false;
        QIfPtr<Thing> thing(new Thing);
        return thing->query(IfUnknownObject::IID, out);
    }
    // Returns a copy taken under the lock, so callers can compare it while other threads may still
    // be creating.
    std::vector<std::string> asked()
    {
        QMutexLocker lock(&m_mutex);
        return m_asked;
    }

private:
    const bool m_refuse;
    QMutex m_mutex;
    std::vector<std::string> m_asked;
};

// Writes every life-cycle call it receives into a shared journal.
class Managed final : public QCoreRefCounted<IfManagedObject>
{
public:
    // journal and seen point at test-owned storage, which must outlive the object. The manager may
    // keep the object until it is destroyed.
    Managed(std::vector<std::string>* journal, IfObjectManager** seen) : m_journal(journal), m_seen(seen) {}
    bool query(const Uuid& id, void** out) override
    {
        if (!out)
            return false;
        if (id == IfUnknownObject::IID || id == IfManagedObject::IID)
            return QueryAnswer::giveCounted<IfManagedObject>(out, this);
        return QueryAnswer::refuse(out);
    }
    // The manager given to init is written back through m_seen so the test can check that the
    // right one was passed. The name becomes the prefix of each later journal entry.
    void init(IfObjectManager* manager, const QString& name) override
    {
        *m_seen = manager;
        m_name = name.toStdString();
        add("init");
    }
    void start() override { add("start"); }
    void stop() override { add("stop"); }
    void exit() override { add("exit"); }

private:
    // Entries read "name:step", for example "a:start".
    void add(const char* step) { m_journal->push_back(m_name + ":" + step); }

    std::vector<std::string>* m_journal;
    IfObjectManager** m_seen;
    std::string m_name;
};

// Accepted names are the empty name and names made of letters, digits, underscores and dots.
// Rejected are a name already taken, a hyphen, a space, a non-ASCII letter, a slash and an
// embedded NUL.
TEST(ObjectManagerTest, FilesOnlyNamesOfTheCharacterRule)
{
    struct Case
    {
        QString name;
        bool filed;
    };
    // The second "object.Scheduler" fails only because the first took it. The NUL case keeps all 7
    // characters via fromLatin1, so the check must look past the NUL.
    const std::vector<Case> cases{
        {"", true},
        {"object.Scheduler", true},
        {"video.live.0.Server_1.12", true},
        {"object.Scheduler", false}, // taken
        {"a-b", false},
        {"a b", false},
        {"ovra.k\u00f6v", false},
        {"x/../y", false},
        {QString::fromLatin1("obj\0ect", 7), false},
    };
    QCoreObjectManager manager;
    QStringList filed;
    for (const Case& c : cases) {
        QIfPtr<Thing> thing(new Thing);
        EXPECT_EQ(manager.registerObject(c.name, thing.get()), c.filed) << c.name.toStdString();
        // Filing takes a reference of its own: thing's 1 plus the manager's 1 gives 2. A refused
        // name must leave the count at 1.
        EXPECT_EQ(thing->refCount(), c.filed ? 2 : 1) << c.name.toStdString();
        if (c.filed)
            filed.append(c.name);
    }
    // A valid name with a null object is still refused.
    EXPECT_FALSE(manager.registerObject("object.Null", nullptr));
    // objectNames keeps registration order and lists only the accepted names, with "" first.
    EXPECT_EQ(manager.objectNames(), filed);
    EXPECT_TRUE(manager.contains(""));
    EXPECT_FALSE(manager.contains("a-b"));
}

TEST(ObjectManagerTest, BuildsOnDemandThroughTheLongestLeadingFactory)
{
    QCoreObjectManager manager;
    // "video.live.0" refuses, so its names fall back to "video.live". The factory filed under ""
    // must never be asked.
    QIfPtr<CountingFactory> video(new CountingFactory), live(new CountingFactory),
        refusing(new CountingFactory(true)), unnamed(new CountingFactory);
    manager.registerObject("video", video.get());
    manager.registerObject("video.live", live.get());
    manager.registerObject("video.live.0", refusing.get());
    manager.registerObject("", unnamed.get());

    struct Case
    {
        QString name;
        bool found;
        std::vector<std::string> video, live, refusing;
    };
    // Each case lists only the names each factory received during that case.
    const std::vector<Case> cases{
        // The refusing longer part is asked first, then the next shorter.
        {"video.live.0.dev.1", true, {}, {"video.live.0.dev.1"}, {"video.live.0.dev.1"}},
        {"video.live.0.dev.1", true, {}, {}, {}}, // filed now
        {"video.other.1", true, {"video.other.1"}, {}, {}},
        {"video", true, {}, {}, {}},               // the factory itself
        {"plain", false, {}, {}, {}},              // no dot: no factory asked
        {"audio.x", false, {}, {}, {}},
        {"video.bad-name", false, {}, {}, {}},     // refused before any factory
    };
    // These hold how many names each factory had logged before the case, so each comparison slices
    // off the earlier entries.
    size_t seenVideo = 0, seenLive = 0, seenRefusing = 0;
    for (const Case& c : cases) {
        // out starts non-null, so the next check proves that a failed query writes null instead of
        // leaving out alone.
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(manager.queryObject(c.name, &out), c.found) << c.name.toStdString();
        EXPECT_EQ(out != nullptr, c.found) << c.name.toStdString();
        // A found object carries a reference for the caller, which is dropped here.
        if (out)
            static_cast<IfUnknownObject*>(out)->decRef();
        const auto v = video->asked(), l = live->asked(), r = refusing->asked();
        EXPECT_EQ(std::vector<std::string>(v.begin() + seenVideo, v.end()), c.video) << c.name.toStdString();
        EXPECT_EQ(std::vector<std::string>(l.begin() + seenLive, l.end()), c.live) << c.name.toStdString();
        EXPECT_EQ(std::vector<std::string>(r.begin() + seenRefusing, r.end()), c.refusing) << c.name.toStdString();
        seenVideo = v.size();
        seenLive = l.size();
        seenRefusing = r.size();
    }
    // The "" factory is not a fallback, even for "plain", which has no dot, or "audio.x", which
    // matches no prefix.
    EXPECT_TRUE(unnamed->asked().empty());
    EXPECT_TRUE(manager.contains("video.live.0.dev.1"));
    EXPECT_FALSE(manager.contains("video.bad-name"));
    // A null out fails, and nothing is left filed under the name.
    EXPECT_FALSE(manager.queryObject("video.live.0.dev.2", nullptr));
    EXPECT_FALSE(manager.contains("video.live.0.dev.2"));
}

// The factory's object lacks the asked interface, so the query fails. The object is still filed,
// and the next plain query returns it without a second create.
TEST(ObjectManagerTest, BuiltObjectStaysFiledWhenItLacksTheAskedInterface)
{
    const int before = Thing::alive;
    {
        QCoreObjectManager manager;
        QIfPtr<CountingFactory> factory(new CountingFactory);
        manager.registerObject("object", factory.get());

        void* out = reinterpret_cast<void*>(1);
        // This form asks for one interface. Thing answers only IfUnknownObject, so IfObjectProxy
        // fails and out is cleared.
        EXPECT_FALSE(manager.queryObject("object.Thing", IfObjectProxy::IID, &out));
        EXPECT_EQ(out, nullptr);
        EXPECT_TRUE(manager.contains("object.Thing"));
        // One extra Thing alive: the manager kept what the factory built.
        EXPECT_EQ(Thing::alive, before + 1);

        ASSERT_TRUE(manager.queryObject("object.Thing", &out));
        static_cast<IfUnknownObject*>(out)->decRef();
        // One create in total: the second query was served from the filed object.
        EXPECT_EQ(factory->asked().size(), 1u);
    }
    // The manager's destructor dropped its reference, so the count is back to the start value.
    EXPECT_EQ(Thing::alive, before); // the manager released what it filed
}

// Many first queries of one name at once: the name is built once and every
// caller holds the object that is filed, the one a provider attaches to.
TEST(ObjectManagerTest, ConcurrentFirstQueriesShareTheFiledObject)
{
    constexpr int kThreads = 8;
    constexpr int kNames = 40;
    const int before = Thing::alive;
    {
        QCoreObjectManager manager;
        QIfPtr<CountingFactory> factory(new CountingFactory);
        manager.registerObject("object", factory.get());

        for (int n = 0; n < kNames; ++n) {
            const QString name = QStringLiteral("object.Race%1").arg(n);
            // got starts all null. A thread whose query failed leaves null, which then fails the
            // equality check against the filed object.
            std::array<void*, kThreads> got{};
            std::atomic<int> ready{0};
            std::vector<std::thread> threads;
            for (int t = 0; t < kThreads; ++t) {
                // Everything is captured by reference except t, so each thread writes only its own
                // slot of got.
                threads.emplace_back([&, t] {
                    // Each thread spins until all 8 have started, so the 8 first queries run as
                    // close together as possible.
                    ++ready;
                    while (ready.load() < kThreads)
                        std::this_thread::yield();
                    manager.queryObject(name, &got[t]);
                });
            }
            for (std::thread& thread : threads)
                thread.join();

            void* filed = nullptr;
            // Once every thread has joined, this query returns the filed object, and each thread
            // must have received that same pointer.
            ASSERT_TRUE(manager.queryObject(name, &filed));
            for (void* out : got) {
                EXPECT_EQ(out, filed) << name.toStdString();
                if (out)
                    static_cast<IfUnknownObject*>(out)->decRef();
            }
            static_cast<IfUnknownObject*>(filed)->decRef();
        }
        // One create per name, 40 in all, proves no racing thread built a second object.
        EXPECT_EQ(factory->asked().size(), size_t(kNames));
        // With every caller's reference dropped, exactly one Thing per name remains, held by the
        // manager.
        EXPECT_EQ(Thing::alive, before + kNames);
    }
    EXPECT_EQ(Thing::alive, before);
}

TEST(ObjectManagerTest, LifeCycleReachesManagedObjectsInOrderAndLateOnesAtOnce)
{
    std::vector<std::string> journal;
    IfObjectManager* seen = nullptr;
    QCoreObjectManager manager;
    // The QIfPtr drops its reference when the lambda ends, so the manager becomes the object's
    // only owner.
    auto file = [&](const char* name) {
        QIfPtr<Managed> object(new Managed(&journal, &seen));
        manager.registerObject(name, object.get());
    };
    // plain has no IfManagedObject. It is filed between a and b to show that life-cycle calls skip
    // it while it keeps its place among the names.
    QIfPtr<Thing> plain(new Thing);

    struct Step
    {
        std::function<void()> run;
        std::vector<std::string> journal;
    };
    // Filing before init calls nothing. After init, a new object is initialised at once, and after
    // start it gets init then start. stop and clear run in reverse registration order, and clear
    // stops everything before exiting everything. After clear, e gets no calls.
    const std::vector<Step> steps{
        {[&] { file("a"); manager.registerObject("plain", plain.get()); file("b"); }, {}},
        {[&] { manager.init(); }, {"a:init", "b:init"}},
        {[&] { file("c"); }, {"c:init"}},
        {[&] { manager.start(); }, {"a:start", "b:start", "c:start"}},
        {[&] { file("d"); }, {"d:init", "d:start"}},
        {[&] { manager.stop(); }, {"d:stop", "c:stop", "b:stop", "a:stop"}},
        {[&] { manager.start(); }, {"a:start", "b:start", "c:start", "d:start"}},
        {[&] { manager.clear(); },
         {"d:stop", "c:stop", "b:stop", "a:stop", "d:exit", "c:exit", "b:exit", "a:exit"}},
        {[&] { file("e"); }, {}},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        // The journal is emptied before each step, so each expectation lists only that step's
        // calls.
        journal.clear();
        steps[i].run();
        EXPECT_EQ(journal, steps[i].journal) << "step " << i;
    }
    EXPECT_EQ(seen, &manager);
    EXPECT_FALSE(manager.isStarted());
    EXPECT_FALSE(manager.isInitialised());
    // clear leaves the names filed: a through d remain, along with plain and e.
    EXPECT_EQ(manager.objectNames(), QStringList({"a", "plain", "b", "c", "d", "e"}));
}

// The manager lives on the stack, so a count that falls to 0 through its own interface must not
// delete it.
TEST(ObjectManagerTest, IsCountedButNeverDeletesItself)
{
    QCoreObjectManager manager;
    void* out = nullptr;
    // query adds a reference and hands out the IfObjectManager face.
    ASSERT_TRUE(manager.query(IfObjectManager::IID, &out));
    EXPECT_EQ(out, static_cast<IfObjectManager*>(&manager));
    {
        QIfPtr<IfObjectManager> held;
        // adopt takes over query's reference without adding one, so leaving the block drops the
        // count again.
        held.adopt(static_cast<IfObjectManager*>(out));
    } // back to 0: a member must survive it
    // A decRef after the count reached 0 is expected to report 1, and the manager stays usable.
    EXPECT_EQ(manager.decRef(), 1);
    manager.incRef();
    // IfUnknownInterface is not answered, and out is cleared.
    EXPECT_FALSE(manager.query(IfUnknownInterface::IID, &out));
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(manager.objectNames().isEmpty());
}

// The application files the proxy factories in its start sequence and takes
// the registered objects through their life cycle with core.
TEST(ObjectManagerTest, AppFilesProxyFactoriesAndDrivesTheLifeCycle)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The temporary directory serves as both the app's path and its log folder.
    QApp app(dir.path(), {"kov", "-log_path", dir.filePath("logs")}, 0);
    IfObjectManager* manager = app.objectManager();
    ASSERT_NE(manager, nullptr);

    std::vector<std::string> journal;
    IfObjectManager* seen = nullptr;
    QIfPtr<Managed> managed(new Managed(&journal, &seen));
    // Filing before the app has started makes no life-cycle call.
    ASSERT_TRUE(manager->registerObject("plugin.Managed", managed.get()));
    EXPECT_TRUE(journal.empty());

    // Running the task scheduler thread carries out the app's start sequence. waitUntil polls
    // until isStarted reports true.
    app.taskSchedulerThread()->start(QThread::InheritPriority);
    ASSERT_TRUE(coretest::waitUntil([&] { return app.isStarted(); }));
    EXPECT_EQ(journal, std::vector<std::string>({"plugin.Managed:init", "plugin.Managed:start"}));
    EXPECT_EQ(seen, manager);

    // "object.SettingsFileManager" is served by the built-in command client
    // once the network thread runs; this name has no provider.
    for (const char* name : {"object.Unserved", "scheduler.kov", "ovra.OvraConnectionManager.kov"}) {
        void* out = nullptr;
        // Each of these names is answered with a proxy, although no provider is attached to it.
        ASSERT_TRUE(manager->queryObject(name, IfObjectProxy::IID, &out)) << name;
        auto* proxy = static_cast<IfObjectProxy*>(out);
        EXPECT_FALSE(proxy->isAttached()) << name;
        proxy->decRef();
        EXPECT_TRUE(manager->contains(name)) << name;
    }
    void* out = nullptr;
    // No factory is filed under the "unknown" prefix, so the query fails.
    EXPECT_FALSE(manager->queryObject("unknown.x", &out));

    journal.clear();
    // Stopping the scheduler runs stop and then exit on the managed object. The object itself
    // stays filed.
    app.stopTaskScheduler();
    EXPECT_EQ(journal, std::vector<std::string>({"plugin.Managed:stop", "plugin.Managed:exit"}));
    EXPECT_TRUE(manager->contains("plugin.Managed"));
}

} // namespace
