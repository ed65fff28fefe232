/*
 * Starts a configured program as a detached process each time its task begins or is triggered, and
 * logs the outcome with the task and item ids. The program name and argument list are read from
 * the item's settings at construction. Set commands replace them and write them back, and Get
 * commands return them. end does nothing, so a started program keeps running after its task stops.
 */
#include "QSchedulerStartProgramAction.h"

#include "IfApp.h"
#include "IfCmd.h"
#include "IfSchedulerItemCommands.h"
#include "IfSchedulerTask.h"
#include "QSchedulerItems.h"
#include "QueryAnswer.h"

#include <QProcess>

namespace {

const QString kProgramName = QStringLiteral("programName");
const QString kProgramArgs = QStringLiteral("programArgs");

using QSchedulerItems::quoted;

} // namespace

// The scheduler is not kept, since nothing here uses a timer. Without settings the program name
// stays empty, which leaves the item unconfigured and makes start do nothing.
QSchedulerStartProgramAction::QSchedulerStartProgramAction(IfApp* app, IfSchedulerTask* task, IfSettings* settings,
                                                           IfTaskScheduler*, const QString& id)
    : m_app(app)
    , m_task(task)
    , m_settings(settings)
    , m_id(id)
{
    if (m_settings) {
        // A missing name reads as empty, and missing arguments read as an empty list.
        m_programName = m_settings->value(kProgramName, QString()).toString();
        m_programArgs = m_settings->value(kProgramArgs, QVariant()).toStringList();
    }
}

bool QSchedulerStartProgramAction::_query(const Uuid& id, void** out)
{
    // A null out pointer answers false without touching anything.
    if (!out)
        return false;
    // All three interface ids answer with the same IfSchedulerAction pointer; any other id is
    // refused.
    if (id == IfUnknownInterface::IID || id == IfSchedulerAction::IID || id == IfUnknownDeleteable::IID)
        return QueryAnswer::give<IfSchedulerAction>(out, this);
    return QueryAnswer::refuse(out);
}

QString QSchedulerStartProgramAction::description()
{
    if (m_programName.isEmpty())
        return QSchedulerItems::tr("(item not configured)");
    return QSchedulerItems::tr("Start program: %1").arg(m_programName);
}

void QSchedulerStartProgramAction::begin()
{
    start();
}

// The trigger argument is ignored. Each trigger of an enabled task whose conditions hold starts
// one more process.
void QSchedulerStartProgramAction::trigger(int)
{
    start();
}

// The program and its arguments go to the operating system as they are:
// no shell, no command line joined from them, no splitting or quoting.
void QSchedulerStartProgramAction::start()
{
    if (m_programName.isEmpty())
        return;
    // The pid is meaningful only when startDetached returns true, and only then does it reach the
    // log line.
    qint64 pid = 0;
    const bool started = QProcess::startDetached(m_programName, m_programArgs, QString(), &pid);
    // Arguments are quoted one by one for the log line only; the process received the list
    // unquoted.
    QStringList arguments;
    for (const QString& argument : qAsConst(m_programArgs))
        arguments.append(quoted(argument));
    const QString result = started ? QStringLiteral("started, pid %1").arg(pid) : QStringLiteral("failed to start");
    // A missing task gives an empty quoted task id in the line.
    QSchedulerItems::log(m_app, QStringLiteral("Task %1, item %2: program %3 with arguments [%4]: %5")
            .arg(quoted(m_task ? m_task->id() : QString()), quoted(m_id), quoted(m_programName),
                 arguments.join(QStringLiteral(", ")), result));
}

void QSchedulerStartProgramAction::handleCommand(IfCmdBase* cmd)
{
    if (!cmd)
        return;
    const Uuid& iid = *cmd->iid();
    if (iid == IfSetStartProgram::IID)
        handleSet(cmd);
    else if (iid == IfGetStartProgram::IID)
        handleGet(cmd);
}

void QSchedulerStartProgramAction::handleSet(IfCmdBase* cmd)
{
    const QIfPtr<IfSetStartProgram> set = QIfPtr<IfSetStartProgram>::queryFrom(cmd);
    if (!set)
        return;
    const QSetStartProgramReq* request = cmdRequest(set.get());
    // The request replaces name and arguments whole. An empty name leaves the item unconfigured,
    // and start then does nothing.
    m_programName = request->programName;
    m_programArgs = request->programArgs;
    if (m_settings) {
        m_settings->setValue(kProgramName, m_programName);
        m_settings->setValue(kProgramArgs, m_programArgs);
    }
    // Completes true in every case: a Set has no failing step here.
    set->complete(true);
}

void QSchedulerStartProgramAction::handleGet(IfCmdBase* cmd)
{
    const QIfPtr<IfGetStartProgram> get = QIfPtr<IfGetStartProgram>::queryFrom(cmd);
    if (!get)
        return;
    QGetStartProgramRes* response = cmdResponse(get.get());
    response->programName = m_programName;
    response->programArgs = m_programArgs;
    get->complete(true);
}
