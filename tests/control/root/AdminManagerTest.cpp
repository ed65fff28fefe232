// The administrator lock: logging in by the lock's state, the stored digest,
// writes only on change, and no administrator mode while login is not
// required.
#include "QAdminManager.h"
#include "ModalDriver.h"
#include "QAdminLoginDialog.h"
#include "RootServiceFixture.h"

#include <QCryptographicHash>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

class AdminManagerTest : public RootServiceTest
{
protected:
    // Writes the lock switch always, and the password only when one is given; an invalid QVariant
    // leaves no password key, since each case first removes the group.
    void store(bool enabled, const QVariant& password)
    {
        auto settings = local("loginInfo");
        settings->setValue("enabled", enabled);
        if (password.isValid())
            settings->setValue("password", password);
    }
};

// The raw 16-byte MD5 digest, not hex text, which is the form the manager is expected to store.
QByteArray md5(const QByteArray& text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Md5);
}

} // namespace

TEST_F(AdminManagerTest, LogInFollowsTheLockAndWhetherLoginIsRequired)
{
    struct Case
    {
        const char* what;
        bool enabled;
        QVariant stored;
        bool required;
        QString attempt;
        bool result;
    };
    // In these cases login succeeds only when it is required and either the lock is off or the
    // attempt's digest matches the stored one; with no stored password nothing matches, not even
    // the empty text.
    const Case cases[] = {
        {"lock off: no password is compared", false, QVariant(), true, "anything", true},
        {"lock on, no password ever set", true, QVariant(), true, "", false},
        {"lock on, no password ever set, any text", true, QVariant(), true, "secret", false},
        {"lock on, right password", true, md5("secret"), true, "secret", true},
        {"lock on, wrong password", true, md5("secret"), true, "Secret", false},
        {"lock on, the empty password", true, md5(""), true, "", true},
        {"outside Latin-1 counts as ?", true, md5("pass?"), true, QString::fromUtf8("pass\u20ac"), true},
        {"login not required, lock off", false, QVariant(), false, "", false},
        {"login not required, right password", true, md5("secret"), false, "secret", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared before each case so a password stored by an earlier case cannot leak into one
        // that stores none.
        removeLocal("loginInfo");
        store(c.enabled, c.stored);
        QAdminManager admin;
        admin.init(&m_kov);
        admin.setLoginRequired(c.required);
        // The spy starts after init and setLoginRequired, so it counts only what logIn emits.
        QSignalSpy changes(&admin, &QAdminManager::loginChanged);

        EXPECT_EQ(c.result, admin.logIn(c.attempt));
        EXPECT_EQ(c.result, admin.isLoggedIn());
        // ASSERT rather than EXPECT, so takeFirst below never runs on an empty spy.
        ASSERT_EQ(c.result ? 1 : 0, changes.count());
        if (c.result) {
            EXPECT_TRUE(changes.takeFirst().at(0).toBool());
            // Logged in: a second login answers at once, without a signal.
            EXPECT_TRUE(admin.logIn("whatever"));
            EXPECT_TRUE(changes.isEmpty());
        }
    }
}

TEST_F(AdminManagerTest, RequestLoginAndLogOut)
{
    QAdminManager admin;
    admin.init(&m_kov);
    QSignalSpy changes(&admin, &QAdminManager::loginChanged);
    EXPECT_FALSE(admin.isEnabled());

    admin.logOut();
    EXPECT_TRUE(changes.isEmpty());

    // Lock off: logged in at once, no dialog.
    EXPECT_TRUE(admin.requestLogin(nullptr));
    ASSERT_EQ(1, changes.count());
    EXPECT_TRUE(changes.takeFirst().at(0).toBool());
    EXPECT_TRUE(admin.requestLogin(nullptr));
    EXPECT_TRUE(changes.isEmpty());

    admin.logOut();
    ASSERT_EQ(1, changes.count());
    EXPECT_FALSE(changes.takeFirst().at(0).toBool());

    // Changing the lock does not change the login state.
    admin.setEnabled(true);
    EXPECT_FALSE(admin.isLoggedIn());
    // A lock that is on asks in the password dialog: cancelled, nothing
    // changes; the right password logs in.
    m_kov.parts.adminManager = &admin;
    // The manager is registered in the core object for the dialog-driven logins, and cleared again
    // before the last checks.
    admin.setPassword("secret");
    {
        // The lambda acts on the login dialog once it is open; seen must reach 1, showing the
        // dialog really appeared.
        ModalDriver<QAdminLoginDialog> cancel([](QAdminLoginDialog* dialog) { dialog->reject(); });
        EXPECT_FALSE(admin.requestLogin(nullptr));
        EXPECT_EQ(cancel.seen, 1);
    }
    EXPECT_TRUE(changes.isEmpty());
    {
        ModalDriver<QAdminLoginDialog> type([](QAdminLoginDialog* dialog) {
            QTest::keyClicks(dialog->findChild<QLineEdit*>("password"), "secret");
            QTest::keyClick(dialog->findChild<QLineEdit*>("password"), Qt::Key_Return);
        });
        EXPECT_TRUE(admin.requestLogin(nullptr));
        EXPECT_EQ(type.seen, 1);
    }
    ASSERT_EQ(1, changes.count());
    EXPECT_TRUE(changes.takeFirst().at(0).toBool());
    admin.logOut();
    changes.clear();
    m_kov.parts.adminManager = nullptr;
    admin.setEnabled(false);
    admin.setLoginRequired(false);
    // With the lock off but login not required, even the path without a dialog refuses, and no
    // signal is sent.
    EXPECT_FALSE(admin.requestLogin(nullptr));
    EXPECT_FALSE(admin.isLoggedIn());
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(AdminManagerTest, StoresTheRawDigestAndWritesOnlyOnChange)
{
    {
        QAdminManager admin;
        admin.init(&m_kov);
        admin.setPassword("secret");
        admin.setEnabled(true);
        EXPECT_FALSE(admin.isLoggedIn());
    }
    const QByteArray stored = local("loginInfo")->value("password").toByteArray();
    // 16 bytes is the length of a raw MD5 digest, so the stored value is binary, not hex.
    EXPECT_EQ(16, stored.size());
    EXPECT_EQ(md5("secret"), stored);
    EXPECT_TRUE(local("loginInfo")->value("enabled").toBool());

    QAdminManager admin;
    admin.init(&m_kov);
    EXPECT_TRUE(admin.isEnabled());

    // A value changed behind the manager's back stays when nothing changes.
    local("loginInfo")->setValue("password", QByteArray("untouched"));
    local("loginInfo")->setValue("enabled", "untouched");
    // Setting the same password and lock again writes nothing, so the entries changed by hand
    // above survive even though they no longer match.
    admin.setPassword("secret");
    admin.setEnabled(true);
    EXPECT_EQ(QByteArray("untouched"), local("loginInfo")->value("password").toByteArray());
    EXPECT_EQ(QString("untouched"), local("loginInfo")->value("enabled").toString());

    // A different password is written as its digest and takes effect for logIn at once.
    admin.setPassword("other");
    EXPECT_EQ(md5("other"), local("loginInfo")->value("password").toByteArray());
    EXPECT_TRUE(admin.logIn("other"));
}

TEST_F(AdminManagerTest, IsReachableByNameFromTheContainer)
{
    QAdminManager admin;
    admin.init(&m_kov);
    // setProperty returns true only for a declared property, so this also shows "enabled" is a
    // Q_PROPERTY rather than a dynamic one.
    EXPECT_TRUE(admin.setProperty("enabled", true));
    EXPECT_TRUE(admin.property("enabled").toBool());
    EXPECT_TRUE(admin.isEnabled());
    // invokeMethod reaches only slots and invokables, so each true result shows the method is
    // published to the meta-object system.
    EXPECT_TRUE(QMetaObject::invokeMethod(&admin, "setPassword", Q_ARG(QString, "pw")));
    bool result = false;
    EXPECT_TRUE(QMetaObject::invokeMethod(&admin, "logIn", Q_RETURN_ARG(bool, result), Q_ARG(QString, "pw")));
    EXPECT_TRUE(result);
    EXPECT_TRUE(QMetaObject::invokeMethod(&admin, "isLoggedIn", Q_RETURN_ARG(bool, result)));
    EXPECT_TRUE(result);
    EXPECT_TRUE(QMetaObject::invokeMethod(&admin, "logOut"));
    EXPECT_FALSE(admin.isLoggedIn());

    AdminManagerInterface* table = &admin;
    // Both the plain interface name and its versioned identifier cast to the same interface
    // pointer, and the class name casts to the object itself.
    EXPECT_EQ(table, admin.qt_metacast("AdminManagerInterface"));
    EXPECT_EQ(table, admin.qt_metacast("com.ordex.Kov.AdminManagerInterface/1.0"));
    EXPECT_EQ(&admin, admin.qt_metacast("QAdminManager"));
    expectComIdentity(admin.metaObject(), "QAdminManager");
}
