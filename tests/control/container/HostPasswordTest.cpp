// The host's menu entry for the administrator password, answered through the
// dialogs it opens: a first password is set and switches the lock on; with a
// lock on, the current password is asked first; two different new passwords
// change nothing; no password reaches core's log.
#include "KovHostWindow.h"
#include "TestAppFolder.h"

#include "QAxApplication.h"
#include "QAxClassRegistry.h"
#include "QAxContainer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Answers the host's dialogs while one runs: each input dialog with the next
// text, each message box by reading and closing it.
class DialogAnswers
{
public:
    DialogAnswers()
    {
        QObject::connect(&m_watch, &QTimer::timeout, [this] { answer(); });
        m_watch.start(20);
    }

    void setTexts(const QStringList& texts)
    {
        m_texts = texts;
        m_boxes.clear();
    }
    QStringList boxes() const { return m_boxes; }
    QStringList texts() const { return m_texts; }

private:
    void answer()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto* input = qobject_cast<QInputDialog*>(modal)) {
            if (m_texts.isEmpty()) {
                input->reject();
                return;
            }
            input->setTextValue(m_texts.takeFirst());
            input->accept();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            m_boxes << box->text();
            box->button(QMessageBox::Ok)->click();
        }
    }

    QTimer m_watch;
    QStringList m_texts;
    QStringList m_boxes;
};

bool logIn(KovHostWindow& window, const QString& password)
{
    QVariant accepted;
    return window.container()->invoke("app.admin.logIn", {password}, &accepted) && accepted.toBool();
}

bool lockOn(KovHostWindow& window)
{
    QVariant enabled;
    return window.container()->invoke("app.admin.enabled", {}, &enabled) && enabled.toBool();
}

TEST(HostPasswordTest, SetsTheLockOnlyWithTheCurrentPasswordAndTwoEqualNewOnes)
{
    QAxApplication::ensure();
    TestAppFolder folder;
    ASSERT_TRUE(folder.isValid());
    QAxClassRegistry registry(folder.file("classes.ini"));
    ASSERT_TRUE(registry.registerServer(folder.control())) << registry.errorString().toStdString();
    KovHostWindow window;
    ASSERT_TRUE(window.createControl(registry)) << window.errorString().toStdString();
    EXPECT_FALSE(lockOn(window));

    DialogAnswers answers;
    // No lock yet: the new password twice.
    answers.setTexts({"first pw", "first pw"});
    window.setAdministratorPassword();
    EXPECT_TRUE(answers.boxes().isEmpty()) << answers.boxes().join('\n').toStdString();
    EXPECT_TRUE(lockOn(window));
    EXPECT_FALSE(logIn(window, "other"));
    EXPECT_TRUE(logIn(window, "first pw"));
    ASSERT_TRUE(window.container()->invoke("app.admin.logOut", {}));

    // A wrong current password ends it there.
    answers.setTexts({"wrong", "second pw", "second pw"});
    window.setAdministratorPassword();
    EXPECT_EQ(QStringList{"The password is not correct."}, answers.boxes());
    EXPECT_EQ((QStringList{"second pw", "second pw"}), answers.texts());
    EXPECT_TRUE(logIn(window, "first pw"));
    ASSERT_TRUE(window.container()->invoke("app.admin.logOut", {}));

    // Two different new ones change nothing.
    answers.setTexts({"first pw", "second pw", "third pw"});
    window.setAdministratorPassword();
    EXPECT_EQ(QStringList{"The two passwords differ; nothing was changed."}, answers.boxes());
    EXPECT_TRUE(logIn(window, "first pw"));
    ASSERT_TRUE(window.container()->invoke("app.admin.logOut", {}));

    // The right one and an empty new one take the lock off; the host logs
    // out again what it logged in for the change.
    answers.setTexts({"first pw", "", ""});
    window.setAdministratorPassword();
    EXPECT_TRUE(answers.boxes().isEmpty()) << answers.boxes().join('\n').toStdString();
    EXPECT_FALSE(lockOn(window));
    QVariant loggedIn;
    ASSERT_TRUE(window.container()->invoke("app.admin.isLoggedIn", {}, &loggedIn));
    EXPECT_FALSE(loggedIn.toBool());

    window.container()->close();
    for (const char* secret : {"first pw", "second pw", "third pw"})
        EXPECT_TRUE(folder.coreLogLines().filter(secret).isEmpty()) << secret;
}

} // namespace
