// The root's named services and its GUI plug-in folder: the built-in device
// plug-in, shortcut and quick access managers come first and keep their
// names; the folder's plug-ins load by file, a refusing one goes, one named
// like a built-in service is refused, links and files without "plugin" in
// their names are left alone. The quick access actions open the pop-up.
#include "QKov.h"
#include "KovRootFixture.h"
#include "QActionManager.h"
#include "QPluginManager.h"
#include "QQuickAccessActionFactory.h"
#include "QQuickAccessDialog.h"
#include "QQuickAccessManager.h"
#include "QuickAccessItemInterface.h"
#include "TestWait.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QLabel>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Before the fixture makes any root, it fills the core folder's kovplugins directory with
// libraries from the fixture directory.
class KovPluginsTest : public KovRootTest
{
protected:
    void SetUp() override
    {
        KovRootTest::SetUp();
        const QString folder = m_core.folder() + "/kovplugins";
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString fixtures = KOV_GUI_FIXTURE_DIR;
        // f_hidden.so has no "plugin" in its name, and the test expects it never to be logged, so
        // it is never loaded.
        for (const char* file : {"a_first_plugin.so", "c_failing_plugin.so", "f_hidden.so"})
            ASSERT_TRUE(QFile::copy(fixtures + "/" + file, folder + "/" + file)) << file;
        // This library comes from builtin-names and claims the name of the built-in quick access
        // manager, so loading it must be refused.
        ASSERT_TRUE(QFile::copy(fixtures + "/builtin-names/quick_access_plugin.so", folder + "/quick_access_plugin.so"));
        // A link named like a plug-in, to a library that would load.
        ASSERT_TRUE(QFile::link(folder + "/f_hidden.so", folder + "/g_link_plugin.so"));
    }

    // True if any of the root's core log lines contains the text anywhere.
    static bool logged(QKov& kov, const QString& text)
    {
        const QStringList lines = coreLines(kov);
        return std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return line.contains(text); });
    }
};

} // namespace

TEST_F(KovPluginsTest, BuiltInServicesKeepTheirNamesAndTheFolderLoadsByFile)
{
    QKov kov(QCoreApplication::instance());
    ASSERT_NE(nullptr, kov.app());
    QPluginManager* plugins = kov.plugins();
    // Only the three built-ins and "first" remain, in that order: the failing plug-in is dropped,
    // the clashing one refused, and the hidden file and the link are skipped.
    EXPECT_EQ(QStringList({"pluginDeviceOvra", "ShortcutsKeyboard", "QuickAccessManager", "first"}),
              plugins->names());
    EXPECT_TRUE(logged(kov, "first: was successfully loaded"));
    EXPECT_TRUE(logged(kov, "failing: init() returned false"));
    EXPECT_TRUE(logged(kov, "Unable to add plugin: QuickAccessManager"));
    EXPECT_FALSE(logged(kov, "hidden"));

    auto* manager = qobject_cast<QQuickAccessManager*>(plugins->object("QuickAccessManager"));
    ASSERT_NE(nullptr, manager);
    EXPECT_EQ(plugins, manager->parent());
    // The keys are sorted before comparing because the order itemIds returns them in is not
    // checked.
    QStringList keys = manager->itemIds();
    keys.sort();
    EXPECT_EQ(QStringList({"layouts", "monitors", "quickcurrent", "quickcurrentaudio", "quickcurrentcamera",
                           "quickcurrentdevice", "quickcurrenttab", "quickinputs", "quickoutputs",
                           "quickrecallpreset", "quicksavepreset"}),
              keys);
    // An item's title and its id differ; the id is what the action listing uses as the icon name.
    EXPECT_EQ("Recall preset", manager->item("quickrecallpreset")->title());
    EXPECT_EQ("preset_recall", manager->item("quickrecallpreset")->id());

    // The action family lists one action per list, with its title and icon.
    QQuickAccessActionFactory factory(&kov, 1);
    QDomDocument document;
    QDomElement listed = document.createElement("root");
    document.appendChild(listed);
    factory.listItems(listed);
    int count = 0;
    for (QDomElement e = listed.firstChildElement(); !e.isNull(); e = e.nextSiblingElement(), ++count) {
        // Each object is "family.key", and section('.', 1) takes everything after the first dot as
        // the item key.
        const QString key = e.attribute("object").section('.', 1);
        ASSERT_NE(nullptr, manager->item(key)) << qPrintable(e.attribute("object"));
        EXPECT_EQ(manager->item(key)->title(), e.attribute("text"));
        EXPECT_EQ(manager->item(key)->id(), e.attribute("icon"));
    }
    // Eleven listed actions, one for each of the eleven keys above.
    EXPECT_EQ(11, count);
}

TEST_F(KovPluginsTest, QuickAccessActionOpensThePopUpOnItsList)
{
    QKov kov(QCoreApplication::instance());
    ASSERT_NE(nullptr, kov.app());
    auto* manager = qobject_cast<QQuickAccessManager*>(kov.plugins()->object("QuickAccessManager"));
    ASSERT_NE(nullptr, manager);
    QQuickAccessDialog* dialog = manager->dialog();
    ASSERT_NE(nullptr, dialog);

    // An unknown key still gives an action, but it has no text, no icon and no effect when
    // triggered.
    std::unique_ptr<QAction> unknown(kov.actions()->createAction(nullptr, "QuickAccessAction.nothing", {}));
    ASSERT_NE(nullptr, unknown);
    EXPECT_TRUE(unknown->text().isEmpty());
    EXPECT_TRUE(unknown->icon().isNull());
    unknown->trigger();
    EXPECT_FALSE(dialog->isVisible());

    std::unique_ptr<QAction> recall(kov.actions()->createAction(nullptr, "QuickAccessAction.quickrecallpreset", {}));
    ASSERT_NE(nullptr, recall);
    EXPECT_EQ("Recall preset", recall->text());
    EXPECT_TRUE(kov.actions()->invokeAction("QuickAccessAction.quickrecallpreset"));
    // The pop-up may appear later than the invocation, so the test waits for it with a limit of
    // 10000.
    ASSERT_SOON(dialog->isVisible(), 10000);
    EXPECT_TRUE(dialog->isOpen());
    EXPECT_EQ("Recall preset", dialog->findChild<QLabel*>("quickAccessDialogInfo")->text());
    // Choosing the current element closes the pop-up again.
    dialog->chooseCurrentElement();
    EXPECT_FALSE(dialog->isVisible());
}
