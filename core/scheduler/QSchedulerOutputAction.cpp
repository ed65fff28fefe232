/*
 * Implements an action that switches one device output on when its task begins and, unless it is
 * persistent, switches it off a stored delay after the task ends. The output is looked up by name
 * in the object manager, once at construction and again on each set command; the delay, the output
 * name and persistence come from the settings and are written back there when a set succeeds. A
 * timer on the scheduler carries the delayed switch-off, and two flags record whether the output
 * is on and whether a switch-off is owed.
 */
#include "QSchedulerOutputAction.h"

#include "IfApp.h"
#include "IfCmd.h"
#include "IfDeviceManager.h"
#include "IfIoManager.h"
#include "IfObjectManager.h"
#include "IfOvraMessages.h"
#include "IfSchedulerItemCommands.h"
#include "QSchedulerItems.h"
#include "QSchedulerStoredValues.h"
#include "QueryAnswer.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QDomElement>
#include <QTextStream>

namespace {

const QString kDelayTime = QStringLiteral("delayTime");
const QString kOutputId = QStringLiteral("outputId");
const QString kPersistent = QStringLiteral("persistent");

using QSchedulerItems::secondsToMsecs;

} // namespace

QSchedulerOutputAction::QSchedulerOutputAction(IfApp* app, IfSchedulerTask* task, IfSettings* settings,
                                               IfTaskScheduler* scheduler, const QString& id)
    : m_app(app)
    , m_task(task)
    , m_settings(settings)
    , m_id(id)
    , m_timer(scheduler)
{
    // Without settings the action starts with no output, a zero delay and no persistence, and
    // stays unconfigured until a set command arrives.
    if (m_settings) {
        const QSchedulerStoredValues stored(app, m_settings.get(), task, id);
        // The stored seconds become milliseconds: a stored 10 gives 10000, and a negative value
        // gives 0.
        m_delay = secondsToMsecs(stored.toInt(kDelayTime, 0));
        m_outputId = m_settings->value(kOutputId, QString()).toString();
        m_persistent = m_settings->value(kPersistent, false).toBool();
    }
    if (!m_outputId.isEmpty())
        bind(m_outputId);
}

QSchedulerOutputAction::~QSchedulerOutputAction()
{
    // The timer is stopped before an owed switch-off is sent by hand, so it cannot fire once the
    // object is gone.
    m_timer.stop();
    if (m_switchOffPending)
        switchOff();
}

bool QSchedulerOutputAction::_query(const Uuid& id, void** out)
{
    if (!out)
        return false;
    // The action answers as IfSchedulerAction for the base interface ids and refuses any other id.
    if (id == IfUnknownInterface::IID || id == IfSchedulerAction::IID || id == IfUnknownDeleteable::IID)
        return QueryAnswer::give<IfSchedulerAction>(out, this);
    return QueryAnswer::refuse(out);
}

bool QSchedulerOutputAction::bind(const QString& name)
{
    IfObjectManager* objects = m_app ? m_app->objectManager() : nullptr;
    void* out = nullptr;
    // A failed lookup leaves m_output as it was, so a caller that needs an unbound action after a
    // failure resets it first.
    if (!objects || !objects->queryObject(name, IfOutput::IID, &out))
        return false;
    m_output.adopt(static_cast<IfOutput*>(out));
    return true;
}

QString QSchedulerOutputAction::description()
{
    if (!m_output)
        return QCoreApplication::translate("QObject", "(item not configured)");
    if (m_persistent)
        return QCoreApplication::translate("QObject", "Change %1 state").arg(m_output->name());
    return QCoreApplication::translate("QObject", "Change %1 state for at least %2 sec.")
        .arg(m_output->name())
        .arg(m_delay / 1000);
}

void QSchedulerOutputAction::send(bool on)
{
    IfIoManager* io = m_app ? m_app->ioManager() : nullptr;
    void* out = nullptr;
    // Nothing is sent without a bound output, without an I/O manager, or when no SetOutput message
    // can be allocated.
    if (!m_output || !io || !io->allocate("SetOutput", &out))
        return;
    QIfPtr<IfMsgBase> message;
    message.adopt(static_cast<IfMsgBase*>(out));
    const QIfPtr<IfSetOutput> command = QIfPtr<IfSetOutput>::queryFrom(message.get());
    if (!command)
        return;
    cmdRequest(command.get())->on = on;
    m_output->send(command.get());
}

