// The grid's pop-up toolbar: the input-context actions it asks the root's
// action manager for, and what a bar without them does.
#include "QGridLayoutToolBar.h"

#include "ActionFactoryInterface.h"
#include "QActionManager.h"
#include "TestKov.h"

#include <QAction>
#include <QCursor>
#include <QDomNode>

#include <gtest/gtest.h>

namespace {

// Makes plain actions and notes what each was made with.
class ToolBarActionFactory : public ActionFactoryInterface
{
public:
    bool hasFlags(int mask) override { return (3 & mask) == mask; }
    QAction* createAction(QObject* parent, const QString& id, const QVariantHash& params) override
    {
        ids << id;
        parents << parent;
        made << params;
        return new QAction(id, parent);
    }
    bool hasItems() override { return false; }
    void listItems(QDomNode&) override {}

    QStringList ids;
    QList<QObject*> parents;
    QList<QVariantHash> made;
};

TEST(GridLayoutToolBar, HoldsTheThreeInputContextActionsInOrderMadeForItsArea)
{
    QActionManager actions;
    auto* factory = new ToolBarActionFactory;
    ASSERT_TRUE(actions.registerAction("InputDeviceContextChangeAction", "", "", "", factory));
    TestKov kov;
    kov.parts.actionManager = &actions;
    const QVariantHash context{{"window", "window1"}, {"view", "GridLayoutView"}};

    QGridLayoutToolBar bar(&kov, nullptr, context);
    const QStringList expected{"InputDeviceContextChangeAction.view", "InputDeviceContextChangeAction.zoom",
                               "InputDeviceContextChangeAction.ptz"};
    EXPECT_EQ(factory->ids, expected);
    QStringList onBar;
    for (QAction* action : bar.actions()) {
        onBar << action->text();
        EXPECT_EQ(action->parent(), &bar);
    }
    EXPECT_EQ(onBar, expected);
    for (const QVariantHash& params : factory->made)
        EXPECT_EQ(params, context);
}

TEST(GridLayoutToolBar, WithoutActionsItHoldsNoneAndNeverPopsUp)
{
    // A root without an action manager, and one that knows no such actions.
    QActionManager empty;
    TestKov withManager;
    withManager.parts.actionManager = &empty;
    TestKov without;
    for (TestKov* kov : {&without, &withManager}) {
        QGridLayoutToolBar bar(kov, nullptr, {});
        EXPECT_TRUE(bar.actions().isEmpty());
        bar.popupAt(QPoint(10, 10));
        QCursor::setPos(bar.geometry().center());
        bar.onTimer();
        EXPECT_FALSE(bar.isVisible());
    }
}

} // namespace
