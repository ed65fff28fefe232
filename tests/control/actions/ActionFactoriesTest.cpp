// The factories of action families: what each lists, in which order and with
// which texts and icons, and how the window ids are cut.
#include "QArchiveActionFactory.h"
#include "QAudioGroupActionFactory.h"
#include "QGridLayoutGroupActionFactory.h"
#include "QInputActionFactory.h"
#include "QInputDeviceContext.h"
#include "QInputDeviceContextChangeActionFactory.h"
#include "QOutputActionFactory.h"
#include "QPtzFocusActionFactory.h"
#include "QPtzIrisActionFactory.h"
#include "QPtzMoveActionFactory.h"
#include "QPtzPresetActionsFactory.h"
#include "QPtzSpeedActionFactory.h"
#include "QPtzZoomActionFactory.h"
#include "QQuickAccessActionFactory.h"
#include "QWindowCurrActionFactory.h"
#include "QWindowManager.h"
#include "QWindowShowActionFactory.h"
#include "TestCmdLine.h"
#include "TestKov.h"

#include <QDomDocument>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The three attributes of each item a factory listed, one entry per item in every list, in listing
// order.
struct Listed
{
    QStringList objects;
    QStringList texts;
    QStringList icons;
};

// Has the factory list its items under a fresh "category" element, then reads back each child's
// object, text and icon attributes; every child must be an "item" element. When `out` is given, it
// receives the category element so a test can look below the items.
Listed list(ActionFactoryInterface& factory, QDomElement* out = nullptr)
{
    // One owner document for every call. Each call makes a new category element and never appends
    // it to the document, so the items of one listing never show up in another.
    static QDomDocument document;
    QDomElement parent = document.createElement("category");
    // listItems takes a QDomNode by reference, so the element is passed through a node variable.
    QDomNode node = parent;
    factory.listItems(node);
    Listed listed;
    for (QDomElement item = parent.firstChildElement(); !item.isNull(); item = item.nextSiblingElement()) {
        EXPECT_EQ(item.tagName(), "item");
        listed.objects << item.attribute("object");
        listed.texts << item.attribute("text");
        listed.icons << item.attribute("icon");
    }
    if (out)
        *out = parent;
    return listed;
}

} // namespace

// Each case builds its own factory through `make` and owns it for that pass only. The three lists
// are compared whole, so the count, the order and each string must all match.
TEST(ActionFactories, FixedFamiliesListTheirParametersInOrder)
{
    TestKov kov;
    const struct
    {
        const char* name;
        std::function<ActionFactoryInterface*()> make;
        QStringList objects;
        QStringList texts;
        QStringList icons;
    } cases[] = {
        {"move",
         [&] { return new QPtzMoveActionFactory(&kov, 3); },
         {"PtzMove.left", "PtzMove.right", "PtzMove.up", "PtzMove.down", "PtzMove.up_left", "PtzMove.up_right",
          "PtzMove.down_left", "PtzMove.down_right"},
         {"Left", "Right", "Up", "Down", "Up Left", "Up Right", "Down Left", "Down Right"},
         {"left", "right", "up", "down", "up_left", "up_right", "down_left", "down_right"}},
        {"zoom",
         [&] { return new QPtzZoomActionFactory(&kov, 3); },
         {"PtzZoom.zoom_in", "PtzZoom.zoom_out"},
         {"Zoom in", "Zoom out"},
         {"zoom_in", "zoom_out"}},
        {"iris",
         [&] { return new QPtzIrisActionFactory(&kov, 3); },
         {"PtzIris.iris_open", "PtzIris.iris_close"},
         {"Open iris", "Close iris"},
         {"iris_open", "iris_close"}},
        {"focus",
         [&] { return new QPtzFocusActionFactory(&kov, 3); },
         {"PtzFocus.focus_near", "PtzFocus.focus_far"},
         {"Focus near", "Focus far"},
         {"focus_near", "focus_far"}},
        {"speed",
         [&] { return new QPtzSpeedActionFactory(&kov, 3); },
         {"PtzSpeed.slow", "PtzSpeed.normal", "PtzSpeed.fast"},
         {"Slow", "Normal", "Fast"},
         {"speed_slow", "speed_normal", "speed_fast"}},
        {"archive",
         [&] { return new QArchiveActionFactory(&kov, 3); },
         {"ArchiveAction.stop", "ArchiveAction.play_back", "ArchiveAction.play", "ArchiveAction.play_x2",
          "ArchiveAction.play_max", "ArchiveAction.step_back", "ArchiveAction.step_forward"},
         {"Stop", "Play Back", "Play X1", "Play X2", "Play Max", "Step Back", "Step Forward"},
         {"stop", "play_back", "play", "play_x2", "play_max", "step_back", "step_forward"}},
    };
    for (const auto& c : cases) {
        std::unique_ptr<ActionFactoryInterface> factory(c.make());
        EXPECT_TRUE(factory->hasItems()) << c.name;
        // hasFlags is asked with single bits: every fixed family must carry 2 and lack 4.
        EXPECT_TRUE(factory->hasFlags(2)) << c.name;
        EXPECT_FALSE(factory->hasFlags(4)) << c.name;
        const Listed listed = list(*factory);
        EXPECT_EQ(listed.objects, c.objects) << c.name;
        EXPECT_EQ(listed.texts, c.texts) << c.name;
        EXPECT_EQ(listed.icons, c.icons) << c.name;
    }
}

