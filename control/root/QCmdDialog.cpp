#include "QCmdDialog.h"

#include "IfCmd.h"
#include "LoopGuard.h"
#include "QCoreCallbackDirect.h"
#include "QIfPtr.h"

#include <QDeadlineTimer>
#include <QMessageBox>
#include <QMutex>
#include <QTimerEvent>
#include <QWaitCondition>

namespace {

constexpr int kQuietWaitMsecs = 1000;
constexpr int kPollMsecs = 100;

// The completion side of one waitCmd: the callback locks the mutex and
// wakes the waiter, in whatever thread completes the command.
struct QCmdWait
{
    void completed(IfUnknownObject*, void*, int)
    {
        QMutexLocker lock(&mutex);
        condition.wakeOne();
    }

    QMutex mutex;
    QWaitCondition condition;
};

} // namespace

QCmdDialog::QCmdDialog(QWidget* parent)
    : QProgressDialog(tr("Please wait..."), tr("Cancel"), 0, 0, parent, Qt::Popup)
{
    setMinimumDuration(0);
    // QProgressDialog shows itself a few seconds after construction; this
    // box shows only from execCmd, never over a warning left open.
    reset();
    connect(this, &QProgressDialog::canceled, this, &QCmdDialog::cancelCmd);
}

QCmdDialog::~QCmdDialog()
{
    if (m_cmd)
        m_cmd->decRef();
}

bool QCmdDialog::run(IfCmd* cmd, QWidget* parent)
{
    QCmdDialog dialog(parent);
    return dialog.execCmd(cmd);
}

bool QCmdDialog::execCmd(IfCmd* cmd)
{
    if (!cmd || m_cmd) {
        warn();
        return false;
    }
    cmd->incRef();
    m_cmd = cmd;
    waitCmd(cmd, kQuietWaitMsecs);
    // The window waiting for the command may go while the box is open: it
    // rejects the box, and no warning follows for it.
    const LoopGuard loop(parentWidget() ? static_cast<QObject*>(parentWidget()) : this, this);
    if (cmd->isPending()) {
        m_pollTimerId = startTimer(kPollMsecs);
        setValue(0);
        exec();
        if (m_pollTimerId) {
            killTimer(m_pollTimerId);
            m_pollTimerId = 0;
        }
    }
    // Ends a command left pending by Cancel, a click outside or Escape; a
    // finished command keeps its state.
    cmd->cancel();
    const bool succeeded = cmd->isSucceeded();
    m_cmd = nullptr;
    cmd->decRef();
    // A window that went meanwhile hears of no result: its code returns.
    if (!loop.ownerAlive())
        return false;
    if (succeeded)
        return true;
    warn();
    return false;
}

bool QCmdDialog::waitCmd(IfCmd* cmd, int timeoutMs)
{
    if (!cmd)
        return false;
    QIfPtr<IfCmd> held(cmd);
    QCmdWait wait;
    // With its own mutex: once disconnect returns, no completion reaches
    // `wait`, which lives on this stack.
    QIfPtr<IfCallbackProxy> proxy(
        new QCoreCallbackDirect<QCmdWait>(cmd->notify(), &wait, &QCmdWait::completed, true));

    bool result;
    {
        QMutexLocker lock(&wait.mutex);
        if (cmd->isPending()) {
            // The state is tested under the mutex the callback takes, so a
            // completion before the wait is never lost; a spurious wake-up
            // goes back to waiting for what is left of the time.
            QDeadlineTimer deadline(timeoutMs < 0 ? 0 : timeoutMs);
            while (cmd->isPending()) {
                if (!wait.condition.wait(&wait.mutex, deadline))
                    break;
            }
            result = !cmd->isPending();
        } else {
            result = cmd->isSucceeded();
        }
    }
    proxy->disconnect();
    return result;
}

void QCmdDialog::cancelCmd()
{
    if (m_cmd)
        m_cmd->cancel();
}

void QCmdDialog::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_pollTimerId || m_pollTimerId == 0) {
        QProgressDialog::timerEvent(event);
        return;
    }
    if (m_cmd && m_cmd->isDone()) {
        killTimer(m_pollTimerId);
        m_pollTimerId = 0;
        accept();
    }
}

void QCmdDialog::warn()
{
    const LoopGuard loop(parentWidget() ? static_cast<QObject*>(parentWidget()) : this);
    QMessageBox::warning(this, tr("Warning!"), tr("Unable to apply changes!"), QMessageBox::Ok);
}
