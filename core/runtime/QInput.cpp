/*
 * Keeps an input's name, active state and acknowledgement under one mutex and fires each change's
 * own notifier only after the lock is released, so a listener may read the state back without
 * blocking.
 */
#include "QInput.h"

QInput::QInput(IfApp* app, const QString& name)
    : m_name(name)
{
    Q_UNUSED(app)
}

QInput::~QInput() = default;

QString QInput::name()
{
    QMutexLocker lock(&m_mutex);
    return m_name;
}

bool QInput::isActive()
{
    QMutexLocker lock(&m_mutex);
    return m_active;
}

bool QInput::acknowledged()
{
    QMutexLocker lock(&m_mutex);
    return m_acknowledged;
}

void QInput::acknowledge()
{
    {
        QMutexLocker lock(&m_mutex);
        // A repeated acknowledge changes nothing and sends no notification.
        if (m_acknowledged)
            return;
        m_acknowledged = true;
    }
    m_acknowledgeNotify.notify();
}

void QInput::setName(const QString& name)
{
    {
        QMutexLocker lock(&m_mutex);
        m_name = name;
    }
    m_nameNotify.notify();
}

void QInput::setActive(bool active)
{
    bool cleared = false;
    {
        QMutexLocker lock(&m_mutex);
        if (m_active == active)
            return;
        m_active = active;
        // Only a rise to active while acknowledged clears the acknowledgement; both notifiers then
        // fire, active first.
        if (active && m_acknowledged) {
            m_acknowledged = false;
            cleared = true;
        }
    }
    m_activeNotify.notify();
    if (cleared)
        m_acknowledgeNotify.notify();
}
