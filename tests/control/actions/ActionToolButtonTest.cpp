// The tool button of held actions: a left press checks the action, the
// release unchecks it; other buttons and plain actions keep the tool
// button's own behaviour.
#include "QActionToolButton.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each spy entry is the argument list of one toggled emission, and its first argument is the new
// checked state.
QList<bool> toggles(const QSignalSpy& spy)
{
    QList<bool> out;
    for (const QList<QVariant>& call : spy)
        out << call.at(0).toBool();
    return out;
}

} // namespace

TEST(ActionToolButton, HeldActionsFollowTheLeftButtonOnly)
{
    QAction held("held");
    held.setCheckable(true);
    // This property is what makes the button treat the action as held.
    held.setProperty("uncheckAfterRelease", true);
    QActionToolButton button;
    button.setDefaultAction(&held);
    // The button is given a size and shown so that QTest's clicks, aimed at its centre, reach a
    // visible widget.
    button.resize(36, 36);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    QSignalSpy toggled(&held, &QAction::toggled);

    QTest::mousePress(&button, Qt::RightButton);
    QTest::mouseRelease(&button, Qt::RightButton);
    EXPECT_TRUE(toggled.isEmpty()) << "a right press starts nothing";

    // A held action is checked on the press itself, not on the release.
    QTest::mousePress(&button, Qt::LeftButton);
    EXPECT_EQ(toggles(toggled), QList<bool>{true});
    EXPECT_TRUE(held.isChecked());
    QTest::mouseRelease(&button, Qt::LeftButton);
    EXPECT_EQ(toggles(toggled), QList<bool>({true, false}));
    EXPECT_FALSE(held.isChecked());
}

// Neither a missing property nor a false one makes the action held, so a left click triggers it
// once, on release.
TEST(ActionToolButton, OtherActionsBehaveAsOnAPlainToolButton)
{
    const struct
    {
        const char* name;
        QVariant property;
    } cases[] = {{"no property", QVariant()}, {"property false", false}};
    for (const auto& c : cases) {
        QAction plain("plain");
        if (c.property.isValid())
            plain.setProperty("uncheckAfterRelease", c.property);
        QActionToolButton button;
        button.setDefaultAction(&plain);
        button.resize(36, 36);
        button.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
        QSignalSpy triggered(&plain, &QAction::triggered);
        QTest::mousePress(&button, Qt::LeftButton);
        EXPECT_TRUE(triggered.isEmpty()) << c.name << ": a plain button acts on release";
        QTest::mouseRelease(&button, Qt::LeftButton);
        EXPECT_EQ(triggered.size(), 1) << c.name;
        // The action is not checkable, so the button does not become checkable either.
        EXPECT_FALSE(button.isCheckable()) << c.name;
    }

    // Without a default action, the button still emits clicked for a left click.
    QActionToolButton empty;
    empty.resize(36, 36);
    empty.show();
    QSignalSpy clicked(&empty, &QToolButton::clicked);
    QTest::mouseClick(&empty, Qt::LeftButton);
    EXPECT_EQ(clicked.size(), 1) << "without an action it is a plain tool button";
}
