// The PTZ actions made through the action registry, against the real core
// and the simulated recording server: a held tool button moves the camera
// while pressed, the speed actions scale every motion, presets fire once,
// unknown parameters give actions that send nothing, a motion invoked by
// name or deleted while held stops, and the built-in keyboard shortcuts
// drive the same actions, also from shifted and keypad keys.
#include "InputContext.h"
#include "KovRegistrations.h"
#include "PtzSite.h"
#include "QActionManager.h"
#include "QActionShortcutManager.h"
#include "QActionShortcuts.h"
#include "QActionToolButton.h"
#include "QAxDynamicCall.h"
#include "QInputDeviceContext.h"
#include "QPluginManager.h"
#include "QPtzManager.h"
#include "QSettingsManager.h"

#include <QAction>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class PtzActionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_site.error().isEmpty()) << qPrintable(m_site.error());
        m_ptz = std::make_unique<QPtzManager>(&m_site.kov);
        m_site.kov.parts.ptz = m_ptz.get();
        m_site.kov.parts.ptzManager = m_ptz.get();
        m_site.kov.parts.actions = &m_actions;
        m_site.kov.parts.actionManager = &m_actions;
        m_actions.init();
        registerActions(&m_site.kov);
        ASSERT_TRUE(m_site.waitAttached(0));
        m_site.current->setVideoChannel(PtzSite::channelName(0));
    }

    // A shown tool button carrying the action of that id.
    std::unique_ptr<QActionToolButton> button(const QString& id)
    {
        QAction* action = m_actions.createAction(&m_owner, id, {});
        EXPECT_NE(nullptr, action) << qPrintable(id);
        auto tool = std::make_unique<QActionToolButton>();
        tool->setDefaultAction(action);
        tool->resize(36, 36);
        tool->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(tool.get()));
        return tool;
    }

    // The records of one left press and release of the button.
    void expectHeld(QActionToolButton& tool, const std::vector<ExpectedPtzRecord>& press,
                    const std::vector<ExpectedPtzRecord>& release)
    {
        uint64_t before = m_site.lastSeq();
        QTest::mousePress(&tool, Qt::LeftButton);
        EXPECT_TRUE(tool.defaultAction()->isChecked());
        expectPtzRecords(press, m_site.ptzRecords(before, press.size()));
        before = m_site.lastSeq();
        QTest::mouseRelease(&tool, Qt::LeftButton);
        EXPECT_FALSE(tool.defaultAction()->isChecked());
        expectPtzRecords(release, m_site.ptzRecords(before, release.size()));
    }

    PtzSite m_site;
    std::unique_ptr<QPtzManager> m_ptz;
    QActionManager m_actions;
    QObject m_owner;
};

} // namespace

