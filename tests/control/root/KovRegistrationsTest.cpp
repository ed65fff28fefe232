// The root's registrations: the view table into the view manager and the
// control's own device with its configuration pages in the real core.
#include "IfApp.h"
#include "IfDeviceInfo.h"
#include "IfDeviceManager.h"
#include "ActionFactoryInterface.h"
#include "KovRegistrations.h"
#include "QActionShortcutConfigView.h"
#include "LoadedCore.h"
#include "QActionManager.h"
#include "QIfPtr.h"
#include "QKovArchivePlayerView.h"
#include "QLogView.h"
#include "QMainMenu.h"
#include "QVideoDisplayFactory.h"
#include "QViewFactory.h"
#include "QViewManager.h"
#include "TestKov.h"

#include <QAction>
#include <QDomDocument>
#include <QStringList>
#include <QSet>

#include "VideoLayerFactoryInterface.h"

#include <gtest/gtest.h>

#include <memory>

TEST(KovRegistrations, TheViewTableHoldsEveryTypeOnceAndRegistersTheBuiltClasses)
{
    const QVector<ViewRegistration>& table = viewRegistrations();
    // 36 rows and 36 distinct types, so no type appears twice in the table.
    ASSERT_EQ(table.size(), 36);
    QSet<QString> types;
    for (const ViewRegistration& row : table)
        types.insert(row.type);
    EXPECT_EQ(types.size(), 36);

    TestKov kov;
    QViewManager views;
    views.init();
    // The views part must be set on the root before registerViews runs, because that is where the
    // rows are registered.
    kov.parts.views = &views;
    registerViews(&kov);

    QDomDocument document;
    QDomElement parent = document.createElement("root");
    views.fillAllItems(parent);
    // Only two categories are listed, Main and Other; many registered types, such as the
    // scheduler's pages, appear in neither.
    ASSERT_EQ(parent.childNodes().size(), 2);
    const QDomElement main = parent.firstChildElement();
    EXPECT_EQ(main.attribute("category"), "Main");
    QStringList mainItems;
    for (QDomElement e = main.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        mainItems << e.attribute("object") + "=" + e.attribute("text") + "/" + e.attribute("icon");
    EXPECT_EQ(mainItems, QStringList({"LiveView=Live View/live", "ArchView=Archive browser/browse",
                                       "ConfigView=Configuration/config"}));
    // hasFlags is true only when every bit of the mask is set: LiveView passes 4 but not 32, while
    // ArchView passes 36, which holds both 32 and 4.
    EXPECT_TRUE(views.hasFlags("LiveView", 4));
    EXPECT_FALSE(views.hasFlags("LiveView", 32));
    EXPECT_TRUE(views.hasFlags("ArchView", 36));
    const QDomElement other = main.nextSiblingElement();
    EXPECT_EQ(other.attribute("category"), "Other");
    // The built classes of the category, in the table's order.
    const struct
    {
        const char* object;
        const char* text;
        const char* icon;
    } listed[] = {{"WebView", "Web browser", "web"},
                  {"ToolAreaView", "Toolbar", "toolbar"},
                  {"EmapView", "E-map", "emap"},
                  {"LogView", "Logs", "log"},
                  {"GridLayoutManager", "Layouts", "layout"},
                  {"ToolboxView", "UI toolbox", "toolbox"},
                  {"ArchPlayerView", "Archive", "archive"}};
    // The items are walked in step with the expected rows, so both order and content are checked,
    // and the null at the end rules out extra items.
    QDomElement item = other.firstChildElement();
    for (const auto& expected : listed) {
        EXPECT_EQ(item.attribute("object"), expected.object);
        EXPECT_EQ(item.attribute("text"), expected.text);
        EXPECT_EQ(item.attribute("icon"), expected.icon);
        item = item.nextSiblingElement();
    }
    EXPECT_TRUE(item.isNull());
    for (const char* type : {"WebView", "LogView"}) {
        EXPECT_TRUE(views.hasFlags(type, 7)) << type;
        EXPECT_FALSE(views.hasFlags(type, 8)) << type;
    }
    EXPECT_TRUE(views.hasFlags("ToolAreaView", 11));
    EXPECT_FALSE(views.hasFlags("ToolAreaView", 4));
    EXPECT_TRUE(views.hasFlags("EmapView", 15));
    // The layout tree and the toolbox go into side panels, bound to a window,
    // and are never placed in a cell.
    for (const char* type : {"GridLayoutManager", "ToolboxView"}) {
        EXPECT_TRUE(views.hasFlags(type, 9)) << type;
        EXPECT_FALSE(views.hasFlags(type, 2)) << type;
    }
    // These types are registered but do not appear in either listed category.
    for (const char* type : {"ConnectionBeginView", "ConnectionEndView", "ConnectionView", "video", "GeneralConfigView"})
        EXPECT_TRUE(views.isRegistered(type)) << type;
    // The scheduler's page by its full name, and every item dialog.
    for (const char* name :
         {"SchedulerConfigView.scheduler.kov", "SchedulerOutputEventConfig", "SchedulerInputEventConfig",
          "VideoMotionConfig", "VideoNoSignalConfig", "SchedulerNoDeviceConfig", "SchedulerDatesEventConfig",
          "TimeTableEventConfig", "SchedulerOutputActionConfig", "SchedulerPtzPresetActionConfig",
          "SchedulerPtzPresetsActionConfig", "SchedulerStartProgramActionConfig", "SchedulerLayoutActionConfig",
          "SchedulerMessageActionConfig", "SchedulerAudioActionConfig", "SchedulerPlaySoundActionConfig"})
        EXPECT_TRUE(views.isRegistered(name)) << name;
    EXPECT_TRUE(views.hasFlags("video", 51));
    EXPECT_TRUE(views.hasFlags("ConfigView", 4));
    EXPECT_FALSE(views.hasFlags("ConfigView", 1));

    // Registered classes are made for real; the result is checked by its class, not only for being
    // non-null.
    std::unique_ptr<QWidget> view(views.createView(nullptr, "LogView", nullptr, nullptr, {}));
    EXPECT_NE(qobject_cast<QLogView*>(view.get()), nullptr);
    // The shortcut page stands without any manager to edit.
    std::unique_ptr<QWidget> shortcuts(views.createView(nullptr, "ShortcutConfigView", nullptr, nullptr, {}));
    EXPECT_NE(qobject_cast<QActionShortcutConfigView*>(shortcuts.get()), nullptr);

    // Layouts, layout groups and the main views' grid (GL widgets, made in
    // the grid view's own tests).
    for (const char* name : {"layout.u1", "layoutGroup.u2", "WindowMainView"})
        EXPECT_TRUE(views.isRegistered(name)) << name;
    EXPECT_TRUE(views.hasFlags("WindowMainView", 60));
    // The tabbed main view: bound to a window, with stream and player choice.
    EXPECT_TRUE(views.hasFlags("MainView", 56));
    EXPECT_FALSE(views.hasFlags("MainView", 4));

    // Without an archive the player view drives nothing, and says so by
    // having no player.
    EXPECT_TRUE(views.hasFlags("ArchPlayerView", 59));
    std::unique_ptr<QWidget> player(views.createView(nullptr, "ArchPlayerView", nullptr, nullptr, {}));
    ASSERT_NE(qobject_cast<QKovArchivePlayerView*>(player.get()), nullptr);
    // Without an archive the view is made but has no player.
    EXPECT_EQ(nullptr, qobject_cast<QKovArchivePlayerView*>(player.get())->player());
}

namespace {

// A stand-alone view with the factory's constructor signature that ignores its arguments, used
// only to take a name first.
class OtherView : public QWidget
{
public:
    OtherView(KovInterface*, const QString&, LocalSettingsInterface*, GlobalSettingsInterface*, const QVariantHash&,
              QWidget* parent)
        : QWidget(parent)
    {
    }
};

} // namespace

TEST(KovRegistrations, ARefusedRowLeavesTheOthersAndTheFirstFactoryInPlace)
{
    TestKov kov;
    QViewManager views;
    views.init();
    kov.parts.views = &views;
    // LogView is taken first with flags 1; registerViews must leave that factory in place and go
    // on with the other rows.
    ASSERT_TRUE(views.registerView("LogView", "", "", "", new QViewFactory<OtherView>(nullptr, 1)));
    registerViews(&kov);
    EXPECT_TRUE(views.hasFlags("LogView", 1));
    // Flags 7 would mean the table's own LogView factory replaced the first one.
    EXPECT_FALSE(views.hasFlags("LogView", 7));
    // A null root and a root without a views part must both return without doing anything.
    registerViews(nullptr);
    kov.parts.views = nullptr;
    registerViews(&kov);
}

TEST(KovRegistrations, TheControlsDeviceGetsItsTextAndConfigurationPagesInCore)
{
    LoadedCore core;
    ASSERT_TRUE(core.load());
    TestKov kov;
    kov.parts.app = core.app();
    registerConfigPages(&kov);

    IfDeviceInfo* out = nullptr;
    // device() hands back a reference through the out pointer; adopt takes it over, so it is
    // released when device goes out of scope.
    core.app()->deviceManager()->device("kov", &out);
    QIfPtr<IfDeviceInfo> device;
    device.adopt(out);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->text(), "KOV");
    QDomDocument document;
    QDomElement root = document.createElement("root");
    document.appendChild(root);
    QDomNode node = root;
    // The device's items are listed under an empty parent path into the root element.
    ASSERT_TRUE(device->treeItems("", node, true, 3));
    QStringList items;
    for (QDomElement i = root.firstChildElement(); !i.isNull(); i = i.nextSiblingElement())
        items << i.attribute("object") + "|" + i.attribute("text") + "|" + i.attribute("icon");
    // The device keeps its extra items ordered by object name.
    EXPECT_EQ(items, QStringList({"GeneralConfigView|General settings|config",
                                  "SchedulerConfigView.scheduler.kov|Task scheduler|scheduler",
                                  "ShortcutConfigView|Keyboard shortcuts|keyboard"}));

    // Without core nothing happens.
    TestKov bare;
    // A root without core and a null root must both be ignored.
    registerConfigPages(&bare);
    registerConfigPages(nullptr);
}

