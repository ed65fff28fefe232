// The application actions as the root registers them: their texts, icons
// and enabled states, the administrator action and login dialog against the
// real administrator lock, the auto-show choice kept in this machine's
// settings, full screen of the current window and the exit question.
#include "KovRegistrations.h"
#include "LocalSettingsInterface.h"
#include "ModalDriver.h"
#include "QActionManager.h"
#include "QAdminLoginDialog.h"
#include "QAdminManager.h"
#include "QConnectionManager.h"
#include "QSettingsManager.h"
#include "QWindowManager.h"
#include "TestAppWindow.h"
#include "TestKov.h"
#include "TestStateIcons.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives every test a fresh settings folder and real settings, administrator, connection, window
// and action managers, all registered in the test root the action registration reads.
class AppActionsTest : public ::testing::Test
{
protected:
    // Each manager is placed in m_kov.parts under both of its names before registerActions, which
    // receives only m_kov.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_settings.setSettingsPath(m_dir.path());
        m_kov.parts.settingsManager = &m_settings;
        m_kov.parts.settings = &m_settings;
        m_admin.init(&m_kov);
        m_kov.parts.adminManager = &m_admin;
        m_kov.parts.admin = &m_admin;
        m_kov.parts.iconManager = &m_icons;
        m_kov.parts.connectionManager = &m_connection;
        m_kov.parts.connection = &m_connection;
        m_windows = std::make_unique<QWindowManager>(&m_kov, nullptr);
        m_kov.parts.windowManager = m_windows.get();
        m_kov.parts.windows = m_windows.get();
        m_actions.init();
        m_kov.parts.actionManager = &m_actions;
        m_kov.parts.actions = &m_actions;
        registerActions(&m_kov);
    }

    // The action is made without a parent, so the unique_ptr alone owns and deletes it.
    std::unique_ptr<QAction> make(const QString& id)
    {
        return std::unique_ptr<QAction>(m_actions.createAction(nullptr, id, {}));
    }

    // m_dir is declared first so it is destroyed last, after the settings manager that writes into
    // it.
    QTemporaryDir m_dir;
    TestKov m_kov;
    QSettingsManager m_settings;
    QAdminManager m_admin;
    TestStateIcons m_icons;
    QConnectionManager m_connection;
    std::unique_ptr<QWindowManager> m_windows;
    QActionManager m_actions;
};

} // namespace

// Each action is made after the row's login state is set, so it shows the state it was made in.
TEST_F(AppActionsTest, EachActionShowsItsTextIconAndEnabledStateForTheState)
{
    struct Row
    {
        const char* id;
        bool loggedIn;
        const char* text;
        const char* icon;
        bool enabled;
    };
    // Without core no channel exists; without a layout manager no layout.
    const Row rows[] = {
        {"AdminLoginAction", false, "Enter administrator mode", "locked#0", true},
        {"AdminLoginAction", true, "Leave administrator mode", "unlocked#0", true},
        {"ConnectionAction", false, "Connect", "connect#0", true},
        {"KovExitApp", false, "Exit application", "close#0", true},
        {"showFullScreen", false, "Show full screen", "monitor#0", true},
        {"logViewAction", false, "Application logs", "log#0", true},
        {"ToolboxViewAction", false, "UI Toolbox", "toolbox#0", false},
        {"ToolboxViewAction", true, "UI Toolbox", "toolbox#0", true},
        {"PtzControlViewAction", false, "PTZ Control", "ptz#0", true},
        {"AutoShowPanelsAction", false, "Auto show side panels", "", true},
        {"layout.grid4", false, "", "layout.grid4#0", false},
        {"audio.live.0.ovra.001.0", false, "", "audio.live.0.ovra.001.0#2", false},
        {"video.live.0.ovra.001.1", false, "", "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(QString("%1 %2").arg(row.id).arg(row.loggedIn).toStdString());
        // Protection is off, so logIn succeeds here even with an empty string.
        if (row.loggedIn)
            m_admin.logIn(QString());
        else
            m_admin.logOut();
        auto action = make(row.id);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), row.text);
        EXPECT_EQ(m_icons.keyOf(action->icon()), row.icon);
        EXPECT_EQ(action->isEnabled(), row.enabled);
    }
    // Logs out so no login leaks into later code.
    m_admin.logOut();
}

