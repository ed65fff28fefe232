// The main application frame without a connection: its published members,
// its registration with the window manager, its settings groups, the tab
// calls while no tabbed main view is hosted, and activation.
#include "MetaObjectCheck.h"
#include "QMainApplicationView.h"
#include "QSettingsManager.h"
#include "QWindowManager.h"
#include "TestWait.h"
#include "WindowManagerFixture.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each expectOwnMethods entry lists kind, access, signature, parameter names and return type, and
// the list order is checked too. The frame also publishes a "currTab" int property and its
// container class info.
TEST(MainApplicationViewMetaObject, MembersAndClassInfoAreInTheirPublishedOrder)
{
    const QMetaObject& meta = QMainApplicationView::staticMetaObject;
    expectOwnMethods(meta, {
        {QMetaMethod::Slot, QMetaMethod::Public, "activateCurrentWindow(QString)", {"windowName"}, "void"},
        {QMetaMethod::Slot, QMetaMethod::Protected, "onConnectionStateChanged()", {}, "void"},
        {QMetaMethod::Method, QMetaMethod::Public, "tabList()", {}, "QStringList"},
    });
    expectOwnProperty(meta, "currTab", "int");
    expectContainerClassInfo(meta, "QMainApplicationView");

    // Built with null pointers for its first two arguments: the casts below need no window manager
    // or connection.
    QMainApplicationView view(nullptr, nullptr, 0, "window1");
    // The interface is a separate base, so its address can differ from the frame's. qt_metacast
    // must return that adjusted pointer both for the interface's class name and for its identifier
    // string.
    auto* table = static_cast<MainApplicationWindowInterface*>(&view);
    EXPECT_EQ(view.qt_metacast("QMainApplicationView"), static_cast<void*>(&view));
    EXPECT_EQ(view.qt_metacast("MainApplicationWindowInterface"), static_cast<void*>(table));
    EXPECT_EQ(view.qt_metacast("com.ordex.Kov.MainApplicationWindowInterface/1.0"), static_cast<void*>(table));
    EXPECT_EQ(view.qt_metacast("QFrame"), static_cast<void*>(static_cast<QFrame*>(&view)));
}

class MainApplicationViewTest : public WindowManagerFixture
{
};

// The fixture's window manager is what the frame registers with, under the name passed to the
// constructor.
TEST_F(MainApplicationViewTest, ItStaysRegisteredFromConstructionToDestructionAndHostsNothingAtFirst)
{
    auto view = std::make_unique<QMainApplicationView>(nullptr, &m_kov, 0, "window1");
    EXPECT_EQ(view->objectName(), "MainApplicationWindow");
    // The settings group is "window" followed by the window name, so "window1" gives
    // "windowwindow1".
    EXPECT_EQ(view->settingsGroup(), "windowwindow1");
    EXPECT_EQ(m_manager->windows(), QStringList({"window1"}));
    EXPECT_EQ(m_manager->window("window1"), static_cast<QObject*>(view.get()));
    EXPECT_FALSE(view->hostedView());
    // With no hosted main view the current tab reads -1, and setCurrTab below has nothing to
    // switch, so it stays -1.
    EXPECT_EQ(view->currTab(), -1);
    EXPECT_TRUE(view->tabList().isEmpty());
    EXPECT_EQ(view->property("currTab").toInt(), -1);
    view->setCurrTab(2);
    EXPECT_EQ(view->currTab(), -1);

    // The state change with nothing to connect to hosts nothing.
    ASSERT_TRUE(QMetaObject::invokeMethod(view.get(), "onConnectionStateChanged"));
    EXPECT_FALSE(view->hostedView());
    // Seeded with one entry, so an empty list afterwards proves the invoked method wrote its
    // return value.
    QStringList tabs{"x"};
    ASSERT_TRUE(QMetaObject::invokeMethod(view.get(), "tabList", Q_RETURN_ARG(QStringList, tabs)));
    EXPECT_TRUE(tabs.isEmpty());

    // Destroying the frame is enough to remove it from the manager's list.
    view.reset();
    EXPECT_TRUE(m_manager->windows().isEmpty());
}

// Two frames shown and exposed, so that window activation really changes the manager's current
// window.
TEST_F(MainApplicationViewTest, ActivatingTheFrameMakesItCurrentAndAnotherNameOnlyRepaints)
{
    auto other = std::make_unique<QMainApplicationView>(nullptr, &m_kov, 1, "window2");
    auto view = std::make_unique<QMainApplicationView>(nullptr, &m_kov, 0, "window1");
    view->resize(400, 300);
    other->resize(400, 300);
    view->show();
    other->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(other.get()));

    QApplication::setActiveWindow(view.get());
    // The manager learns of activation through events, so the check waits instead of testing at
    // once.
    ASSERT_SOON(m_manager->current() == "window1", 10000);
    QApplication::setActiveWindow(other.get());
    ASSERT_SOON(m_manager->current() == "window2", 10000);

    // Another window's name leaves this frame inactive.
    view->activateCurrentWindow("window2");
    // The short wait gives any wrongly queued activation time to show up before the frame is
    // checked.
    QTest::qWait(100);
    EXPECT_FALSE(view->isActiveWindow());
    EXPECT_EQ(m_manager->current(), "window2");

    // The window manager's choice activates the frame named.
    m_manager->setCurrent("window1");
    ASSERT_SOON(view->isActiveWindow(), 10000);
    EXPECT_EQ(m_manager->current(), "window1");
}

} // namespace
