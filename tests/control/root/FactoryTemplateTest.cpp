// The factory templates: flag masks, and the constructor arguments each one
// hands its class, in their order.
#include "QActionFactory.h"
#include "QViewFactory.h"
#include "TestKov.h"

#include <QAction>
#include <QDomDocument>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Records every constructor argument, so the test can check that createView passes each one to the
// right parameter.
struct ViewArguments
{
    KovInterface* kov;
    QString name;
    LocalSettingsInterface* local;
    GlobalSettingsInterface* global;
    QVariantHash context;
};

class ProbeView : public QWidget
{
public:
    // The parameter order here is the one QViewFactory calls: kov, full name, local settings,
    // global settings, context and then parent.
    ProbeView(KovInterface* kov, const QString& name, LocalSettingsInterface* local, GlobalSettingsInterface* global,
              const QVariantHash& context, QWidget* parent)
        : QWidget(parent)
        , arguments{kov, name, local, global, context}
    {
    }
    ViewArguments arguments;
};

class ProbeAction : public QAction
{
public:
    // The id becomes the action's text, which lets the test see which id the factory passed.
    ProbeAction(KovInterface* kov, const QString& id, const QVariantHash& params, QObject* parent)
        : QAction(id, parent)
        , kov(kov)
        , params(params)
    {
    }
    KovInterface* kov;
    QVariantHash params;
};

} // namespace

TEST(FactoryTemplates, AMaskHoldsWhenEveryOneOfItsBitsIsSet)
{
    // 59 is 32+16+8+2+1, so masks made of those bits hold. 4 fails, and so does 5 (4+1), because
    // bit 4 is not set. Mask 0 holds for any factory, while plain, with flags 0, holds only for
    // mask 0.
    QViewFactory<ProbeView> archivePlayer(nullptr, 59);
    QViewFactory<ProbeView> plain(nullptr, 0);
    QActionFactory<ProbeAction> shortcutAndButton(nullptr, 3);
    struct Case
    {
        ViewFactoryInterface* view;
        ActionFactoryInterface* action;
        int mask;
        bool expected;
    };
    const Case cases[] = {
        {&archivePlayer, nullptr, 0, true},   {&archivePlayer, nullptr, 1, true},
        {&archivePlayer, nullptr, 2, true},   {&archivePlayer, nullptr, 8, true},
        {&archivePlayer, nullptr, 16, true},  {&archivePlayer, nullptr, 32, true},
        {&archivePlayer, nullptr, 59, true},  {&archivePlayer, nullptr, 4, false},
        {&archivePlayer, nullptr, 5, false},  {&plain, nullptr, 0, true},
        {&plain, nullptr, 1, false},          {&plain, nullptr, 32, false},
        {nullptr, &shortcutAndButton, 0, true}, {nullptr, &shortcutAndButton, 3, true},
        {nullptr, &shortcutAndButton, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        // Exactly one of view and action is set in each case, and that choice picks which
        // interface's hasFlags is called.
        EXPECT_EQ(c.view ? c.view->hasFlags(c.mask) : c.action->hasFlags(c.mask), c.expected);
    }
}

TEST(FactoryTemplates, AViewFactoryHandsItsClassTheFullNameAndArgumentsInOrder)
{
    TestKov kov;
    QViewFactory<ProbeView> factory(&kov, 0);
    QWidget parent;
    // These pointers are only compared, never used, so the check is that the factory passes them
    // through unchanged.
    auto* local = reinterpret_cast<LocalSettingsInterface*>(0x10);
    auto* global = reinterpret_cast<GlobalSettingsInterface*>(0x20);
    const QVariantHash context{{"archnum", 1}};
    // The name "layout.1234" must reach the view exactly as given.
    QWidget* made = factory.createView(&parent, "layout.1234", local, global, context);
    auto* view = dynamic_cast<ProbeView*>(made);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->arguments.kov, &kov);
    EXPECT_EQ(view->arguments.name, "layout.1234");
    EXPECT_EQ(view->arguments.local, local);
    EXPECT_EQ(view->arguments.global, global);
    EXPECT_EQ(view->arguments.context, context);
    EXPECT_EQ(view->parentWidget(), &parent);
}

TEST(FactoryTemplates, APlainActionFactoryMakesItsClassAndListsNothing)
{
    TestKov kov;
    QActionFactory<ProbeAction> factory(&kov, 1);
    QObject parent;
    const QVariantHash params{{"speed", 3}};
    QAction* made = factory.createAction(&parent, "QuickAccessAction.monitors", params);
    auto* action = dynamic_cast<ProbeAction*>(made);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->kov, &kov);
    EXPECT_EQ(action->text(), "QuickAccessAction.monitors");
    EXPECT_EQ(action->params, params);
    EXPECT_EQ(action->parent(), &parent);

    // A plain action factory reports no items. listItems must leave the node with no children and
    // its single attribute.
    EXPECT_FALSE(factory.hasItems());
    QDomDocument document;
    QDomElement node = document.createElement("item");
    node.setAttribute("object", "kept");
    // QDomNode copies share the same element, so what listItems does to asNode shows on node.
    QDomNode asNode = node;
    factory.listItems(asNode);
    EXPECT_FALSE(node.hasChildNodes());
    EXPECT_EQ(node.attributes().count(), 1);
}
