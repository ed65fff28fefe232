// The window, layout-group and input-context actions: what they show, what
// triggering them does, and how the layout box and the window's view follow
// each other.
#include "ApplicationFolder.h"
#include "ControlResources.h"
#include "LocalSettingsFile.h"
#include "QGridLayoutGroupAction.h"
#include "QGridLayoutGroupActionFactory.h"
#include "QGridLayoutManager.h"
#include "QIconManager.h"
#include "QInputDeviceContext.h"
#include "QInputDeviceContextChangeActionFactory.h"
#include "QSettingsManager.h"
#include "QWindowCurrActionFactory.h"
#include "QWindowManager.h"
#include "QWindowShowActionFactory.h"
#include "QWindowState.h"
#include "QXmlComboBox.h"
#include "TestKov.h"
#include "TestPixels.h"
#include "TestWait.h"

#include <QAction>
#include <QDir>
#include <QTemporaryDir>
#include <QToolBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The fixture gives the kov a window manager with one 200x100 window, window1, plus icons and an
// input context; only tests that call startLayouts also get settings and layouts.
class WindowLayoutActions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The built-in icons, as the root finds them.
        registerControlResources();
        // Maps the "icons:" prefix onto the resource tree registered above, so icon lookups find
        // the built-in files.
        QDir::setSearchPaths("icons", {":/icons"});
        m_kov.parts.windowManager = &m_windows;
        m_kov.parts.windows = &m_windows;
        m_kov.parts.iconManager = &m_icons;
        m_kov.parts.icons = &m_icons;
        m_kov.parts.inputDeviceContext = &m_input;
        m_kov.parts.input = &m_input;
        // The window actions take their text from this property, which the tests compare against.
        m_window.setProperty("title", "Main monitor");
        m_window.resize(200, 100);
        ASSERT_TRUE(m_windows.addWindow("window1", {{"window", "window1"}}, &m_window));
    }

    // A layout manager over a settings folder connected to a profile, with
    // group G holding layout A and group S, which holds layout B.
    void startLayouts()
    {
        // Settings and layouts write into this folder, so an invalid temporary folder stops the
        // fixture at once.
        ASSERT_TRUE(m_dir.isValid());
        setApplicationFolder(m_dir.path());
        setLocalSettingsFile(m_dir.path());
        // The managers are held in unique_ptrs so that TearDown can drop them in a fixed order.
        m_settings = std::make_unique<QSettingsManager>();
        m_settings->setSettingsPath(m_dir.path());
        // The layout manager is built over a connected settings manager, so the connection comes
        // before it is made.
        ASSERT_TRUE(m_settings->connectServer("site"));
        m_kov.parts.settingsManager = m_settings.get();
        m_kov.parts.settings = m_settings.get();
        m_layouts = std::make_unique<QGridLayoutManager>(&m_kov, nullptr);
        m_kov.parts.layouts = m_layouts.get();
        m_kov.parts.gridLayoutManager = m_layouts.get();
        m_layouts->initialize();
        // Each add returns the id it made, the kind's prefix plus the name: group "g" becomes
        // "layoutGroup.g" and layout "a" becomes "layout.a".
        ASSERT_EQ(QString("layoutGroup.g"), m_layouts->addGroup("g", "G", ""));
        ASSERT_EQ(QString("layout.a"), m_layouts->addLayout("a", "layout.grid2x2c4", "A", 10, "layoutGroup.g"));
        ASSERT_EQ(QString("layoutGroup.s"), m_layouts->addGroup("s", "S", "layoutGroup.g"));
        ASSERT_EQ(QString("layout.b"), m_layouts->addLayout("b", "layout.grid2x2c4", "B", 20, "layoutGroup.s"));
    }

    void TearDown() override
    {
        // Layouts go first because they were built over the settings.
        m_layouts.reset();
        m_settings.reset();
    }

    TestKov m_kov;
    QWindowManager m_windows{&m_kov, nullptr};
    QIconManager m_icons;
    QInputDeviceContext m_input;
    QWidget m_window;
    QTemporaryDir m_dir;
    std::unique_ptr<QSettingsManager> m_settings;
    std::unique_ptr<QGridLayoutManager> m_layouts;
};

} // namespace

