#include "QInputAction.h"

#include "CoreObject.h"
#include "IfInput.h"
#include "KovInterface.h"
#include "QCoreCallback.h"
#include "QIconManager.h"

QInputAction::QInputAction(KovInterface* kov, const QString& id, const QVariantHash& params, QObject* parent)
    : QChannelStateAction(kov, id, parent)
{
    Q_UNUSED(params)
    m_timer.setInterval(BlinkIntervalMs);
    m_input = queryCoreObject<IfInput>(m_kov ? m_kov->app() : nullptr, m_objectName);
    if (m_input) {
        // The state of the input follows its active notifier; the proxy's
        // state notifier tells attach and detach.
        if (canSubscribe()) {
            m_callbacks->connect(m_input->activeNotify(), this, &QInputAction::onStateChanged);
            m_callbacks->connect(m_input->acknowledgeNotify(), this, &QInputAction::onCommittedChanged);
            m_callbacks->connect(m_input->nameNotify(), this, &QInputAction::onConfigChanged);
            m_callbacks->connect(m_input->stateNotify(), this, &QInputAction::onConnectionChanged);
        }
        onStateChanged();
        onCommittedChanged();
        setText(m_input->name());
        onConnectionChanged();
        connect(this, &QAction::triggered, this, &QInputAction::onTriggered);
    } else {
        setEnabled(false);
    }
    if (QIconManager* icons = m_kov ? m_kov->icons() : nullptr)
        connect(icons, &QIconManager::iconChanged, this, &QInputAction::onIconChanged);
    connect(&m_timer, &QTimer::timeout, this, &QInputAction::onTimer);
}

QInputAction::~QInputAction()
{
    // Before the input goes: the subscriptions are on its notifiers.
    unsubscribeAll();
}

bool QInputAction::isAttached() const
{
    return m_input && m_input->isAttached();
}

void QInputAction::onStateChanged()
{
    if (!m_input)
        return;
    // A detached input cannot be trusted to report its end: no blinking
    // then, only "not available".
    if (!isAttached()) {
        m_timer.stop();
        showState(Unavailable);
        return;
    }
    if (m_input->isActive()) {
        showState(On);
        // Every activation blinks off first, whatever phase the last one
        // ended in.
        m_blinkPhase = 0;
        m_timer.start();
        return;
    }
    m_timer.stop();
    showState(m_input->acknowledged() ? Off : Unavailable);
}

void QInputAction::onCommittedChanged()
{
    if (!m_input || !isAttached())
        return;
    if (m_input->acknowledged())
        showState(Off);
    else if (!m_input->isActive())
        showState(Unavailable);
    // Not acknowledged and active: the blinking shows it.
}

void QInputAction::onConfigChanged()
{
    if (m_input)
        setText(m_input->name());
}

void QInputAction::onConnectionChanged()
{
    if (!m_input)
        return;
    const bool attached = isAttached();
    setEnabled(attached);
    if (attached) {
        onStateChanged();
    } else {
        m_timer.stop();
        showState(Unavailable);
    }
}

void QInputAction::onTimer()
{
    if (!isAttached() || !m_input->isActive()) {
        m_timer.stop();
        return;
    }
    m_blinkPhase = m_blinkPhase == 0 ? 1 : 0;
    showState(m_blinkPhase == 0 ? On : Off);
}

void QInputAction::onTriggered()
{
    if (m_input && !m_input->acknowledged() && !m_input->isActive())
        m_input->acknowledge();
}

void QInputAction::onIconChanged(const QString& object)
{
    if (object == m_objectName)
        onStateChanged();
}