// The preset count follows the "presets" start option when it reads as a non-negative integer,
// given as an int or a string; zero is kept. A missing, non-numeric or negative value falls back
// to 10.
TEST(ActionFactories, PresetsFollowTheStartOptionAndFallBackOnAnythingElse)
{
    const struct
    {
        QVariantHash options;
        int count;
    } cases[] = {
        {{}, 10},
        {{{"presets", 3}}, 3},
        {{{"presets", "12"}}, 12},
        {{{"presets", 0}}, 0},
        {{{"presets", "many"}}, 10},
        {{{"presets", -4}}, 10},
    };
    // A fresh command line and kov for each case, so no option carries into the next one.
    for (const auto& c : cases) {
        TestCmdLine cmdLine;
        cmdLine.values = c.options;
        TestKov kov;
        kov.parts.cmdLine = &cmdLine;
        QPtzPresetActionsFactory factory(&kov, 3);
        EXPECT_EQ(factory.presetCount(), c.count) << c.options.value("presets").toString().toStdString();
        // Two items per preset, one recall and one save: 3 presets list 6 items, and 0 presets
        // list none.
        EXPECT_EQ(list(factory).objects.size(), 2 * c.count);
    }

    // With no command line at all, 10 presets are listed: recall 0 to 9 first, then save 0 to 9.
    // So item 10 is save.0 and item 19 is save.9.
    TestKov bare;
    QPtzPresetActionsFactory factory(&bare, 3);
    const Listed listed = list(factory);
    ASSERT_EQ(listed.objects.size(), 20);
    EXPECT_EQ(listed.objects.at(0), "PtzPreset.recall.0");
    EXPECT_EQ(listed.texts.at(0), "Recall preset 0");
    EXPECT_EQ(listed.icons.at(0), "preset_recall.0");
    EXPECT_EQ(listed.objects.at(9), "PtzPreset.recall.9");
    EXPECT_EQ(listed.objects.at(10), "PtzPreset.save.0");
    EXPECT_EQ(listed.texts.at(19), "Save preset 9");
    EXPECT_EQ(listed.icons.at(19), "preset_save.9");
}

// lastFields keeps the last `fields` dot-separated parts, so "PtzPreset.save.12" with 2 gives
// "save.12"; the one-part id "PtzMove" comes back whole. windowName drops only the first part:
// "window.a.b" gives "a.b", and a bare "window" gives an empty name.
TEST(ActionFactories, IdsAreCutToTheirParameters)
{
    const struct
    {
        const char* id;
        int fields;
        const char* parameter;
    } cases[] = {{"PtzMove.up_left", 1, "up_left"},
                 {"PtzPreset.save.12", 2, "save.12"},
                 {"ArchiveAction.play_x2", 1, "play_x2"},
                 {"PtzMove", 1, "PtzMove"}};
    for (const auto& c : cases)
        EXPECT_EQ(QItemActionFactory::lastFields(c.id, c.fields), c.parameter) << c.id;
    EXPECT_EQ(QWindowShowActionFactory::windowName("window.window1"), "window1");
    EXPECT_EQ(QWindowShowActionFactory::windowName("window.a.b"), "a.b");
    EXPECT_EQ(QWindowShowActionFactory::windowName("window"), "");
}

