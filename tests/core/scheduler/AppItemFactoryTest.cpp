/*
 * Tests that QApp builds its scheduler item factory and owns what is registered with it, and that
 * starting the app builds the scheduler service. The first test registers a group and a
 * ControlActionFactory inside a scope around the app. It then reads ControlRoot's counter after
 * the app is gone. The second test starts the task scheduler thread and waits for the start
 * sequence to finish. It checks the listed event types, allocates a command by name and sends it
 * through the "scheduler.kov" proxy, then stops the scheduler.
 */
#include "IfCmdBase.h"
#include "IfIoManager.h"
#include "IfObjectManager.h"
#include "IfObjectProxy.h"
#include "IfTask.h"
#include "QApp.h"
#include "QCoreRefCounted.h"
#include "QSchedulerActionFactory1.h"
#include "QSchedulerCommands.h"
#include "QSchedulerItemFactory.h"
#include "SchedulerFakes.h"
#include "CoreTestWait.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <functional>

#include <gtest/gtest.h>

using namespace schedtest;

namespace {

// The control's kind of factory: over its own application type, counting
// its own destruction.
struct ControlRoot
{
    // Raised by each ControlActionFactory destructor; read after the app's scope ends to see who
    // destroyed the factory.
    int factoriesDestroyed = 0;
};

class ControlActionFactory final
    : public QSchedulerActionFactory1<ControlRoot, FakeAction, IfSetLayoutAction, IfGetLayoutAction>
{
public:
    explicit ControlActionFactory(ControlRoot* root)
        : QSchedulerActionFactory1(root, "Show layout", "layout", "SchedulerLayoutActionConfig")
        , m_root(root)
    {
    }
    // The root is declared outside the app's scope, so it is still alive when the app destroys
    // this factory.
    ~ControlActionFactory() override { ++m_root->factoriesDestroyed; }

private:
    ControlRoot* m_root;
};

} // namespace

// The application object builds the item factory, hands it out for its whole
// life and destroys the factories registered with it when it goes.
TEST(AppItemFactory, AppOwnsTheItemFactoryAndWhatIsRegisteredWithIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ControlRoot root;
    {
        // Logs and settings go into the temporary directory, which QTemporaryDir removes together
        // with itself.
        QApp app(dir.path(), {"kov", "-log_path", dir.filePath("logs"), "-settings_path", dir.path()}, 0);
        IfSchedulerItemFactory* factory = app.schedulerItemFactory();
        ASSERT_NE(factory, nullptr);
        // Every call returns the same object.
        EXPECT_EQ(factory, app.schedulerItemFactory());
        void* out = nullptr;
        ASSERT_TRUE(factory->query(IfSchedulerItemFactoryEx::IID, &out));
        EXPECT_NE(out, nullptr);

        EXPECT_TRUE(factory->addGroup("gui", "GUI"));
        // On success the item factory takes the raw pointer; the test never deletes it.
        EXPECT_TRUE(factory->addAction("gui", "SchedulerLayoutAction", new ControlActionFactory(&root)));
        // Kind 4 selects the action types.
        const QString actions = QSchedulerItemFactory::factoryList(factory, 4);
        EXPECT_TRUE(actions.contains("category=\"gui\"")) << actions.toStdString();
        EXPECT_TRUE(actions.contains("object=\"SchedulerLayoutAction\"")) << actions.toStdString();
        EXPECT_EQ(root.factoriesDestroyed, 0);
    }
    // The closing brace destroyed the app, and with it the registered factory, exactly once.
    EXPECT_EQ(root.factoriesDestroyed, 1);
}

// The start sequence registers core's item types and builds the scheduler
// service, whose commands are then made by name; with no server connection
// "scheduler.kov" cancels them.
TEST(AppItemFactory, StartBuildsTheSchedulerServiceWhichServesOnlyWhenConnected)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QApp app(dir.path(), {"kov", "-log_path", dir.filePath("logs"), "-settings_path", dir.path()}, 0);
    app.taskSchedulerThread()->start(QThread::InheritPriority);
    // waitUntil polls until the start sequence has run on the scheduler thread.
    ASSERT_TRUE(coretest::waitUntil([&] { return app.isStarted(); }));

    // Kind 1 selects event types; these were registered by the start sequence, not by the test.
    const QString events = QSchedulerItemFactory::factoryList(app.schedulerItemFactory(), 1);
    EXPECT_TRUE(events.contains("object=\"SchedulerInputEvent\"")) << events.toStdString();
    EXPECT_TRUE(events.contains("object=\"SchedulerOutputEvent\"")) << events.toStdString();

    void* out = nullptr;
    ASSERT_TRUE(app.ioManager()->allocate("GetFactoryList", &out));
    QIfPtr<IfCmdBase> cmd;
    // allocate and queryObject hand out references that adopt takes over, so the QIfPtrs release
    // them at the end of the test.
    cmd.adopt(static_cast<IfCmdBase*>(out));
    ASSERT_TRUE(app.objectManager()->queryObject("scheduler.kov", IfObjectProxy::IID, &out));
    QIfPtr<IfObjectProxy> proxy;
    proxy.adopt(static_cast<IfObjectProxy*>(out));
    proxy->send(cmd.get());
    EXPECT_TRUE(coretest::waitUntil([&] { return cmd->isDone(); }));
    // With no server connection the command ends Cancelled instead of being served.
    EXPECT_EQ(cmd->state(), IfCmdBase::Cancelled);

    // The proxy reference is dropped before the scheduler stops; isStarted then reads false.
    proxy.reset();
    app.stopTaskScheduler();
    EXPECT_FALSE(app.isStarted());
}
