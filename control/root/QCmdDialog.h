#pragma once

#include <QProgressDialog>

class IfCmd;
class QTimerEvent;
class QWidget;

// The one blocking wait for a core command: quiet for up to a second, then a
// small modal "Please wait..." box with a Cancel button until the command is
// done. Anything but success ends with the warning "Unable to apply
// changes!".
class QCmdDialog : public QProgressDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(QCmdDialog)

public:
    explicit QCmdDialog(QWidget* parent = nullptr);
    ~QCmdDialog() override;

    // Waits for `cmd` with a dialog on the stack; true when it succeeded.
    static bool run(IfCmd* cmd, QWidget* parent);

    bool execCmd(IfCmd* cmd);
    // Waits at most timeoutMs for the command to leave pending. True when it
    // was pending and completed in time, or was already done and succeeded.
    static bool waitCmd(IfCmd* cmd, int timeoutMs);

protected slots:
    void cancelCmd();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void warn();

    int m_pollTimerId = 0;
    // One reference while a command is waited for.
    IfCmd* m_cmd = nullptr;
};