TEST(KovRegistrations, TheDisplayFactoryGetsTheOpenGlRendererAsDefaultAndTheLayersInKeyOrder)
{
    const QVector<VideoLayerRegistration>& layers = videoLayerRegistrations();
    QList<int> keys;
    for (const VideoLayerRegistration& row : layers)
        keys << row.key;
    // Layer keys come in ascending order, as the registration table lists them.
    EXPECT_EQ(keys, QList<int>({10, 20, 25, 30, 40, 50, 60, 90, 100}));

    QVideoDisplayFactory video;
    registerVideoLayers(&video);
    EXPECT_EQ(video.rendererNames(), QStringList({"OpenGL"}));
    EXPECT_EQ(video.defaultRenderer(), 0);
    // The layers the control has so far; a display without a widget gets none.
    const QList<VideoLayerFactoryInterface*> factories = video.layerFactories();
    ASSERT_EQ(9, factories.size());
    // The first layer factory makes nothing without a widget.
    EXPECT_EQ(nullptr, factories[0]->create(nullptr, nullptr, nullptr));
    // A null factory must be ignored.
    registerVideoLayers(nullptr);
}

namespace {

// An action factory of flags 3 whose actions carry their id as text.
class NamedActionFactory : public ActionFactoryInterface
{
public:
    bool hasFlags(int mask) override { return (3 & mask) == mask; }
    QAction* createAction(QObject* parent, const QString& id, const QVariantHash&) override
    {
        return new QAction(id, parent);
    }
    bool hasItems() override { return false; }
    void listItems(QDomNode&) override {}
};

} // namespace

