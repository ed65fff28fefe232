#include "QOutputAction.h"

#include "CoreMessage.h"
#include "CoreObject.h"
#include "IfOutput.h"
#include "IfOvraMessages.h"
#include "KovInterface.h"
#include "QCoreCallback.h"
#include "QIconManager.h"

QOutputAction::QOutputAction(KovInterface* kov, const QString& id, const QVariantHash& params, QObject* parent)
    : QChannelStateAction(kov, id, parent)
{
    Q_UNUSED(params)
    m_output = queryCoreObject<IfOutput>(m_kov ? m_kov->app() : nullptr, m_objectName);
    if (m_output) {
        // The state of the output follows its active notifier; the
        // proxy's state notifier tells attach and detach.
        if (canSubscribe()) {
            m_callbacks->connect(m_output->activeNotify(), this, &QOutputAction::onStateChanged);
            m_callbacks->connect(m_output->nameNotify(), this, &QOutputAction::onConfigChanged);
            m_callbacks->connect(m_output->stateNotify(), this, &QOutputAction::onConnectionChanged);
        }
        onStateChanged();
        setText(m_output->name());
        onConnectionChanged();
        connect(this, &QAction::triggered, this, &QOutputAction::onTriggered);
    } else {
        setEnabled(false);
    }
    if (QIconManager* icons = m_kov ? m_kov->icons() : nullptr)
        connect(icons, &QIconManager::iconChanged, this, &QOutputAction::onIconChanged);
}

QOutputAction::~QOutputAction()
{
    // Before the output goes: the subscriptions are on its notifiers.
    unsubscribeAll();
}

void QOutputAction::onStateChanged()
{
    if (!m_output)
        return;
    // A late state report of a detached output must not hide that it
    // cannot be switched.
    if (!m_output->isAttached()) {
        showState(Unavailable);
        return;
    }
    showState(m_output->isActive() ? On : Off);
}

void QOutputAction::onConfigChanged()
{
    if (m_output)
        setText(m_output->name());
}

void QOutputAction::onConnectionChanged()
{
    if (!m_output)
        return;
    const bool attached = m_output->isAttached();
    setEnabled(attached);
    if (attached)
        onStateChanged();
    else
        showState(Unavailable);
}

void QOutputAction::onTriggered()
{
    if (!m_output)
        return;
    const QIfPtr<IfSetOutput> command = makeCoreMessage<IfSetOutput>(m_kov ? m_kov->app() : nullptr, "SetOutput");
    if (!command)
        return;
    cmdRequest(command.get())->on = !m_output->isActive();
    // Not awaited: the icon changes when the output reports its new state.
    m_output->send(command.get());
}

void QOutputAction::onIconChanged(const QString& object)
{
    if (object == m_objectName)
        onStateChanged();
}
