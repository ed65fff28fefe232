#include "IfCmd.h"
#include "IfTask.h"
#include "LoadedCore.h"
#include "QCmdDialog.h"
#include "QCoreRefCounted.h"
#include "QCoreTaskScheduler.h"
#include "QIfPtr.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

// Completes a command on the "server" thread, as a plug-in would, and notes
// when on the test's clock.
class Complete final : public QCoreRefCounted<IfTask>
{
public:
    Complete(IfCmd* cmd, bool ok, const QElapsedTimer* clock) : m_cmd(cmd), m_ok(ok), m_clock(clock) {}

    bool query(const Uuid&, void**) override { return false; }
    // The time is noted before the command completes: the GUI thread, woken
    // by the completion, may read it at once.
    void execute() override
    {
        m_at.store(m_clock->elapsed());
        m_cmd->complete(m_ok);
    }

    qint64 at() const { return m_at.load(); }

private:
    QIfPtr<IfCmd> m_cmd;
    bool m_ok;
    const QElapsedTimer* m_clock;
    std::atomic<qint64> m_at{-1};
};

// Watches the dialogs of one run from inside its event loops: when the
// "Please wait..." box shows and hides, what warning boxes appear (each is
// closed through the active modal widget), and, once the box is up, acts
// like the user.
class Watcher : public QObject
{
public:
    enum class Act { Nothing, Cancel, ClickOutside };

    explicit Watcher(const QElapsedTimer* clock, Act act = Act::Nothing) : m_clock(clock), m_act(act)
    {
        qApp->installEventFilter(this);
        connect(&m_poll, &QTimer::timeout, this, &Watcher::poll);
        m_poll.start(10);
    }

    qint64 shownAt = -1;
    qint64 hiddenAt = -1;
    QString label;
    bool popup = false;
    QStringList warnings;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<QCmdDialog*>(watched);
        if (dialog && event->type() == QEvent::Show && shownAt < 0) {
            shownAt = m_clock->elapsed();
            popup = dialog->windowType() == Qt::Popup;
            if (auto* text = dialog->findChild<QLabel*>())
                label = text->text();
        } else if (dialog && event->type() == QEvent::Hide && shownAt >= 0 && hiddenAt < 0) {
            hiddenAt = m_clock->elapsed();
        }
        return false;
    }

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            warnings << box->windowTitle() + ": " + box->text();
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            return;
        }
        auto* dialog = qobject_cast<QCmdDialog*>(modal);
        if (!dialog || !dialog->isVisible() || m_act == Act::Nothing)
            return;
        const Act act = m_act;
        m_act = Act::Nothing;
        if (act == Act::Cancel) {
            QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
        } else {
            // The popup takes every click; one outside its frame closes it.
            QTest::mouseClick(dialog->windowHandle(), Qt::LeftButton, {}, QPoint(-20, -20));
        }
    }

    const QElapsedTimer* m_clock;
    Act m_act;
    QTimer m_poll;
};

class CmdDialogTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_core = new LoadedCore;
        ASSERT_TRUE(s_core->load());
        s_server = new QCoreTaskScheduler;
        s_server->start();
        // The first box of the process loads fonts and style: done here, so
        // the timed cases measure the dialog, not the start-up.
        QCmdDialog warmUp;
        warmUp.show();
        QTest::qWait(50);
        warmUp.hide();
    }

    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
        delete s_core;
        s_core = nullptr;
    }

    void SetUp() override
    {
        ASSERT_NE(nullptr, s_core->app());
        // Never sent anywhere: the test completes it.
        m_cmd.adopt(s_core->makeCommand("GetOvraServerStates"));
        ASSERT_TRUE(m_cmd);
        ASSERT_TRUE(m_cmd->isPending());
        m_clock.start();
    }

    void TearDown() override
    {
        EXPECT_EQ(nullptr, QApplication::activeModalWidget());
        EXPECT_EQ(nullptr, QApplication::activePopupWidget());
    }

    QIfPtr<Complete> completeAfter(qint64 ms, bool ok)
    {
        QIfPtr<Complete> task(new Complete(m_cmd.get(), ok, &m_clock));
        s_server->postDelayed(ms, task.get());
        return task;
    }

    static LoadedCore* s_core;
    static QCoreTaskScheduler* s_server;
    QIfPtr<IfCmd> m_cmd;
    QElapsedTimer m_clock;
};

LoadedCore* CmdDialogTest::s_core = nullptr;
QCoreTaskScheduler* CmdDialogTest::s_server = nullptr;

const QString kWarning = "Warning!: Unable to apply changes!";

} // namespace

TEST_F(CmdDialogTest, CommandDoneWithinTheQuietSecondShowsNothing)
{
    Watcher watcher(&m_clock);
    const auto done = completeAfter(150, true);
    EXPECT_TRUE(QCmdDialog::run(m_cmd.get(), nullptr));
    EXPECT_LT(m_clock.elapsed(), 900);
    EXPECT_GE(done->at(), 0);
    EXPECT_EQ(-1, watcher.shownAt);
    EXPECT_TRUE(watcher.warnings.isEmpty());
    EXPECT_EQ(int(IfCmdBase::Succeeded), m_cmd->state());
}

