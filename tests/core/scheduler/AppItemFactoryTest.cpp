#include "QApp.h"
#include "QSchedulerActionFactory1.h"
#include "QSchedulerCommands.h"
#include "QSchedulerItemFactory.h"
#include "SchedulerFakes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace schedtest;

namespace {

// The control's kind of factory: over its own application type, counting
// its own destruction.
struct ControlRoot
{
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
        QApp app(dir.path(), {"kov", "-log_path", dir.filePath("logs"), "-settings_path", dir.path()}, 0);
        IfSchedulerItemFactory* factory = app.schedulerItemFactory();
        ASSERT_NE(factory, nullptr);
        EXPECT_EQ(factory, app.schedulerItemFactory());
        void* out = nullptr;
        ASSERT_TRUE(factory->query(IfSchedulerItemFactoryEx::IID, &out));
        EXPECT_NE(out, nullptr);

        EXPECT_TRUE(factory->addGroup("gui", "GUI"));
        EXPECT_TRUE(factory->addAction("gui", "SchedulerLayoutAction", new ControlActionFactory(&root)));
        const QString actions = QSchedulerItemFactory::factoryList(factory, 4);
        EXPECT_TRUE(actions.contains("category=\"gui\"")) << actions.toStdString();
        EXPECT_TRUE(actions.contains("object=\"SchedulerLayoutAction\"")) << actions.toStdString();
        EXPECT_EQ(root.factoriesDestroyed, 0);
    }
    EXPECT_EQ(root.factoriesDestroyed, 1);
}