// Only windows that have an object are listed, so window3, added with nullptr, is left out. The
// text uses the object's "title" property when it is set, else the window name; a kov with no
// window manager lists nothing.
TEST(ActionFactories, WindowFamiliesListTheWindowsThatExist)
{
    TestKov kov;
    QWindowManager windows(&kov, nullptr);
    // Both part slots point at the one manager, so either way of reaching the windows sees the
    // same three.
    kov.parts.windowManager = &windows;
    kov.parts.windows = &windows;
    QObject first;
    first.setProperty("title", "Main monitor");
    QObject second;
    ASSERT_TRUE(windows.addWindow("window1", {}, &first));
    ASSERT_TRUE(windows.addWindow("window2", {}, &second));
    ASSERT_TRUE(windows.addWindow("window3", {}, nullptr));

    QWindowCurrActionFactory current(&kov, 3);
    QWindowShowActionFactory show(&kov, 3);
    const Listed activate = list(current);
    EXPECT_EQ(activate.objects, QStringList({"current.window1", "current.window2"}));
    EXPECT_EQ(activate.texts, QStringList({"Activate \"Main monitor\"", "Activate \"window2\""}));
    EXPECT_EQ(activate.icons, QStringList({"monitor", "monitor"}));
    const Listed shown = list(show);
    EXPECT_EQ(shown.objects, QStringList({"window.window1", "window.window2"}));
    EXPECT_EQ(shown.texts, QStringList({"Show \"Main monitor\"", "Show \"window2\""}));

    TestKov empty;
    QWindowCurrActionFactory none(&empty, 3);
    EXPECT_TRUE(list(none).objects.isEmpty());
}

// With no core and no managers, the context family still lists its three contexts in the fixed
// order ptz, view, zoom. The quick access, output, input and layout families list nothing, and the
// audio family lists only a folder item.
TEST(ActionFactories, ContextsQuickAccessAndDevicesWithoutCore)
{
    TestKov kov;
    QInputDeviceContext input;
    kov.parts.inputDeviceContext = &input;
    kov.parts.input = &input;

    QInputDeviceContextChangeActionFactory contexts(&kov, 3);
    const Listed listed = list(contexts);
    EXPECT_EQ(listed.objects, QStringList({"InputDeviceContextChangeAction.ptz", "InputDeviceContextChangeAction.view",
                                           "InputDeviceContextChangeAction.zoom"}));
    EXPECT_EQ(listed.texts, QStringList({"PTZ", "View", "Zoom"}));
    EXPECT_EQ(listed.icons, QStringList({"ptz", "view", "zoom"}));

    QQuickAccessActionFactory quick(&kov, 1);
    EXPECT_TRUE(list(quick).objects.isEmpty()) << "no quick access manager";
    QOutputActionFactory outputs(&kov, 1);
    QInputActionFactory inputs(&kov, 1);
    QGridLayoutGroupActionFactory layouts(&kov, 1);
    // Each of the three is listed on its own, and each must come back empty.
    for (ActionFactoryInterface* factory : std::initializer_list<ActionFactoryInterface*>{&outputs, &inputs, &layouts})
        EXPECT_TRUE(list(*factory).objects.isEmpty());

    QAudioGroupActionFactory audio(&kov, 3);
    QDomElement parent;
    // Passes `parent` so the check below can look under the folder item itself.
    const Listed folder = list(audio, &parent);
    EXPECT_EQ(folder.objects, QStringList{"audioGroup"});
    EXPECT_EQ(folder.texts, QStringList{"Audio channels"});
    EXPECT_EQ(folder.icons, QStringList{"folder"});
    // The folder item has no child nodes: no channel is listed beneath it.
    EXPECT_FALSE(parent.firstChildElement().hasChildNodes());
}