// Protection is off, so triggering logs in without a dialog, and the action and the toolbox follow
// each login change.
TEST_F(AppActionsTest, TheAdministratorActionFollowsEveryLoginAndLogsInAtOnceWithoutProtection)
{
    auto action = make("AdminLoginAction");
    auto toolbox = make("ToolboxViewAction");
    ASSERT_FALSE(m_admin.isEnabled());
    QSignalSpy changes(&m_admin, &QAdminManager::loginChanged);

    action->trigger();
    EXPECT_TRUE(m_admin.isLoggedIn());
    EXPECT_EQ(action->text(), "Leave administrator mode");
    EXPECT_EQ(m_icons.keyOf(action->icon()), "unlocked#0");
    EXPECT_TRUE(toolbox->isEnabled());
    toolbox->trigger(); // no toolbox while disconnected: nothing happens

    action->trigger();
    EXPECT_FALSE(m_admin.isLoggedIn());
    EXPECT_EQ(action->text(), "Enter administrator mode");
    EXPECT_EQ(m_icons.keyOf(action->icon()), "locked#0");
    EXPECT_FALSE(toolbox->isEnabled());

    // A login made elsewhere switches it too.
    m_admin.logIn(QString());
    EXPECT_EQ(action->text(), "Leave administrator mode");
    m_admin.logOut();
    // Two changes come from the action and two from outside it, giving 4.
    EXPECT_EQ(changes.count(), 4);
}