TEST_F(CmdDialogTest, SlowCommandShowsTheBoxAfterASecondUntilItIsDone)
{
    Watcher watcher(&m_clock);
    const auto done = completeAfter(3000, true);
    EXPECT_TRUE(QCmdDialog::run(m_cmd.get(), nullptr));
    EXPECT_TRUE(watcher.popup);
    EXPECT_EQ("Please wait...", watcher.label);
    // After the quiet second, well before the command is done (with slack
    // for a loaded machine).
    EXPECT_GE(watcher.shownAt, 950);
    EXPECT_LT(watcher.shownAt, 2500);
    ASSERT_GE(done->at(), 2950);
    // The 100 ms poll closes it.
    EXPECT_GE(watcher.hiddenAt, done->at());
    EXPECT_LT(watcher.hiddenAt, done->at() + 400);
    EXPECT_TRUE(watcher.warnings.isEmpty());
}

TEST_F(CmdDialogTest, FailedCommandEndsWithTheWarning)
{
    Watcher watcher(&m_clock);
    m_cmd->complete(false);
    EXPECT_FALSE(QCmdDialog::run(m_cmd.get(), nullptr));
    EXPECT_EQ(-1, watcher.shownAt);
    EXPECT_EQ(QStringList{kWarning}, watcher.warnings);
}

TEST_F(CmdDialogTest, CancelCancelsTheCommand)
{
    Watcher watcher(&m_clock, Watcher::Act::Cancel);
    EXPECT_FALSE(QCmdDialog::run(m_cmd.get(), nullptr));
    EXPECT_GE(watcher.shownAt, 0);
    EXPECT_EQ(int(IfCmdBase::Cancelled), m_cmd->state());
    EXPECT_EQ(QStringList{kWarning}, watcher.warnings);
}

TEST_F(CmdDialogTest, ClickOutsideThePopupEndsTheWaitLikeCancel)
{
    Watcher watcher(&m_clock, Watcher::Act::ClickOutside);
    EXPECT_FALSE(QCmdDialog::run(m_cmd.get(), nullptr));
    EXPECT_GE(watcher.shownAt, 0);
    EXPECT_EQ(int(IfCmdBase::Cancelled), m_cmd->state());
    EXPECT_EQ(QStringList{kWarning}, watcher.warnings);
}

// Qt's progress dialog shows itself some seconds after it was built; this
// box shows only from execCmd, never over a warning left open that long.
TEST_F(CmdDialogTest, BoxNeverShowsItselfOnItsOwn)
{
    QCmdDialog dialog;
    for (QTimer* timer : dialog.findChildren<QTimer*>())
        EXPECT_FALSE(timer->isActive());
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(CmdDialogTest, NullCommandIsRefusedWithTheWarning)
{
    Watcher watcher(&m_clock);
    EXPECT_FALSE(QCmdDialog::run(nullptr, nullptr));
    EXPECT_EQ(-1, watcher.shownAt);
    EXPECT_EQ(QStringList{kWarning}, watcher.warnings);
}

TEST_F(CmdDialogTest, WaitCmdEndsWithTheCompletionOrTheTimeOut)
{
    struct Case
    {
        const char* name;
        int completeBefore;  // -1: never; 0: before the wait; else ms into it
        bool ok;
        int timeoutMs;
        bool result;
        int state;
    };
    const Case cases[] = {
        {"already succeeded", 0, true, 1000, true, IfCmdBase::Succeeded},
        {"already failed", 0, false, 1000, false, IfCmdBase::Failed},
        {"fails during the wait: woken in time", 50, false, 5000, true, IfCmdBase::Failed},
        {"succeeds during the wait", 50, true, 5000, true, IfCmdBase::Succeeded},
        {"times out", -1, true, 100, false, IfCmdBase::Pending},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QIfPtr<IfCmd> cmd;
        cmd.adopt(s_core->makeCommand("GetOvraServerStates"));
        ASSERT_TRUE(cmd);
        QIfPtr<Complete> done;
        if (c.completeBefore == 0) {
            cmd->complete(c.ok);
        } else if (c.completeBefore > 0) {
            done = QIfPtr<Complete>(new Complete(cmd.get(), c.ok, &m_clock));
            s_server->postDelayed(c.completeBefore, done.get());
        }
        QElapsedTimer waited;
        waited.start();
        EXPECT_EQ(c.result, QCmdDialog::waitCmd(cmd.get(), c.timeoutMs));
        EXPECT_EQ(c.state, cmd->state());
        if (c.completeBefore != 0) {
            EXPECT_LT(waited.elapsed(), 2000);
        }
        if (c.completeBefore < 0) {
            EXPECT_GE(waited.elapsed(), c.timeoutMs);
        }
        // The subscription went with the wait: completing now reaches nobody.
        cmd->cancel();
    }
}
