// The output, input and audio-group actions against the real core connected
// over loopback to the simulated recording server: what they send, and how
// their icons and enabled state follow what the server reports.
#include "ConnectionManagerInterface.h"
#include "IfApp.h"
#include "IfConnectionManager.h"
#include "IfInput.h"
#include "IfOutput.h"
#include "QAudioGroupActionFactory.h"
#include "QCurrentItem.h"
#include "ControlResources.h"
#include "QIconManager.h"
#include "QInputAction.h"
#include "QInputActionFactory.h"
#include "QKovTaskScheduler.h"
#include "QOutputActionFactory.h"
#include "QXmlComboBox.h"
#include "CoreObject.h"
#include "SimOutputSwitches.h"
#include "TestKov.h"
#include "TestPixels.h"
#include "TestSimCore.h"
#include "TestWait.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kConnectMs = 20000;

// A connection manager whose state the test sets.
class SetConnection : public ConnectionManagerInterface
{
public:
    bool connected = true;
    bool isConnected() override { return connected; }
    int state() override { return connected ? 2 : 0; }
    QString connectionId() override { return QStringLiteral("site"); }
    int connectionPort() override { return 0; }
    QString connectionLogin() override { return QString(); }
    QString connectionPassword() override { return QString(); }
    QString connectionAddress() override { return QString(); }
};

class DeviceActions : public ::testing::Test
{
protected:
    static constexpr const char* Output1 = "output.live.0.ovra.001.1";
    static constexpr const char* Input0 = "input.live.0.ovra.001.0";

    void SetUp() override
    {
        // The built-in icons, as the root finds them.
        registerControlResources();
        QDir::setSearchPaths("icons", {":/icons"});
        ASSERT_TRUE(m_dir.isValid());
        ovrasim::OvraSimConfig config = ovrasim::OvraSimConfig::standard(2, 2);
        config.encodeVideo = false;
        m_site = std::make_unique<TestSimCore>(config, m_dir.path());
        ASSERT_NE(nullptr, m_site->app()) << m_site->core().error().toStdString();
        m_kov.parts.app = m_site->app();
        m_kov.parts.guiThread = &m_gui;
        m_kov.parts.icons = &m_icons;
        m_kov.parts.iconManager = &m_icons;
        m_current = std::make_unique<QCurrentItem>(&m_kov);
        m_kov.parts.current = m_current.get();
        m_kov.parts.currentItem = m_current.get();
        ASSERT_TRUE(m_site->connect());
    }

    void TearDown() override
    {
        if (m_site && m_site->app())
            m_site->app()->connectionManager()->disconnect();
    }

    // The action's icon is the icon manager's icon of its object in that
    // state.
    bool shows(QAction* action, const QString& object, int state)
    {
        return iconImage(action->icon()) == iconImage(m_icons.icon(object, state));
    }

    template <class IfX>
    bool attached(const QString& object)
    {
        const QIfPtr<IfX> proxy = queryCoreObject<IfX>(m_site->app(), object);
        return proxy && proxy->isAttached();
    }

    std::vector<std::pair<int, int>> setOutputs(uint64_t afterSeq) { return simOutputSwitches(m_site->sim(), afterSeq); }

    QTemporaryDir m_dir;
    QKovTaskScheduler m_gui;
    QIconManager m_icons;
    TestKov m_kov;
    std::unique_ptr<QCurrentItem> m_current;
    std::unique_ptr<TestSimCore> m_site;
};

// The audio-group action made by its factory and placed into the toolbar;
// the box it put there, null when either failed.
QXmlComboBox* audioBoxIn(KovInterface* kov, QToolBar& bar, std::unique_ptr<QAction>* action)
{
    QAudioGroupActionFactory factory(kov, 3);
    action->reset(factory.createAction(nullptr, "audioGroup", {}));
    auto* widgetAction = qobject_cast<QWidgetAction*>(action->get());
    if (!widgetAction)
        return nullptr;
    bar.addAction(widgetAction);
    return qobject_cast<QXmlComboBox*>(bar.widgetForAction(widgetAction));
}

} // namespace