TEST_F(WindowLayoutActions, CurrentWindowActionMakesItsWindowCurrent)
{
    QWindowCurrActionFactory factory(&m_kov, 3);
    // The id names the window after "current."; the action shows that window's title and the
    // monitor icon.
    std::unique_ptr<QAction> action(factory.createAction(nullptr, "current.window1", {}));
    ASSERT_NE(nullptr, action);
    EXPECT_TRUE(action->isEnabled());
    EXPECT_EQ(action->text(), "Main monitor");
    EXPECT_EQ(iconImage(action->icon()), iconImage(m_icons.icon("monitor", 0)));
    // Another current window is set first so that the trigger has something to change.
    m_windows.setCurrent("other");
    action->trigger();
    EXPECT_EQ(m_windows.current(), "window1");

    // An id for a window that was never added gives a disabled action whose trigger leaves the
    // current window alone.
    std::unique_ptr<QAction> unknown(factory.createAction(nullptr, "current.window9", {}));
    ASSERT_NE(nullptr, unknown);
    EXPECT_FALSE(unknown->isEnabled());
    m_windows.setCurrent("other");
    unknown->trigger();
    EXPECT_EQ(m_windows.current(), "other");
}

TEST_F(WindowLayoutActions, WindowActionMinimisesAndRestoresItsWindowUntilItGoes)
{
    // The window is shown first so that minimising changes a real window state.
    m_window.show();
    QWindowShowActionFactory factory(&m_kov, 3);
    std::unique_ptr<QAction> action(factory.createAction(nullptr, "window.window1", {}));
    ASSERT_NE(nullptr, action);
    EXPECT_TRUE(action->isEnabled());
    EXPECT_EQ(action->text(), "Main monitor");

    // Each trigger toggles: the first minimises, and the second restores the window and leaves it
    // visible.
    action->trigger();
    EXPECT_TRUE(m_window.windowState() & Qt::WindowMinimized);
    action->trigger();
    EXPECT_FALSE(m_window.windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(m_window.isVisible());

    // A window that goes before its action: disabled, and triggering it
    // touches nothing.
    auto* passing = new QWidget;
    ASSERT_TRUE(m_windows.addWindow("window2", {}, passing));
    std::unique_ptr<QAction> second(factory.createAction(nullptr, "window.window2", {}));
    EXPECT_TRUE(second->isEnabled());
    // Removing the window disables an action that already exists; its later trigger must not reach
    // the deleted widget.
    m_windows.removeWindow("window2");
    delete passing;
    EXPECT_FALSE(second->isEnabled());
    second->trigger();

    // Same as above for an id whose window was never added.
    std::unique_ptr<QAction> unknown(factory.createAction(nullptr, "window.window9", {}));
    EXPECT_FALSE(unknown->isEnabled());
    unknown->trigger();
}

TEST_F(WindowLayoutActions, ContextChangeActionShowsOnOnlyWhileItsContextIsCurrent)
{
    // The "on" and "off" images come from the icon manager and must differ, or the icon checks
    // below would pass either way.
    const QImage on = iconImage(m_icons.icon("zoom", 1));
    const QImage off = iconImage(m_icons.icon("zoom", 2));
    ASSERT_FALSE(off.isNull());
    ASSERT_NE(on, off);
    QInputDeviceContextChangeActionFactory factory(&m_kov, 3);
    std::unique_ptr<QAction> action(factory.createAction(nullptr, "InputDeviceContextChangeAction.zoom", {}));
    ASSERT_NE(nullptr, action);
    EXPECT_EQ(action->text(), "Zoom");
    EXPECT_EQ(iconImage(action->icon()), off);

    action->trigger();
    // The trigger sets the zoom context; the context changes that follow show the icon tracks the
    // current context, not the last trigger.
    EXPECT_EQ(m_input.context(), InputContextZoom);
    EXPECT_EQ(iconImage(action->icon()), on);

    m_input.setContext(InputContextPtz);
    EXPECT_EQ(iconImage(action->icon()), off);
    m_input.setContext(InputContextZoom);
    EXPECT_EQ(iconImage(action->icon()), on);
}

TEST_F(WindowLayoutActions, LayoutGroupBoxAndTheWindowsViewFollowEachOther)
{
    ASSERT_NO_FATAL_FAILURE(startLayouts());
    QGridLayoutGroupActionFactory factory(&m_kov, 3);
    // The "window" parameter ties the action to window1, whose view the box drives.
    std::unique_ptr<QAction> made(factory.createAction(nullptr, "layoutGroup.g", {{"window", "window1"}}));
    auto* action = qobject_cast<QGridLayoutGroupAction*>(made.get());
    ASSERT_NE(nullptr, action);
    EXPECT_EQ(action->text(), "G");
    EXPECT_TRUE(action->isEnabled());

    QToolBar bar;
    bar.addAction(action);
    // Adding the action to a toolbar makes its widget, a combo box over the group's tree.
    auto* box = qobject_cast<QXmlComboBox*>(bar.widgetForAction(action));
    ASSERT_NE(nullptr, box);
    bar.show();
    // The group's subtree, depth first, with the group as its root.
    EXPECT_EQ(box->objectAt(0), "layoutGroup.g");
    EXPECT_EQ(box->objectAt(1), "layout.a");
    EXPECT_EQ(box->objectAt(2), "layoutGroup.s");
    EXPECT_EQ(box->objectAt(3), "layout.b");

    // Picking a layout sets the window's view.
    QWindowState* state = m_windows.windowState("window1");
    // Selecting in the box writes the window's view, and setView elsewhere selects in the box, so
    // the two stay in step both ways.
    box->setSelectedObject("layout.b");
    EXPECT_EQ(state->view(), "layout.b");
    // A view set elsewhere is selected in the box.
    state->setView("layout.a");
    EXPECT_EQ(box->currentObject(), "layout.a");
    // Triggered, the window shows the group itself.
    action->trigger();
    EXPECT_EQ(state->view(), "layoutGroup.g");

    // A new layout in the group appears in the box.
    ASSERT_EQ(QString("layout.c"), m_layouts->addLayout("c", "layout.grid2x2c4", "C", 30, "layoutGroup.g"));
    // The box updates asynchronously, and the new layout may sit after S or before it among G's
    // children, so either place passes within 10000 ms.
    EXPECT_SOON(box->objectAt(4) == "layout.c" || box->objectAt(2) == "layout.c", 10000);
}

TEST_F(WindowLayoutActions, LayoutGroupMissingFromTheTreeGivesNoContent)
{
    ASSERT_NO_FATAL_FAILURE(startLayouts());
    // The group id is not in the layout tree.
    QGridLayoutGroupAction action(&m_kov, "layoutGroup.none", {}, nullptr);
    QList<QPair<bool, bool>> content;
    QObject::connect(&action, &QGridLayoutGroupAction::contentChanged,
                     [&](QDomElement items, bool showRoot) { content.append({items.isNull(), showRoot}); });
    action.setupComboBox();
    // Setting up the box emits contentChanged exactly once, with a null element and showRoot true.
    EXPECT_EQ(content, (QList<QPair<bool, bool>>{{true, true}}));
    // Without a window in its context it acts on the current window.
    m_windows.setCurrent("window1");
    action.trigger();
    EXPECT_EQ(m_windows.windowState("window1")->view(), "layoutGroup.none");
}