void QSchedulerOutputAction::begin()
{
    if (!m_output)
        return;
    // A new begin cancels a switch-off still waiting from an earlier end, so the output is not
    // turned off while the task is active again.
    m_timer.stop();
    m_switchOffPending = false;
    send(true);
    m_switchedOn = true;
}

void QSchedulerOutputAction::end()
{
    if (m_persistent)
        return;
    // m_switchOffPending marks the switch-off as owed, so the destructor or a change of output can
    // send it if the timer never fires.
    m_timer.setMethod(this, &QSchedulerOutputAction::switchOff);
    m_timer.start(m_delay);
    m_switchOffPending = true;
}

void QSchedulerOutputAction::trigger(int)
{
    // A zero delay skips a one-shot run; otherwise the output is switched on and its switch-off is
    // scheduled after m_delay, for example 5000 ms for a stored 5.
    if (m_delay == 0)
        return;
    begin();
    end();
}

void QSchedulerOutputAction::switchOff()
{
    // The flags are cleared before sending, so they show the off state even when there is nothing
    // to send to.
    m_switchOffPending = false;
    m_switchedOn = false;
    send(false);
}

void QSchedulerOutputAction::handleCommand(IfCmdBase* cmd)
{
    if (!cmd)
        return;
    // A command of any other interface is ignored and left uncompleted.
    const Uuid& iid = *cmd->iid();
    if (iid == IfSetSchedulerOutputAction::IID)
        handleSet(cmd);
    else if (iid == IfGetSchedulerOutputAction::IID)
        handleGet(cmd);
}

void QSchedulerOutputAction::handleSet(IfCmdBase* cmd)
{
    const QIfPtr<IfSetSchedulerOutputAction> set = QIfPtr<IfSetSchedulerOutputAction>::queryFrom(cmd);
    if (!set)
        return;
    const QSetSchedulerOutputActionReq* request = cmdRequest(set.get());
    // An output left for another (or for none, when the new one cannot be
    // bound) is switched off first if this action switched it on and would
    // switch it off later: once unbound, nothing else would, and an alarm
    // output would stay on for good. A persistent action leaves it on, as
    // it always does.
    if (m_output && request->output != m_outputId && m_switchedOn && !m_persistent) {
        m_timer.stop();
        switchOff();
    }
    // The old output is released before the new one is bound, so a failed bind leaves no output
    // while m_outputId and the settings keep the old values.
    m_output.reset();
    if (!bind(request->output)) {
        set->complete(false);
        return;
    }
    // The values change only after the bind has succeeded; a negative delay time is stored as
    // given but used as 0.
    m_delay = secondsToMsecs(request->delayTime);
    m_persistent = request->persistent;
    m_outputId = request->output;
    if (m_settings) {
        m_settings->setValue(kDelayTime, request->delayTime);
        m_settings->setValue(kOutputId, request->output);
        m_settings->setValue(kPersistent, request->persistent);
    }
    set->complete(true);
}

void QSchedulerOutputAction::handleGet(IfCmdBase* cmd)
{
    const QIfPtr<IfGetSchedulerOutputAction> get = QIfPtr<IfGetSchedulerOutputAction>::queryFrom(cmd);
    if (!get)
        return;
    QDomDocument document;
    QDomNode element = document.createElement(QStringLiteral("item"));
    // Without a device manager the list is an empty item element.
    if (IfDeviceManager* devices = m_app ? m_app->deviceManager() : nullptr)
        devices->channelTree(QString(), QStringLiteral("output"), element, 3);
    QString list;
    QTextStream stream(&list, QIODevice::WriteOnly);
    element.save(stream, 0);
    stream.flush();
    QGetSchedulerOutputActionRes* response = cmdResponse(get.get());
    response->outputs = list;
    response->output = m_outputId;
    // The delay goes back in whole seconds, the unit in which set receives it.
    response->delayTime = int(m_delay / 1000);
    response->persistent = m_persistent;
    get->complete(true);
}
