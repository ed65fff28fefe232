// The application menu's action list and its meta-object.
#include "MetaObjectCheck.h"
#include "QMainMenu.h"
#include "TestKov.h"

#include <QAction>
#include <QSignalSpy>

#include <gtest/gtest.h>

// Adding the same action twice keeps one entry, and the change signal fires once per new action,
// so three calls give two signals.
TEST(MainMenu, ListsEachActionOnceInInsertionOrderWithoutTakingIt)
{
    TestKov kov;
    QMainMenu menu(&kov, nullptr);
    QSignalSpy changed(&menu, &QMainMenu::actionsChanged);
    QAction first("first");
    QAction second("second");
    MainMenuInterface* table = &menu;
    table->addAction(&first);
    table->addAction(&second);
    table->addAction(&first);
    EXPECT_EQ(table->actions(), QList<QAction*>({&first, &second}));
    EXPECT_EQ(changed.size(), 2);
    // The menu lists the action without reparenting it; the stack-owned QAction still owns itself.
    EXPECT_EQ(first.parent(), nullptr);

    // No action manager knows the name yet: nothing is added.
    menu.addAction(QStringLiteral("LogViewAction"));
    EXPECT_TRUE(QMetaObject::invokeMethod(&menu, "addAction", Q_ARG(QString, "Unknown")));
    EXPECT_EQ(table->actions().size(), 2);
    EXPECT_EQ(changed.size(), 2);
}

TEST(MainMenuMetaObject, MembersAndClassInfoAreInTheirPublishedOrder)
{
    const QMetaObject& meta = QMainMenu::staticMetaObject;
    expectOwnMethods(meta, {
        {QMetaMethod::Signal, QMetaMethod::Public, "actionsChanged()", {}, "void"},
        {QMetaMethod::Method, QMetaMethod::Public, "addAction(QString)", {"actionName"}, "void"},
    });
    // Equal count and offset mean the menu publishes no properties of its own.
    EXPECT_EQ(meta.propertyCount(), meta.propertyOffset());
    expectContainerClassInfo(meta, "QMainMenu");

    // Null arguments are enough for the cast checks; the interface pointer must come back for its
    // class name and for its identifier string.
    QMainMenu menu(nullptr, nullptr);
    auto* table = static_cast<MainMenuInterface*>(&menu);
    EXPECT_EQ(menu.qt_metacast("QMainMenu"), static_cast<void*>(&menu));
    EXPECT_EQ(menu.qt_metacast("MainMenuInterface"), static_cast<void*>(table));
    EXPECT_EQ(menu.qt_metacast("com.ordex.Kov.MainMenuInterface/1.0"), static_cast<void*>(table));
}
