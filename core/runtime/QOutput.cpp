/*
 * Holds an output's name and active state under the proxy's lock. The provider's setters store the
 * value and then fire the matching notifier outside the lock.
 */
#include "QOutput.h"

QOutput::QOutput(IfApp* app, const QString& name)
    : m_name(name)
{
    Q_UNUSED(app)
}

QOutput::~QOutput() = default;

QString QOutput::name()
{
    QMutexLocker lock(&m_mutex);
    return m_name;
}

bool QOutput::isActive()
{
    QMutexLocker lock(&m_mutex);
    return m_active;
}

void QOutput::setName(const QString& name)
{
    {
        QMutexLocker lock(&m_mutex);
        m_name = name;
    }
    m_nameNotify.notify();
}

void QOutput::setActive(bool active)
{
    {
        QMutexLocker lock(&m_mutex);
        m_active = active;
    }
    // Every report counts, the repeated state too.
    m_activeNotify.notify();
}
