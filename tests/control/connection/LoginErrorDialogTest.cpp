// The question after a refused management login: its buttons, Escape and its
// fixed size.
#include "QConnectionLoginErrorDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

TEST(QConnectionLoginErrorDialog, EachButtonEndsTheDialogOnPress)
{
    const struct
    {
        const char* button;
        const char* text;
        int result;
    } cases[] = {{"retryButton", "Retry", 2}, {"cancelButton", "Cancel", 3}, {"skipButton", "Skip", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        QConnectionLoginErrorDialog dialog(nullptr);
        dialog.open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto* button = dialog.findChild<QPushButton*>(c.button);
        ASSERT_NE(nullptr, button);
        EXPECT_EQ(c.text, button->text());
        // The press alone decides; no release follows.
        QTest::mousePress(button, Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(c.result, dialog.result());
        // A release outside the button after the press changes nothing.
        QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(-50, -50));
        EXPECT_EQ(c.result, dialog.result());
    }
}

TEST(QConnectionLoginErrorDialog, EscapeGivesNoChoiceAndTheSizeIsFixed)
{
    QConnectionLoginErrorDialog dialog(nullptr);
    EXPECT_EQ("QConnectionLoginErrorDialog", dialog.objectName());
    EXPECT_EQ("Login error!", dialog.windowTitle());
    auto* label = dialog.findChild<QLabel*>("label");
    ASSERT_NE(nullptr, label);
    EXPECT_EQ("Unable to connect with remote server!", label->text());
    dialog.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QSize opened = dialog.size();
    EXPECT_GE(opened.width(), 268);
    EXPECT_GE(opened.height(), 67);
    // The label is wide enough for its whole message.
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << "the message shows whole";
    dialog.resize(900, 600);
    // An attempted resize leaves the size at the one it had when opened.
    EXPECT_EQ(dialog.size(), opened) << "the size is fixed";
    dialog.setResult(7);
    // Escape closes the dialog with result 0 even after setResult(7), so none of the three choices
    // is reported.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(0, dialog.result());
}
