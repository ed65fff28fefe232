// Menus built from item XML: title, actions for leaves, sub-menus for
// elements with children, whatever the element names.
#include "QXmlAction.h"
#include "QXmlMenu.h"

#include <QDomDocument>

#include <gtest/gtest.h>

// The root element becomes the menu itself. Its three children become two actions and one
// sub-menu, and "grid" and "other" elements count just like "item".
TEST(XmlMenu, LeavesBecomeActionsWithTheirObjectsAndElementsWithChildrenSubMenus)
{
    QDomDocument document;
    ASSERT_TRUE(document.setContent(QStringLiteral(R"(<item text="Layouts" icon="folder">
      <item text="New group" icon="folder"/>
      <grid text="2x2" object="grid.2x2"/>
      <item text="More">
        <item text="3x3" object="grid.3x3"/>
        <other text="4x4" object="grid.4x4"/>
      </item>
    </item>)")));
    QXmlMenu menu(nullptr, nullptr);
    EXPECT_TRUE(menu.setContent(document.documentElement()));
    EXPECT_EQ(menu.title(), "Layouts");

    const QList<QAction*> actions = menu.actions();
    ASSERT_EQ(actions.size(), 3);
    auto* group = qobject_cast<QXmlAction*>(actions.at(0));
    auto* grid = qobject_cast<QXmlAction*>(actions.at(1));
    ASSERT_TRUE(group && grid);
    EXPECT_EQ(group->text(), "New group");
    // A leaf with no object attribute still becomes an action, and its object is an empty string.
    EXPECT_EQ(group->object(), QString());
    EXPECT_EQ(grid->text(), "2x2");
    EXPECT_EQ(grid->object(), "grid.2x2");
    EXPECT_EQ(grid->parent(), &menu);

    // The sub-menu is reached through the action QMenu adds for it, which comes third, after the
    // two leaf actions in document order.
    auto* more = qobject_cast<QXmlMenu*>(actions.at(2)->menu());
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->parent(), &menu) << "the menu owns its sub-menus";
    EXPECT_EQ(more->title(), "More");
    QStringList objects;
    // Collects each sub-menu action's object in order, so one comparison checks both children and
    // their order.
    for (QAction* action : more->actions())
        objects << qobject_cast<QXmlAction*>(action)->object();
    EXPECT_EQ(objects, QStringList({"grid.3x3", "grid.4x4"}));
}