TEST_F(PtzActionsTest, AHeldMoveButtonTurnsTheCameraUntilReleased)
{
    // Speed 400 reaches the server in thousandths; diagonals are cut toward
    // zero.
    const struct
    {
        const char* id;
        std::vector<ExpectedPtzRecord> press;
        std::vector<ExpectedPtzRecord> release;
    } cases[] = {
        {"PtzMove.left", {{0, 1, {-0.4, 0.0}}}, {{0, 1, {0.0, 0.0}}}},
        {"PtzMove.up", {{0, 1, {0.0, 0.4}}}, {{0, 1, {0.0, 0.0}}}},
        {"PtzMove.down_right", {{0, 1, {0.282, -0.282}}}, {{0, 1, {0.0, 0.0}}}},
        {"PtzIris.iris_close", {{0, 8, {-0.4}}}, {{0, 8, {0.0}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto tool = button(c.id);
        EXPECT_TRUE(tool->defaultAction()->property("uncheckAfterRelease").toBool());
        expectHeld(*tool, c.press, c.release);
    }

    // The right button starts nothing.
    auto tool = button("PtzMove.left");
    const uint64_t before = m_site.lastSeq();
    QTest::mousePress(tool.get(), Qt::RightButton);
    QTest::mouseRelease(tool.get(), Qt::RightButton);
    expectPtzRecords({}, m_site.ptzRecords(before, 0));
}

TEST_F(PtzActionsTest, TheChosenSpeedScalesActionsMadeBeforeIt)
{
    auto zoomIn = button("PtzZoom.zoom_in");
    auto focusFar = button("PtzFocus.focus_far");
    std::unique_ptr<QAction> fast(m_actions.createAction(nullptr, "PtzSpeed.fast", {}));
    ASSERT_TRUE(fast);
    EXPECT_EQ(fast->text(), "Fast");
    EXPECT_FALSE(fast->property("uncheckAfterRelease").isValid()) << "a speed fires once";
    fast->trigger();
    EXPECT_EQ(750, m_ptz->speed());

    expectHeld(*zoomIn, {{0, 6, {0.75}}}, {{0, 6, {0.0}}});
    expectHeld(*focusFar, {{0, 7, {-0.75}}}, {{0, 7, {0.0}}});

    ASSERT_TRUE(m_actions.invokeAction("PtzSpeed.slow"));
    expectHeld(*zoomIn, {{0, 6, {0.15}}}, {{0, 6, {0.0}}});
}

TEST_F(PtzActionsTest, PresetsFireOnceByNameAndFollowTheCurrentCamera)
{
    // Called by name through the host layer, as containers do.
    QAxDynamicCall call(&m_actions);
    QVariant invoked;
    const uint64_t before = m_site.lastSeq();
    ASSERT_TRUE(call.invoke({"invokeAction"}, {QString("PtzPreset.recall.3")}, &invoked))
        << call.errorString().toStdString();
    EXPECT_TRUE(invoked.toBool());
    std::unique_ptr<QAction> save(m_actions.createAction(nullptr, "PtzPreset.save.4", {}));
    ASSERT_TRUE(save);
    save->trigger();
    expectPtzRecords({{0, 11, {3.0}}, {0, 12, {4.0}}}, m_site.ptzRecords(before, 2));
    ASSERT_TRUE(call.invoke({"invokeAction"}, {QString("Nope.x")}, &invoked));
    EXPECT_FALSE(invoked.toBool());

    // No current camera: the name is the number alone; the camera's own name
    // of the preset (none on this server) takes over once one is current.
    m_site.current->setVideoChannel(QString());
    std::unique_ptr<QAction> recall(m_actions.createAction(nullptr, "PtzPreset.recall.0", {}));
    ASSERT_TRUE(recall);
    EXPECT_EQ(recall->text(), "preset 0");
    EXPECT_FALSE(recall->icon().isNull()) << "the number is painted even without a picture";
    m_site.current->setVideoChannel(PtzSite::channelName(0));
    EXPECT_EQ(recall->text(), "Recall preset 0");
    EXPECT_EQ(save->text(), "Save preset 4");
    // A name that is no camera in core keeps the text.
    m_site.current->setVideoChannel("video.live.0.ovra.001.77");
    EXPECT_EQ(recall->text(), "Recall preset 0");
}

TEST_F(PtzActionsTest, UnknownParametersGiveDisabledActionsThatSendNothing)
{
    const char* ids[] = {"PtzMove.sideways", "PtzZoom.zoom", "PtzIris.iris", "PtzFocus.focus_middle",
                         "PtzSpeed.warp", "PtzPreset.recall.x", "PtzPreset.load.2", "PtzPreset.recall.-1"};
    const uint64_t before = m_site.lastSeq();
    for (const char* id : ids) {
        SCOPED_TRACE(id);
        std::unique_ptr<QAction> action(m_actions.createAction(nullptr, id, {}));
        ASSERT_TRUE(action);
        EXPECT_FALSE(action->isEnabled());
        EXPECT_TRUE(action->text().isEmpty());
        action->trigger();
        action->trigger();
    }
    EXPECT_EQ(400, m_ptz->speed());
    expectPtzRecords({}, m_site.ptzRecords(before, 0));
}

TEST_F(PtzActionsTest, AHeldMotionInvokedByNameOrDeletedWhileHeldStops)
{
    // A container's call is a press and a release: the stop follows the start.
    const struct
    {
        const char* id;
        std::vector<ExpectedPtzRecord> records;
    } invoked[] = {
        {"PtzMove.left", {{0, 1, {-0.4, 0.0}}, {0, 1, {0.0, 0.0}}}},
        {"PtzZoom.zoom_in", {{0, 6, {0.4}}, {0, 6, {0.0}}}},
    };
    for (const auto& c : invoked) {
        SCOPED_TRACE(c.id);
        const uint64_t before = m_site.lastSeq();
        EXPECT_TRUE(m_actions.invokeAction(c.id));
        expectPtzRecords(c.records, m_site.ptzRecords(before, c.records.size()));
    }

    // Deleted while held (a toolbar or a key set going away), each motion stops.
    const struct
    {
        const char* id;
        ExpectedPtzRecord stop;
    } deleted[] = {
        {"PtzMove.up_left", {0, 1, {0.0, 0.0}}},
        {"PtzZoom.zoom_out", {0, 6, {0.0}}},
        {"PtzIris.iris_open", {0, 8, {0.0}}},
        {"PtzFocus.focus_near", {0, 7, {0.0}}},
    };
    for (const auto& c : deleted) {
        SCOPED_TRACE(c.id);
        std::unique_ptr<QAction> action(m_actions.createAction(nullptr, c.id, {}));
        ASSERT_TRUE(action);
        uint64_t before = m_site.lastSeq();
        action->setChecked(true);
        ASSERT_EQ(1u, m_site.ptzRecords(before, 1).size()) << "the start";
        before = m_site.lastSeq();
        action.reset();
        expectPtzRecords({c.stop}, m_site.ptzRecords(before, 1));
    }
    // One that is not held goes quietly.
    const uint64_t before = m_site.lastSeq();
    std::unique_ptr<QAction> idle(m_actions.createAction(nullptr, "PtzMove.right", {}));
    idle.reset();
    expectPtzRecords({}, m_site.ptzRecords(before, 0));
}

TEST_F(PtzActionsTest, AHeldArrowKeyTurnsTheCameraUntilReleased)
{
    // The keyboard route of an operator with the built-in keys: the shortcut
    // manager of the connected server's settings makes the PTZ action on the
    // first press, holds it while the key is down and stops on release.
    QTemporaryDir settingsDir;
    ASSERT_TRUE(settingsDir.isValid());
    QSettingsManager settings;
    settings.setSettingsPath(settingsDir.path());
    QInputDeviceContext input;
    QPluginManager plugins;
    m_site.kov.parts.settingsManager = &settings;
    m_site.kov.parts.settings = &settings;
    m_site.kov.parts.inputDeviceContext = &input;
    m_site.kov.parts.input = &input;
    m_site.kov.parts.pluginManager = &plugins;
    m_site.kov.parts.plugins = &plugins;
    auto* manager = new QActionShortcutManager(&m_site.kov, QStringLiteral("keyboard"));
    manager->init();
    plugins.registerObject(QStringLiteral("ShortcutsKeyboard"), manager);
    settings.connectServer(QStringLiteral("site"));
    for (int context = InputContextDefault; context <= InputContextText; ++context)
        qobject_cast<QActionShortcuts*>(manager->shortcutsObject(InputContext(context)))
            ->changeActivationState(true);

    const struct
    {
        int key;
        std::vector<ExpectedPtzRecord> press;
        std::vector<ExpectedPtzRecord> release;
    } cases[] = {
        {Qt::Key_Left, {{0, 1, {-0.4, 0.0}}}, {{0, 1, {0.0, 0.0}}}},
        {Qt::Key_Up, {{0, 1, {0.0, 0.4}}}, {{0, 1, {0.0, 0.0}}}},
        {'+', {{0, 6, {0.4}}}, {{0, 6, {0.0}}}},
        // "+" typed with Shift, and the keypad's keys, run the bare key's binding.
        {Qt::ShiftModifier | '+', {{0, 6, {0.4}}}, {{0, 6, {0.0}}}},
        {Qt::KeypadModifier | '+', {{0, 6, {0.4}}}, {{0, 6, {0.0}}}},
        {Qt::KeypadModifier | '-', {{0, 6, {-0.4}}}, {{0, 6, {0.0}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        uint64_t before = m_site.lastSeq();
        EXPECT_TRUE(manager->keyPressed(c.key));
        expectPtzRecords(c.press, m_site.ptzRecords(before, c.press.size()));
        before = m_site.lastSeq();
        EXPECT_TRUE(manager->keyReleased(c.key));
        expectPtzRecords(c.release, m_site.ptzRecords(before, c.release.size()));
    }

    // A move whose action was disabled while its key was down still stops
    // on release; then the key runs nothing.
    uint64_t before = m_site.lastSeq();
    ASSERT_TRUE(manager->keyPressed(Qt::Key_Right));
    expectPtzRecords({{0, 1, {0.4, 0.0}}}, m_site.ptzRecords(before, 1));
    QAction* right = manager->shortcuts(InputContextDefault)->action(Qt::Key_Right);
    ASSERT_NE(nullptr, right);
    right->setEnabled(false);
    before = m_site.lastSeq();
    EXPECT_TRUE(manager->keyReleased(Qt::Key_Right));
    expectPtzRecords({{0, 1, {0.0, 0.0}}}, m_site.ptzRecords(before, 1));
    before = m_site.lastSeq();
    EXPECT_FALSE(manager->keyPressed(Qt::Key_Right));
    EXPECT_FALSE(manager->keyReleased(Qt::Key_Right));
    expectPtzRecords({}, m_site.ptzRecords(before, 0));

    // Keys go nowhere once shortcuts are switched off.
    manager->setEnabled(false);
    before = m_site.lastSeq();
    EXPECT_FALSE(manager->keyPressed(Qt::Key_Left));
    expectPtzRecords({}, m_site.ptzRecords(before, 0));

    // The sets' settings handles go before the settings manager.
    plugins.unload();
    settings.disconnectServer();
    m_site.kov.parts.settingsManager = nullptr;
    m_site.kov.parts.settings = nullptr;
    m_site.kov.parts.inputDeviceContext = nullptr;
    m_site.kov.parts.input = nullptr;
    m_site.kov.parts.pluginManager = nullptr;
    m_site.kov.parts.plugins = nullptr;
}