TEST_F(AppActionsTest, TheLoginDialogHandsThePasswordToTheLockOnly)
{
    m_admin.setPassword("s3cret");
    m_admin.setEnabled(true);
    QSignalSpy changes(&m_admin, &QAdminManager::loginChanged);

    QAdminLoginDialog dialog(&m_kov, nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), "Administrator verification");
    auto* password = dialog.findChild<QLineEdit*>("password");
    auto* error = dialog.findChild<QLabel*>("errorLabel");
    auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox");
    ASSERT_TRUE(password && error && buttons);
    EXPECT_EQ(dialog.findChild<QLabel*>("passwordLabel")->text(), "Enter administrator password :");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(error->isVisible());

    // Wrong: the red message, the dialog stays with the text in place.
    QTest::keyClicks(password, "wrong");
    // The field shows masked characters, not the typed text.
    EXPECT_NE(password->displayText(), "wrong");
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), "Wrong password ! Please try again.");
    EXPECT_EQ(error->palette().color(QPalette::WindowText), QColor("#aa0000"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(password->text(), "wrong");
    EXPECT_FALSE(m_admin.isLoggedIn());
    EXPECT_TRUE(changes.isEmpty());

    // One typed character hides it.
    QTest::keyClick(password, Qt::Key_Backspace);
    EXPECT_FALSE(error->isVisible());

    // Right: the lock announces the login and the dialog closes accepted.
    password->clear();
    QTest::keyClicks(password, "s3cret");
    // Return accepts the dialog just as clicking OK does.
    QTest::keyClick(password, Qt::Key_Return);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_TRUE(changes.at(0).at(0).toBool());
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_FALSE(dialog.isVisible());
    m_admin.logOut();
    changes.clear();

    // Cancel sends nothing and changes nothing, even with the right text.
    QAdminLoginDialog cancelled(&m_kov, nullptr);
    cancelled.show();
    auto* typed = cancelled.findChild<QLineEdit*>("password");
    QTest::keyClicks(typed, "s3cret");
    QTest::mouseClick(cancelled.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_EQ(cancelled.result(), int(QDialog::Rejected));
    EXPECT_FALSE(m_admin.isLoggedIn());
    EXPECT_TRUE(changes.isEmpty());
}

// With protection on, triggering the action opens the login dialog modally; the driver types the
// password, and seen counts how many dialogs appeared.
TEST_F(AppActionsTest, WithProtectionTheAdministratorActionAsksInTheDialog)
{
    m_admin.setPassword("s3cret");
    m_admin.setEnabled(true);
    auto action = make("AdminLoginAction");
    bool parentless = false;
    ModalDriver<QAdminLoginDialog> driver([&](QAdminLoginDialog* dialog) {
        parentless = dialog->parentWidget() == nullptr;
        QLineEdit* password = dialog->findChild<QLineEdit*>("password");
        QTest::keyClicks(password, "s3cret");
        QTest::keyClick(password, Qt::Key_Return);
    });
    action->trigger();
    EXPECT_EQ(driver.seen, 1);
    EXPECT_TRUE(parentless);
    EXPECT_TRUE(m_admin.isLoggedIn());
    EXPECT_EQ(action->text(), "Leave administrator mode");
    // Leaving needs no password.
    action->trigger();
    EXPECT_FALSE(m_admin.isLoggedIn());
    // Leaving opens no dialog, so seen stays at 1.
    EXPECT_EQ(driver.seen, 1);
}

TEST_F(AppActionsTest, AutoShowPanelsIsKeptLocallyAndAppliedToEveryWindow)
{
    TestAppWindow first;
    TestAppWindow second;
    QObject other;
    ASSERT_TRUE(m_windows->addWindow("window1", {}, &first));
    // A plain QObject is registered as well, to show that only application windows receive the
    // choice.
    ASSERT_TRUE(m_windows->addWindow("plain", {}, &other));

    // No stored value: checked; making the action applies nothing.
    auto action = make("AutoShowPanelsAction");
    EXPECT_TRUE(action->isCheckable());
    EXPECT_TRUE(action->isChecked());
    EXPECT_TRUE(first.autoShow.isEmpty());

    // Every change of the window list applies the choice to all windows.
    ASSERT_TRUE(m_windows->addWindow("window2", {}, &second));
    EXPECT_EQ(first.autoShow, QList<bool>({true}));
    EXPECT_EQ(second.autoShow, QList<bool>({true}));

    // Unchecking applies false at once and stores it under the group's
    // historic name.
    action->setChecked(false);
    EXPECT_EQ(first.autoShow, QList<bool>({true, false}));
    EXPECT_EQ(second.autoShow, QList<bool>({true, false}));
    // The group name is used as it stands.
    std::unique_ptr<LocalSettingsInterface> stored(m_settings.localSettings("AutoSchowPanels"));
    EXPECT_EQ(stored->value("autoShow"), QVariant(false));
    auto again = make("AutoShowPanelsAction");
    EXPECT_FALSE(again->isChecked());
    // The windows are removed so the window manager, which outlives this test body, keeps no
    // entries for windows destroyed at its end.
    m_windows->removeWindow("window2");
    m_windows->removeWindow("window1");
    m_windows->removeWindow("plain");
}

TEST_F(AppActionsTest, FullScreenTogglesTheCurrentMainApplicationWindowOnly)
{
    auto action = make("showFullScreen");
    action->trigger(); // no current window: nothing

    TestAppWindow window;
    window.resize(320, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWidget plain;
    plain.show();
    ASSERT_TRUE(m_windows->addWindow("window1", {}, &window));
    ASSERT_TRUE(m_windows->addWindow("plain", {}, &plain));

    // A current window that is not an application window is left as it is.
    m_windows->setCurrent("plain");
    action->trigger();
    EXPECT_FALSE(plain.isFullScreen());

    m_windows->setCurrent("window1");
    action->trigger();
    EXPECT_TRUE(window.isFullScreen());
    // A second trigger leaves full screen.
    action->trigger();
    EXPECT_FALSE(window.isFullScreen());
    m_windows->removeWindow("plain");
    m_windows->removeWindow("window1");
}

TEST_F(AppActionsTest, ExitAsksInAParentlessBoxOnTop)
{
    auto action = make("KovExitApp");
    QString title;
    QString text;
    bool parentless = false;
    bool onTop = false;
    {
        // The driver lives only in this scope, so the OK driver below is the one that handles the
        // second box.
        ModalDriver<QMessageBox> driver([&](QMessageBox* box) {
            title = box->windowTitle();
            text = box->text();
            parentless = box->parentWidget() == nullptr;
            onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            box->button(QMessageBox::Cancel)->click();
        });
        action->trigger();
        EXPECT_EQ(driver.seen, 1);
    }
    EXPECT_EQ(title, "KOV");
    EXPECT_EQ(text, "Close the application?");
    EXPECT_TRUE(parentless);
    EXPECT_TRUE(onTop);
    // Not the control's root here: OK closes nothing and does not fail.
    ModalDriver<QMessageBox> ok([](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
    action->trigger();
    EXPECT_EQ(ok.seen, 1);
}
