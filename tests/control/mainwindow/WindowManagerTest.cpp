// The window registry: names in string order, titles and icons, the current
// window, window states that outlive their windows, the view signals in
// their order, the disconnect clearing, the startup list in the local
// settings file, and the meta-objects the ActiveX container reads.
#include "LocalSettingsInterface.h"
#include "MetaObjectCheck.h"
#include "QSettingsManager.h"
#include "QWindowManager.h"
#include "WindowManagerFixture.h"
#include "QWindowState.h"

#include <QDomDocument>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Adds a reader for kov.ini in the temporary folder, the local settings file where the startup
// list is kept; it returns an empty string when the file is missing.
class WindowManagerTest : public WindowManagerFixture
{
protected:
    QString fileText() const
    {
        QFile file(m_dir.filePath("kov.ini"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

// Builds one startup entry; monitor defaults to 0 and locked to false.
QWindowSettings entry(bool enabled, const QString& title, int monitor = 0, bool locked = false)
{
    QWindowSettings s;
    s.enabled = enabled;
    s.locked = locked;
    s.title = title;
    s.monitor = monitor;
    return s;
}

} // namespace

// Names sort as strings, so window10 comes before window2; window0 is registered with no object at
// all.
TEST_F(WindowManagerTest, ListsNamesInStringOrderWithTitlesAndIconsOfTheirObjects)
{
    QObject plain;
    QObject titled;
    titled.setProperty("title", "Second screen");
    titled.setProperty("icon", "monitor");
    QObject numbered;
    numbered.setProperty("title", 7);
    ASSERT_TRUE(m_manager->addWindow("window2", {}, &plain));
    ASSERT_TRUE(m_manager->addWindow("window10", {}, &titled));
    ASSERT_TRUE(m_manager->addWindow("window3", {}, &numbered));
    ASSERT_TRUE(m_manager->addWindow("window0", {}, nullptr));
    EXPECT_EQ(m_manager->windows(), QStringList({"window0", "window10", "window2", "window3"}));

    struct Case
    {
        const char* name;
        const char* title;
        const char* icon;
    };
    // When a window has no string title, or is unknown, the title falls back to its name; without
    // an icon property, the icon falls back to windows. The title 7 on window3 is an int, so
    // window3 gets its name.
    const Case cases[] = {
        {"window2", "window2", "windows"},
        {"window10", "Second screen", "monitor"},
        {"window3", "window3", "windows"}, // a title that is no string
        {"unknown", "unknown", "windows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_manager->title(c.name), c.title);
        EXPECT_EQ(m_manager->icon(c.name), c.icon);
    }
    EXPECT_EQ(m_manager->window("window10"), &titled);
    EXPECT_EQ(m_manager->toObject("window2"), &plain);
    EXPECT_EQ(m_manager->window("unknown"), nullptr);

    // Items for the windows that have an object, in name order.
    QDomDocument document;
    QDomElement parent = document.createElement("root");
    m_manager->fillItems(parent);
    QStringList items;
    for (QDomElement i = parent.firstChildElement(); !i.isNull(); i = i.nextSiblingElement())
        items << i.tagName() + ":" + i.attribute("object") + ":" + i.attribute("text") + ":" + i.attribute("icon");
    EXPECT_EQ(items, QStringList({"item:window10:Second screen:monitor", "item:window2:window2:windows",
                                  "item:window3:window3:windows"}));
}

// Setting the same name twice announces only once, and writing the current property goes through
// the same path, giving two signals in all.
TEST_F(WindowManagerTest, CurrentWindowChangesAreAnnouncedOnce)
{
    QSignalSpy changed(m_manager.get(), &QWindowManager::currentWindowChanged);
    m_manager->setCurrent("window1");
    m_manager->setCurrent("window1");
    m_manager->setProperty("current", "window2");
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed.at(0).at(0).toString(), "window1");
    EXPECT_EQ(changed.at(1).at(0).toString(), "window2");
    EXPECT_EQ(m_manager->current(), "window2");
    EXPECT_EQ(m_manager->property("current").toString(), "window2");
}

// A duplicate name is refused with no list signal and keeps the first context and object; removing
// an unknown name returns false and sends no signal either.
TEST_F(WindowManagerTest, AStateOutlivesItsWindowAndADuplicateChangesNothing)
{
    QObject window;
    QSignalSpy listChanged(m_manager.get(), &QWindowManager::windowListChanged);
    const QVariantHash context{{"window", "window1"}, {"winnum", 0}};
    ASSERT_TRUE(m_manager->addWindow("window1", context, &window));
    QObject other;
    EXPECT_FALSE(m_manager->addWindow("window1", {{"window", "other"}}, &other));
    EXPECT_EQ(listChanged.size(), 1);
    // The state is fetched and given a view while the window is registered, so the checks after
    // removal show that both survive it.
    QWindowState* state = m_manager->windowState("window1");
    EXPECT_EQ(*state->context(), context) << "a refused registration keeps the context";
    EXPECT_EQ(m_manager->window("window1"), &window);
    state->setView("layout.a");

    EXPECT_FALSE(m_manager->removeWindow("unknown"));
    EXPECT_TRUE(m_manager->removeWindow("window1"));
    EXPECT_EQ(listChanged.size(), 2);
    EXPECT_EQ(m_manager->window("window1"), nullptr);
    EXPECT_EQ(m_manager->windowState("window1"), state);
    // The interface pointer is the state's WindowStateInterface subobject, not a second object.
    EXPECT_EQ(m_manager->windowStateInterface("window1"), static_cast<WindowStateInterface*>(state));
    EXPECT_EQ(state->view(), "layout.a");
    EXPECT_EQ(*state->context(), context);
    // The container's call gives the same state as a plain object.
    QObject* asObject = nullptr;
    // This calls windowState by name through the meta-object, as the container does, and expects
    // the same pointer back typed as QObject*.
    ASSERT_TRUE(QMetaObject::invokeMethod(m_manager.get(), "windowState", Q_RETURN_ARG(QObject*, asObject),
                                          Q_ARG(QString, "window1")));
    EXPECT_EQ(asObject, state);
    // States exist for any name asked about.
    EXPECT_NE(m_manager->windowState("never registered"), nullptr);
}

// A view change is announced first by the state and then by the manager with the window's name; a
// repeat of the same view sends nothing, and a write to the view property behaves like setView.
TEST_F(WindowManagerTest, ANewViewIsAnnouncedByTheStateThenByTheManager)
{
    QWindowState* state = m_manager->windowState("window1");
    QStringList order;
    QObject::connect(state, &QWindowState::currentViewChanged,
                     [&order](const QString& view) { order << "state:" + view; });
    QObject::connect(m_manager.get(), &QWindowManager::currentViewChanged,
                     [&order](const QString& window, const QString& view) { order << "manager:" + window + ":" + view; });
    state->setView("layout.a");
    state->setView("layout.a");
    state->setProperty("view", "layout.b");
    EXPECT_EQ(order, QStringList({"state:layout.a", "manager:window1:layout.a", "state:layout.b",
                                  "manager:window1:layout.b"}));
    EXPECT_EQ(state->property("view").toString(), "layout.b");
}

// The protected slot is invoked by name; it clears the view of every state without signals. The
// spies are created after setView, so the earlier signals are not counted.
TEST_F(WindowManagerTest, ADisconnectForgetsEveryViewWithoutSignals)
{
    QWindowState* first = m_manager->windowState("window1");
    QWindowState* second = m_manager->windowState("window2");
    first->setView("layout.a");
    second->setView("layout.b");
    QSignalSpy managerViews(m_manager.get(), &QWindowManager::currentViewChanged);
    QSignalSpy stateViews(first, &QWindowState::currentViewChanged);
    ASSERT_TRUE(QMetaObject::invokeMethod(m_manager.get(), "onConnectionStateChanged"));
    EXPECT_TRUE(first->view().isEmpty());
    EXPECT_TRUE(second->view().isEmpty());
    EXPECT_EQ(managerViews.size(), 0);
    EXPECT_EQ(stateViews.size(), 0);
}

// startupWindowCount counts enabled entries: three entries with two enabled give 2, and two
// entries with one enabled give 1.
TEST_F(WindowManagerTest, TheStartupListRoundTripsThroughTheLocalSettingsFile)
{
    ASSERT_TRUE(m_manager->init());
    EXPECT_TRUE(m_manager->startupWindows().isEmpty()) << "no group stored";
    EXPECT_EQ(m_manager->startupWindowCount(), 0);

    QWindowSettingsList three;
    three << entry(true, "Left", 1, true) << entry(false, "Middle", 2) << entry(true, "Right", 3);
    ASSERT_TRUE(m_manager->setStartupWindows(three));
    // Destroying the manager and building a new one makes init read only what the file holds.
    m_manager.reset();
    // A new manager, as after a restart, reads what the file holds.
    m_manager = std::make_unique<QWindowManager>(&m_kov, nullptr);
    ASSERT_TRUE(m_manager->init());
    EXPECT_EQ(m_manager->startupWindowCount(), 2);
    const QWindowSettingsList loaded = m_manager->startupWindows();
    ASSERT_EQ(loaded.size(), 3);
    EXPECT_TRUE(loaded.at(0).enabled);
    EXPECT_TRUE(loaded.at(0).locked);
    EXPECT_EQ(loaded.at(0).title, "Left");
    EXPECT_EQ(loaded.at(0).monitor, 1);
    EXPECT_FALSE(loaded.at(1).enabled);
    EXPECT_FALSE(loaded.at(1).locked);
    EXPECT_EQ(loaded.at(2).title, "Right");
    EXPECT_EQ(loaded.at(2).monitor, 3);

    QWindowSettingsList two;
    two << entry(true, "Only") << entry(false, "Spare");
    ASSERT_TRUE(m_manager->setStartupWindows(two));
    m_manager.reset();
    // Entries are grouped by index, so the third entry of the longer list stays in the file as
    // window2; the stored count of 2 keeps it from being read back.
    EXPECT_TRUE(fileText().contains("[startupWindows.window2]")) << "the longer list's entry stays in the file";
    m_manager = std::make_unique<QWindowManager>(&m_kov, nullptr);
    m_manager->init();
    EXPECT_EQ(m_manager->startupWindows().size(), 2);
    EXPECT_EQ(m_manager->startupWindowCount(), 1);
    EXPECT_EQ(m_manager->startupWindows().at(0).title, "Only");
}

// Each handle is closed by its block before init reads the group. Entry 0 has no keys and reads as
// disabled with an empty title, while entry 1 has only enabled set.
TEST_F(WindowManagerTest, AStoredEntryWithMissingKeysOrADamagedCountReadsSafely)
{
    {
        std::unique_ptr<LocalSettingsInterface> group(m_settings.localSettings("startupWindows"));
        group->setValue("count", 2);
        std::unique_ptr<LocalSettingsInterface> second(group->child("window1"));
        second->setValue("enabled", true);
    }
    ASSERT_TRUE(m_manager->init());
    ASSERT_EQ(m_manager->startupWindows().size(), 2);
    EXPECT_FALSE(m_manager->startupWindows().at(0).enabled);
    EXPECT_EQ(m_manager->startupWindows().at(0).title, QString());
    EXPECT_EQ(m_manager->startupWindowCount(), 1);

    // A count no list of ours reaches is not taken at its word.
    {
        std::unique_ptr<LocalSettingsInterface> group(m_settings.localSettings("startupWindows"));
        // A count of 2000000000 must not be taken as the list length: at most 1024 entries are
        // read, and only the one enabled entry counts.
        group->setValue("count", 2000000000);
    }
    m_manager->init();
    EXPECT_LE(m_manager->startupWindows().size(), 1024);
    EXPECT_EQ(m_manager->startupWindowCount(), 1);
}

// Checks the manager's own signals, slot and invokable methods in declared order, with their
// parameter names and return types, then its current property and its class info for the
// container.
TEST(WindowManagerMetaObject, MembersAndClassInfoAreInTheirPublishedOrder)
{
    const QMetaObject& meta = QWindowManager::staticMetaObject;
    expectOwnMethods(meta, {
        {QMetaMethod::Signal, QMetaMethod::Public, "currentViewChanged(QString,QString)", {"windowName", "view"}, "void"},
        {QMetaMethod::Signal, QMetaMethod::Public, "currentWindowChanged(QString)", {"windowName"}, "void"},
        {QMetaMethod::Signal, QMetaMethod::Public, "windowListChanged()", {}, "void"},
        {QMetaMethod::Slot, QMetaMethod::Protected, "onConnectionStateChanged()", {}, "void"},
        {QMetaMethod::Method, QMetaMethod::Public, "windows()", {}, "QStringList"},
        {QMetaMethod::Method, QMetaMethod::Public, "toObject(QString)", {"name"}, "QObject*"},
        {QMetaMethod::Method, QMetaMethod::Public, "windowState(QString)", {"window"}, "QObject*"},
    });
    expectOwnProperty(meta, "current");
    expectContainerClassInfo(meta, "QWindowManager");

    // The manager resolves both by its class name and by the interface's plain name and id string;
    // the last two give the same WindowManagerInterface subobject.
    QWindowManager manager(nullptr, nullptr);
    auto* table = static_cast<WindowManagerInterface*>(&manager);
    EXPECT_EQ(manager.qt_metacast("QWindowManager"), static_cast<void*>(&manager));
    EXPECT_EQ(manager.qt_metacast("WindowManagerInterface"), static_cast<void*>(table));
    EXPECT_EQ(manager.qt_metacast("com.ordex.Kov.WindowManagerInterface/1.0"), static_cast<void*>(table));
}

// The state declares one signal, one slot and the view property, and adds no class info of its
// own.
TEST(WindowStateMetaObject, MembersAreInTheirPublishedOrder)
{
    const QMetaObject& meta = QWindowState::staticMetaObject;
    expectOwnMethods(meta, {
        {QMetaMethod::Signal, QMetaMethod::Public, "currentViewChanged(QString)", {"view"}, "void"},
        {QMetaMethod::Slot, QMetaMethod::Public, "setView(QString)", {"view"}, "void"},
    });
    expectOwnProperty(meta, "view");
    EXPECT_EQ(meta.classInfoCount() - meta.classInfoOffset(), 0);

    QWindowState state(nullptr, "window1");
    EXPECT_EQ(state.qt_metacast("com.ordex.Kov.WindowStateInterface/1.0"),
              static_cast<void*>(static_cast<WindowStateInterface*>(&state)));
}
