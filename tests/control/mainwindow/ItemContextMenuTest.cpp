// The "Advanced properties" menu of an item: the sections its view type
// supports, which entries are checked by the item's own values, and what the
// operator's choices make of those values.
#include "ControlResources.h"
#include "MetaObjectCheck.h"
#include "QIconManager.h"
#include "QItemContextMenu.h"
#include "RegisteredViews.h"

#include <QAction>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Helpers turning a menu's entries into comparable text and finding one by its text.
class ItemContextMenuTest : public RegisteredViewsTest
{
protected:

    // The entries' texts, "-" for separators, "*" before checked ones.
    static QStringList entries(const QMenu& menu)
    {
        QStringList texts;
        for (QAction* action : menu.actions())
            texts << (action->isSeparator() ? QString("-") : (action->isChecked() ? "*" : "") + action->text());
        return texts;
    }
    static QAction* entry(const QMenu& menu, const QString& text)
    {
        for (QAction* action : menu.actions()) {
            if (action->text() == text)
                return action;
        }
        // A missing entry is a test failure without stopping the test; null is returned.
        ADD_FAILURE() << "no entry " << text.toStdString();
        return nullptr;
    }
};

} // namespace

TEST_F(ItemContextMenuTest, OffersEverySectionTheTypeSupportsWithTheOwnValuesChecked)
{
    // ArchPlayerView must carry all of 8, 16 and 32, the bits of 56, for every section to appear
    // below.
    ASSERT_EQ(registeredFlags("ArchPlayerView") & 56, 56);
    registerControlResources();
    // The icons search path points at the resources, where the window icon checked below lives.
    QDir::setSearchPaths("icons", {":/icons"});
    QIconManager icons;
    kov.parts.iconManager = &icons;
    // Own values archmode 1 and archnum 0 check the archive stream and player 1; with no window
    // value, 'Control this window' is checked.
    QItemContextMenu menu({{"archmode", 1}, {"archnum", 0}}, &kov, "ArchPlayerView", nullptr);
    EXPECT_EQ(menu.title(), "Advanced properties");
    EXPECT_EQ(entries(menu), QStringList({"*Control this window", "Left monitor", "Right monitor", "-",
                                          "Show default stream", "Always show live stream",
                                          "*Always show archive stream", "-", "Use default archive player",
                                          "*Archive player 1", "Archive player 2", "Archive player 3"}));
    EXPECT_TRUE(QFile::exists(":/icons/window.png"));
    EXPECT_FALSE(entry(menu, "Control this window")->icon().isNull());

    // A type with text after its first dot still gets the sections; window2 checks the right
    // monitor, and the unset stream and player fall to their defaults.
    QItemContextMenu bound({{"window", "window2"}}, &kov, "ArchPlayerView.x", nullptr);
    EXPECT_EQ(entries(bound).mid(0, 3), QStringList({"Control this window", "Left monitor", "*Right monitor"}));
    EXPECT_TRUE(entry(bound, "Show default stream")->isChecked());
    EXPECT_TRUE(entry(bound, "Use default archive player")->isChecked());
}

TEST_F(ItemContextMenuTest, ChoicesSetOrRemoveTheOwnValues)
{
    QItemContextMenu menu({{"archmode", 1}, {"archnum", 0}, {"other", "kept"}}, &kov, "ArchPlayerView", nullptr);
    // Default stream drops archmode, player 2 sets archnum 1, the right monitor sets window2;
    // unrelated keys stay.
    entry(menu, "Show default stream")->trigger();
    entry(menu, "Archive player 2")->trigger();
    entry(menu, "Right monitor")->trigger();
    QVariantHash values = menu.contextValues();
    EXPECT_FALSE(values.contains("archmode"));
    EXPECT_EQ(values.value("archnum").toInt(), 1);
    EXPECT_EQ(values.value("window").toString(), "window2");
    EXPECT_EQ(values.value("other").toString(), "kept");
    EXPECT_TRUE(entry(menu, "Archive player 2")->isChecked());
    EXPECT_FALSE(entry(menu, "Archive player 1")->isChecked()) << "the choices are exclusive";

    // The default entries remove their keys, while live stream writes archmode 0.
    entry(menu, "Control this window")->trigger();
    entry(menu, "Use default archive player")->trigger();
    entry(menu, "Always show live stream")->trigger();
    values = menu.contextValues();
    EXPECT_FALSE(values.contains("window"));
    EXPECT_FALSE(values.contains("archnum"));
    EXPECT_EQ(values.value("archmode").toInt(), 0);
}

TEST_F(ItemContextMenuTest, SectionsFollowTheFlagsAndAMissingArchiveOffersOnlyTheDefaultPlayer)
{
    struct Case
    {
        const char* view;
        QStringList entries;
    };
    // LiveView and an unknown type get an empty menu; ArchView only the players, ToolAreaView only
    // the windows with a trailing separator.
    const Case cases[] = {
        {"LiveView", {}},
        {"NoSuchView", {}},
        {"ArchView", {"*Use default archive player", "Archive player 1", "Archive player 2", "Archive player 3"}},
        {"ToolAreaView", {"*Control this window", "Left monitor", "Right monitor", "-"}},
    };
    for (const Case& c : cases) {
        QItemContextMenu menu({}, &kov, c.view, nullptr);
        EXPECT_EQ(entries(menu), c.entries) << c.view;
        // isEmpty() agrees with having no entries at all.
        EXPECT_EQ(menu.isEmpty(), c.entries.isEmpty()) << c.view;
    }

    kov.parts.archiveInterface = nullptr;
    // Without an archive only the default player is offered, unchecked even though archnum is 2.
    QItemContextMenu withoutArchive({{"archnum", 2}}, &kov, "ArchView", nullptr);
    EXPECT_EQ(entries(withoutArchive), QStringList({"Use default archive player"}));
}

TEST(ItemContextMenuMetaObject, TheThreeSettersAreItsOnlyMembers)
{
    // Only the three protected slots are the menu's own methods.
    expectOwnMethods(QItemContextMenu::staticMetaObject, {
        {QMetaMethod::Slot, QMetaMethod::Protected, "setWindow(QAction*)", {"action"}, "void"},
        {QMetaMethod::Slot, QMetaMethod::Protected, "setArchiveMode(QAction*)", {"action"}, "void"},
        {QMetaMethod::Slot, QMetaMethod::Protected, "setArchiveNumber(QAction*)", {"action"}, "void"},
    });
    // Equal count and offset mean the class adds no class info of its own.
    EXPECT_EQ(QItemContextMenu::staticMetaObject.classInfoCount(),
              QItemContextMenu::staticMetaObject.classInfoOffset());
}