TEST(KovRegistrations, TheActionTableHoldsEveryNameOnceWithItsFlags)
{
    const QVector<ActionRegistration>& table = actionRegistrations();
    ASSERT_EQ(table.size(), 26);
    QStringList names;
    QStringList keys;
    QStringList buttons;
    for (const ActionRegistration& row : table) {
        names << row.name;
        // Bit 1 marks names usable for keys and bit 2 names shown as buttons; a row may carry
        // both.
        if (row.flags & 1)
            keys << row.name;
        if (row.flags & 2)
            buttons << row.name;
    }
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 26);
    // 24 of 26 names carry bit 1; audio and video are the two that do not.
    EXPECT_EQ(keys.size(), 24);
    EXPECT_FALSE(keys.contains("audio") || keys.contains("video"));
    EXPECT_EQ(buttons, QStringList({"AdminLoginAction", "ConnectionAction", "InputDeviceContextChangeAction", "current",
                                    "window", "audioGroup", "logViewAction", "PtzControlViewAction", "PtzMove",
                                    "PtzZoom", "PtzFocus", "PtzIris", "PtzPreset", "PtzSpeed", "ArchiveAction"}));
    ASSERT_EQ(actionCategoryRegistrations().size(), 9);

    // Registered into a manager: every family, in table order within its
    // category; a name taken before keeps its first factory.
    TestKov kov;
    QActionManager actions;
    actions.init();
    kov.parts.actionManager = &actions;
    kov.parts.actions = &actions;
    // PtzSpeed is taken first by a factory that lists no items, so the Ptz listing loses its three
    // speeds: 17 becomes 14.
    ASSERT_TRUE(actions.registerAction("PtzSpeed", "", "", "", new NamedActionFactory));
    registerActions(&kov);
    QDomDocument document;
    QDomElement root = document.createElement("root");
    QDomNode node = root;
    actions.fillItems(node, "Ptz", 2);
    ASSERT_EQ(root.childNodes().size(), 1);
    EXPECT_EQ(root.firstChildElement().childNodes().size(), 14) << "8 moves, 2 zooms, 2 focus, 2 iris; no speeds";
    // The id is still served by the first factory, whose actions carry their id as text.
    std::unique_ptr<QAction> speed(actions.createAction(nullptr, "PtzSpeed.fast", {}));
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->text(), "PtzSpeed.fast");
    registerActions(nullptr);
}

TEST(KovRegistrations, TheMainMenuGetsItsEntriesInOrderAndSkipsMissingOnes)
{
    TestKov kov;
    QActionManager actions;
    actions.init();
    QMainMenu menu(&kov, nullptr);
    kov.parts.actionManager = &actions;
    kov.parts.mainMenu = &menu;
    // Only three of the menu's names are registered; the others are skipped, but the separator is
    // still added, as the expected entries show.
    for (const char* name : {"AutoShowPanelsAction", "ToolboxViewAction", "PtzControlViewAction"})
        ASSERT_TRUE(actions.registerAction(name, "", "", "", new NamedActionFactory));
    QObject owner;
    addMenuActions(&kov, &owner);
    QStringList entries;
    for (QAction* action : menu.actions()) {
        // Every menu action is parented to the owner that was passed in, not to the menu.
        EXPECT_EQ(action->parent(), &owner);
        entries << (action->isSeparator() ? QString("-") : action->text());
    }
    EXPECT_EQ(entries, QStringList({"AutoShowPanelsAction", "-", "ToolboxViewAction", "PtzControlViewAction"}));
    // A null root must be ignored.
    addMenuActions(nullptr, &owner);
}
