// The profile editor: which rows each mode shows, what it hands back, and
// that it never changes a profile's id.
#include "QConnectionEditWidget.h"
#include "ShownText.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Fails the current test, without stopping it, when the widget is missing, and then returns false;
// visibility is judged relative to the dialog, so it works whatever the dialog's own state.
bool shown(QWidget* dialog, const char* name)
{
    auto* widget = dialog->findChild<QWidget*>(name);
    EXPECT_NE(nullptr, widget) << name;
    return widget && widget->isVisibleTo(dialog);
}

void editWidgetPress(QWidget* dialog, const char* button)
{
    // The ASSERT returns only from this helper when the button is missing, so the caller goes on;
    // the click itself is synchronous.
    auto* widget = dialog->findChild<QToolButton*>(button);
    ASSERT_NE(nullptr, widget) << button;
    QTest::mouseClick(widget, Qt::LeftButton);
}

// A remote profile with port 5000 but an empty password, so connect mode still has to ask for the
// password.
const QConnectionAddress kRemoteNoPassword("connectionA", false, "10.0.0.9", 5000, "op", "", "Site", "/pics/a.png");

} // namespace

TEST(QConnectionEditWidget, ConnectModeAsksOnlyForWhatIsMissing)
{
    // Port 5000 is known, so its spin box stays hidden; port 0 is missing, so the spin box is
    // shown.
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
        // false selects connect mode, which shows only the rows still missing plus the Connect and
        // Back buttons.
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
        // Set even when the spin box is hidden, so the check below shows the returned port comes
        // from the spin box: 5001, not 5000.
        editor.findChild<QSpinBox*>("portSpinBox")->setValue(5001);
        editWidgetPress(&editor, "connectConnectButton");
        EXPECT_EQ(QDialog::Accepted, editor.result());
        // Every field not shown in connect mode comes back as the profile had it.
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
    // A local profile, so the address and password fields start disabled.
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
    // Clicks 5 pixels in from the left at half height, so the click lands on the check box's
    // indicator.
    QTest::mouseClick(remote, Qt::LeftButton, Qt::NoModifier, QPoint(5, remote->height() / 2));
    ASSERT_TRUE(remote->isChecked());
    EXPECT_TRUE(address->isEnabled());
    EXPECT_TRUE(editor.findChild<QLineEdit*>("passwordLineEdit")->isEnabled());

    auto* description = editor.findChild<QLineEdit*>("descriptionLineEdit");
    // Selecting all first makes the typed "Hall" replace "New profile ..." instead of adding to
    // it.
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
    // The edit is typed and then abandoned: after the reject, address() still gives the
    // description the profile was set with.
    QTest::keyClicks(editor.findChild<QLineEdit*>("descriptionLineEdit"), "x");
    editWidgetPress(&editor, "connectBackButton");
    EXPECT_EQ(QDialog::Rejected, editor.result());
    EXPECT_EQ("Site", editor.address().description());
}

// A profile whose texts are of 10 MB, as a damaged address book may hold:
// the fields and the title show them cut, the fields from their starts, and
// saving without touching them
// hands every one back whole; an edited field gives what was typed.
TEST(QConnectionEditWidget, TenMegabyteTextsAreShownCutAndSavedWhole)
{
    // Ten million characters per field; each gets a distinct prefix, so the cut texts still differ
    // at their starts.
    const int size = 10 * 1000 * 1000;
    const QString address = "10.0.0.1" + QString(size, 'a');
    const QString login = "op" + QString(size, 'l');
    const QString password = "pw" + QString(size, 'p');
    const QString description = "Site" + QString(size, 'd');
    const QString image = "/pics/" + QString(size, 'i');
    const QConnectionAddress profile("connectionC", false, address, 5000, login, password, description, image);
    const struct
    {
        const char* name;
        const char* field;
        QString value;
    } fields[] = {{"address", "addressLineEdit", address},         {"login", "loginLineEdit", login},
                  {"password", "passwordLineEdit", password},      {"description", "descriptionLineEdit", description},
                  {"image", "imageLineEdit", image}};

    QConnectionEditWidget editor(nullptr);
    editor.setEditMode(true);
    editor.setAddress(profile);
    editor.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    // The title is at most "Editing: " plus ShownText::kMaxLength characters, and it starts with
    // the description's own start.
    EXPECT_LE(editor.windowTitle().size(), QString("Editing: ").size() + ShownText::kMaxLength);
    EXPECT_TRUE(editor.windowTitle().startsWith("Editing: Sitedd"));
    for (const auto& f : fields) {
        SCOPED_TRACE(f.name);
        QLineEdit* shown = editor.findChild<QLineEdit*>(f.field);
        // Each field shows exactly ShownText::cut of its value.
        EXPECT_EQ(ShownText::cut(f.value), shown->text());
        // The start tells one address or name from another.
        EXPECT_EQ(0, shown->cursorPosition()) << "the field shows the text's start";
    }
    // No field was touched, so saving must hand back the full ten-million-character values, not
    // the cut texts on screen.
    editWidgetPress(&editor, "connectSaveButton");
    ASSERT_EQ(QDialog::Accepted, editor.result());
    const QConnectionAddress saved = editor.address();
    EXPECT_EQ(address, saved.address());
    EXPECT_EQ(login, saved.login());
    EXPECT_EQ(password, saved.password());
    EXPECT_EQ(description, saved.description());
    EXPECT_EQ(image, saved.imagePath());

    // Edited, the field's text is what is saved.
    QConnectionEditWidget again(nullptr);
    again.setEditMode(true);
    again.setAddress(profile);
    again.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    auto* field = again.findChild<QLineEdit*>("addressLineEdit");
    // setText replaces the cut text entirely, so "mgmt.local" is what is saved; the login field,
    // left alone, still comes back whole.
    field->setText("mgmt.local");
    editWidgetPress(&again, "connectSaveButton");
    EXPECT_EQ("mgmt.local", again.address().address());
    EXPECT_EQ(login, again.address().login());
}
