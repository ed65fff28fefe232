// The profile editor: which rows each mode shows, what it hands back, and
// that it never changes a profile's id.
#include "QConnectionEditWidget.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

bool shown(QWidget* dialog, const char* name)
{
    auto* widget = dialog->findChild<QWidget*>(name);
    EXPECT_NE(nullptr, widget) << name;
    return widget && widget->isVisibleTo(dialog);
}

void editWidgetPress(QWidget* dialog, const char* button)
{
    auto* widget = dialog->findChild<QToolButton*>(button);
    ASSERT_NE(nullptr, widget) << button;
    QTest::mouseClick(widget, Qt::LeftButton);
}

const QConnectionAddress kRemoteNoPassword("connectionA", false, "10.0.0.9", 5000, "op", "", "Site", "/pics/a.png");

} // namespace

TEST(QConnectionEditWidget, ConnectModeAsksOnlyForWhatIsMissing)
{
    const struct
    {
        int port;
        bool portShown;
    } cases[] = {{5000, false}, {0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        QConnectionAddress profile = kRemoteNoPassword;
        profile.port = c.port;
        QConnectionEditWidget editor(nullptr);
        editor.setEditMode(false);
        editor.setAddress(profile);
        editor.open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
        EXPECT_EQ("Connecting to: Site", editor.windowTitle());
        EXPECT_TRUE(shown(&editor, "passwordLineEdit"));
        EXPECT_TRUE(shown(&editor, "passwordLabel"));
        EXPECT_EQ(c.portShown, shown(&editor, "portSpinBox"));
        for (const char* hidden : {"addressLineEdit", "loginLineEdit", "descriptionLineEdit", "imageLineEdit",
                                   "imagePathDialogButton", "isRemoteCheckBox", "isRemoteLabel", "connectSaveButton"})
            EXPECT_FALSE(shown(&editor, hidden)) << hidden;
        EXPECT_TRUE(shown(&editor, "connectConnectButton"));
        EXPECT_TRUE(shown(&editor, "connectBackButton"));

        auto* password = editor.findChild<QLineEdit*>("passwordLineEdit");
        EXPECT_EQ(QLineEdit::Password, password->echoMode());
        QTest::keyClicks(password, "s3cret");
        editor.findChild<QSpinBox*>("portSpinBox")->setValue(5001);
        editWidgetPress(&editor, "connectConnectButton");
        EXPECT_EQ(QDialog::Accepted, editor.result());
        const QConnectionAddress result = editor.address();
        EXPECT_EQ("connectionA", result.id());
        EXPECT_EQ("s3cret", result.password());
        EXPECT_EQ(5001, result.port);
        EXPECT_FALSE(result.local);
        EXPECT_EQ("10.0.0.9", result.address());
        EXPECT_EQ("op", result.login());
        EXPECT_EQ("Site", result.description());
        EXPECT_EQ("/pics/a.png", result.imagePath());
        EXPECT_TRUE(result.isValid());
    }
}

TEST(QConnectionEditWidget, EditModeShowsEveryRowAndKeepsTheId)
{
    QConnectionEditWidget editor(nullptr);
    editor.setEditMode(true);
    editor.setAddress(QConnectionAddress("connectionB", true, "", 0, "", "", "New profile ...", ""));
    editor.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    EXPECT_EQ("Editing: New profile ...", editor.windowTitle());
    for (const char* name : {"descriptionLineEdit", "imageLineEdit", "isRemoteCheckBox", "addressLineEdit",
                             "portSpinBox", "loginLineEdit", "passwordLineEdit", "connectSaveButton"})
        EXPECT_TRUE(shown(&editor, name)) << name;
    EXPECT_FALSE(shown(&editor, "connectConnectButton"));

    // The server fields follow the check box.
    auto* remote = editor.findChild<QCheckBox*>("isRemoteCheckBox");
    auto* address = editor.findChild<QLineEdit*>("addressLineEdit");
    EXPECT_FALSE(address->isEnabled());
    QTest::mouseClick(remote, Qt::LeftButton, Qt::NoModifier, QPoint(5, remote->height() / 2));
    ASSERT_TRUE(remote->isChecked());
    EXPECT_TRUE(address->isEnabled());
    EXPECT_TRUE(editor.findChild<QLineEdit*>("passwordLineEdit")->isEnabled());

    auto* description = editor.findChild<QLineEdit*>("descriptionLineEdit");
    description->selectAll();
    QTest::keyClicks(description, "Hall");
    QTest::keyClicks(address, "mgmt.local");
    QTest::keyClicks(editor.findChild<QLineEdit*>("loginLineEdit"), "admin");
    editWidgetPress(&editor, "connectSaveButton");
    EXPECT_EQ(QDialog::Accepted, editor.result());
    const QConnectionAddress result = editor.address();
    EXPECT_EQ("connectionB", result.id());
    EXPECT_EQ("Hall", result.description());
    EXPECT_FALSE(result.local);
    EXPECT_EQ("mgmt.local", result.address());
    EXPECT_EQ("admin", result.login());
    // The editor validates nothing: no password, port 0.
    EXPECT_FALSE(result.isValid());
}

TEST(QConnectionEditWidget, CancelRejects)
{
    QConnectionEditWidget editor(nullptr);
    editor.setEditMode(true);
    editor.setAddress(kRemoteNoPassword);
    editor.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    QTest::keyClicks(editor.findChild<QLineEdit*>("descriptionLineEdit"), "x");
    editWidgetPress(&editor, "connectBackButton");
    EXPECT_EQ(QDialog::Rejected, editor.result());
    EXPECT_EQ("Site", editor.address().description());
}