TEST_F(DeviceActions, OutputSwitchesByTheServersEchoAndFollowsItsLinks)
{
    // The three states the icon can show are told apart by their pixels.
    ASSERT_FALSE(m_icons.icon(Output1, 2).isNull());
    ASSERT_NE(iconImage(m_icons.icon(Output1, 1)), iconImage(m_icons.icon(Output1, 2)));
    ASSERT_NE(iconImage(m_icons.icon(Output1, 1)), iconImage(m_icons.icon(Output1, 3)));
    ASSERT_NE(iconImage(m_icons.icon(Output1, 2)), iconImage(m_icons.icon(Output1, 3)));
    ASSERT_SOON(attached<IfOutput>(Output1), kConnectMs);

    QOutputActionFactory factory(&m_kov, 3);
    std::unique_ptr<QAction> action(factory.createAction(nullptr, Output1, {}));
    ASSERT_NE(nullptr, action);
    EXPECT_TRUE(action->isEnabled());
    EXPECT_TRUE(shows(action.get(), Output1, 2));
    const QString name = QString::fromStdString(m_site->sim().config().outputName(1));
    EXPECT_SOON(action->text() == name, 5000);

    // On: the server gets output 1 on, and its echo turns the icon on.
    uint64_t mark = m_site->sim().log().lastSeq();
    action->trigger();
    EXPECT_SOON(setOutputs(mark).size() == 1, 5000);
    EXPECT_EQ(setOutputs(mark), (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_SOON(shows(action.get(), Output1, 1), 5000);

    // Off again.
    mark = m_site->sim().log().lastSeq();
    action->trigger();
    EXPECT_SOON(setOutputs(mark).size() == 1, 5000);
    EXPECT_EQ(setOutputs(mark), (std::vector<std::pair<int, int>>{{1, 0}}));
    EXPECT_SOON(shows(action.get(), Output1, 2), 5000);

    // Core lets the server go: not available; connected again, the action
    // comes back with the output's state.
    m_site->app()->connectionManager()->disconnect();
    EXPECT_SOON(!action->isEnabled() && shows(action.get(), Output1, 3), 5000);
    ASSERT_TRUE(m_site->connect());
    EXPECT_SOON(action->isEnabled() && shows(action.get(), Output1, 2), kConnectMs);

    // The server switches the output by itself: the icon follows. A second
    // action that goes while its notifications are on their way hears
    // nothing more.
    std::unique_ptr<QAction> passing(factory.createAction(nullptr, Output1, {}));
    m_site->sim().setOutput(1, true);
    m_site->sim().setOutput(1, false);
    m_site->sim().setOutput(1, true);
    QTest::qWait(20);
    passing.reset();
    EXPECT_SOON(shows(action.get(), Output1, 1), 5000);
}

TEST_F(DeviceActions, AnUnknownOutputOrInputStaysDisabledWithoutText)
{
    QOutputActionFactory outputs(&m_kov, 3);
    QInputActionFactory inputs(&m_kov, 3);
    // A factory's own name, a name core refuses, and an object of another
    // kind.
    const std::pair<ActionFactoryInterface*, const char*> cases[] = {
        {&outputs, "output"},
        {&outputs, "output.no such"},
        {&inputs, "input"},
        {&inputs, "video.live.0.ovra.001.0"},
    };
    for (const auto& [factory, id] : cases) {
        std::unique_ptr<QAction> action(factory->createAction(nullptr, id, {}));
        ASSERT_NE(nullptr, action) << id;
        EXPECT_FALSE(action->isEnabled()) << id;
        EXPECT_TRUE(action->text().isEmpty()) << id;
        EXPECT_TRUE(action->icon().isNull()) << id;
        action->trigger();
    }
    // Without core at all.
    TestKov bare;
    QOutputActionFactory none(&bare, 3);
    std::unique_ptr<QAction> action(none.createAction(nullptr, Output1, {}));
    ASSERT_NE(nullptr, action);
    EXPECT_FALSE(action->isEnabled());
    action->trigger();
}

TEST_F(DeviceActions, InputBlinksWhileActiveAndIsAcknowledgedOnceInactive)
{
    ASSERT_FALSE(m_icons.icon(Input0, 2).isNull());
    ASSERT_NE(iconImage(m_icons.icon(Input0, 1)), iconImage(m_icons.icon(Input0, 2)));
    ASSERT_NE(iconImage(m_icons.icon(Input0, 2)), iconImage(m_icons.icon(Input0, 3)));
    ASSERT_SOON(attached<IfInput>(Input0), kConnectMs);
    const QIfPtr<IfInput> input = queryCoreObject<IfInput>(m_site->app(), Input0);
    ASSERT_TRUE(input);

    QInputActionFactory factory(&m_kov, 3);
    std::unique_ptr<QAction> made(factory.createAction(nullptr, Input0, {}));
    auto* action = qobject_cast<QInputAction*>(made.get());
    ASSERT_NE(nullptr, action);
    EXPECT_TRUE(action->isEnabled());
    EXPECT_TRUE(shows(action, Input0, 2));
    EXPECT_FALSE(action->isBlinking());

    // Active: on at once, then off and on by turns every 500 ms.
    m_site->sim().setInput(0, true);
    ASSERT_SOON(shows(action, Input0, 1), 5000);
    EXPECT_TRUE(action->isBlinking());
    // Timed when the action changes, not when a poll sees it, over several
    // turns: on a busy machine one late tick makes the next turn short (the
    // timer keeps to its beat), so the median turn is what is checked.
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> turns;
    int shown = 1;
    const QMetaObject::Connection changes = QObject::connect(action, &QAction::changed, [&] {
        const int now = shows(action, Input0, 2) ? 2 : shows(action, Input0, 1) ? 1 : 0;
        if (now == 0 || now == shown)
            return;
        shown = now;
        turns.push_back(clock.elapsed());
    });
    ASSERT_SOON(turns.size() >= 6, 20000);
    QObject::disconnect(changes);
    std::vector<qint64> gaps;
    for (size_t i = 1; i < turns.size(); ++i)
        gaps.push_back(turns[i] - turns[i - 1]);
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    EXPECT_GE(gaps[gaps.size() / 2], 400);
    EXPECT_LE(gaps[gaps.size() / 2], 1000);

    // Triggering while active does nothing.
    action->trigger();
    EXPECT_FALSE(input->acknowledged());

    // Inactive and not acknowledged: the blinking stops on "not
    // acknowledged"; triggering acknowledges it and the icon turns off.
    m_site->sim().setInput(0, false);
    ASSERT_SOON(!action->isBlinking() && shows(action, Input0, 3), 5000);
    QTest::qWait(3 * QInputAction::BlinkIntervalMs / 2);
    EXPECT_TRUE(shows(action, Input0, 3));
    action->trigger();
    EXPECT_TRUE(input->acknowledged());
    EXPECT_SOON(shows(action, Input0, 2), 5000);

    // Core lets the server go: disabled, not available, no blinking.
    m_site->sim().setInput(0, true);
    ASSERT_SOON(action->isBlinking(), 5000);
    m_site->app()->connectionManager()->disconnect();
    EXPECT_SOON(!action->isEnabled() && !action->isBlinking() && shows(action, Input0, 3), 5000);
    ASSERT_TRUE(m_site->connect());
    EXPECT_SOON(action->isEnabled(), kConnectMs);
}

TEST_F(DeviceActions, AudioGroupBoxListsTheServersChannelsAndPicksTheCurrentOne)
{
    SetConnection connection;
    m_kov.parts.connectionManager = &connection;
    ASSERT_SOON(attached<IfObjectProxy>("audio.live.0.ovra.001.1"), kConnectMs);

    QToolBar bar;
    std::unique_ptr<QAction> action;
    QXmlComboBox* box = audioBoxIn(&m_kov, bar, &action);
    ASSERT_NE(nullptr, box);
    bar.show();

    // The folder, the device, and the device's two audio channels, the
    // folder chosen while no channel is.
    EXPECT_SOON(box->objectAt(3) == "audio.live.0.ovra.001.1", 5000);
    EXPECT_EQ(box->objectAt(0), "audioGroup");
    EXPECT_EQ(box->objectAt(2), "audio.live.0.ovra.001.0");
    EXPECT_EQ(box->currentText(), "Audio channels");

    // Picking a channel makes it current.
    box->setSelectedObject("audio.live.0.ovra.001.1");
    EXPECT_EQ(m_current->audioChannel(), "audio.live.0.ovra.001.1");
    // Chosen elsewhere, the box follows.
    m_current->setAudioChannel("audio.live.0.ovra.001.0");
    EXPECT_EQ(box->currentObject(), "audio.live.0.ovra.001.0");
    // Triggered, the choice is cleared.
    action->trigger();
    EXPECT_TRUE(m_current->audioChannel().isEmpty());
    EXPECT_EQ(box->currentObject(), "audioGroup");

    // Not connected: the box leaves the choice alone.
    connection.connected = false;
    m_current->setAudioChannel("audio.live.0.ovra.001.1");
    EXPECT_EQ(box->currentObject(), "audioGroup");
}

TEST(AudioGroupAction, WithoutDevicesTheBoxHoldsOnlyTheChosenFolder)
{
    registerControlResources();
    QDir::setSearchPaths("icons", {":/icons"});
    TestKov kov;
    QIconManager icons;
    kov.parts.iconManager = &icons;
    QToolBar bar;
    std::unique_ptr<QAction> action;
    QXmlComboBox* box = audioBoxIn(&kov, bar, &action);
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(box->objectAt(0), "audioGroup");
    EXPECT_TRUE(box->objectAt(1).isEmpty());
    EXPECT_EQ(box->currentObject(), "audioGroup");
    EXPECT_EQ(box->currentText(), "Audio channels");
    EXPECT_EQ(iconImage(action->icon()), iconImage(icons.icon("folder", 0)));
    action->trigger();
}
