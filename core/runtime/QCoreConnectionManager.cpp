/*
 * Tracks whether core holds a connection to a server profile, with state, id and credentials under
 * one mutex. connect and disconnect pass their step to m_function, built on the scheduler given at
 * construction. Each step tests and changes the state under the mutex, then calls the observer and
 * fires its notifications with the mutex released, so subscribers may read the getters. A connect
 * is refused unless the manager is not connected, and a disconnect unless it is connected.
 */
#include "QCoreConnectionManager.h"

#include "IfTaskScheduler.h"
#include "QCoreConnectionManagerObserver.h"
#include "QueryAnswer.h"

QCoreConnectionManager::QCoreConnectionManager(IfTaskScheduler* scheduler, QCoreConnectionManagerObserver* observer)
    : m_function(scheduler)
    , m_observer(observer)
{
}

QCoreConnectionManager::~QCoreConnectionManager() = default;

bool QCoreConnectionManager::_query(const Uuid& id, void** out)
{
    // A null out gets no answer and false.
    if (!out)
        return false;
    // The IfUnknownObject answer is the IfConnectionManager part, whose
    // counting slots stand at the end.
    if (id == IfUnknownObject::IID || id == IfConnectionManager::IID)
        return QueryAnswer::giveCounted<IfConnectionManager>(out, this);
    return QueryAnswer::refuse(out);
}

int QCoreConnectionManager::incRef()
{
    // The count moves but never decides lifetime: both methods return 1, and nothing deletes the
    // manager at zero.
    m_refCount.fetch_add(1, std::memory_order_relaxed);
    return 1;
}

int QCoreConnectionManager::decRef()
{
    m_refCount.fetch_sub(1, std::memory_order_acq_rel);
    return 1;
}

bool QCoreConnectionManager::connect(const QString& id, const QString& login, const QString& password)
{
    return m_function.call(this, &QCoreConnectionManager::connectStep, id, login, password);
}

bool QCoreConnectionManager::disconnect()
{
    return m_function.call(this, &QCoreConnectionManager::disconnectStep);
}

bool QCoreConnectionManager::connectStep(const QString& id, const QString& login, const QString& password)
{
    {
        QMutexLocker lock(&m_mutex);
        // One must disconnect first.
        if (m_state != NotConnected)
            return false;
        // The state turns Connected before the observer runs, so a second connect arriving
        // meanwhile is refused.
        m_state = Connected;
        m_connectionId = id;
        m_login = login;
        m_password = password;
    }
    // The observer runs first, then the connected and change notifications, all outside the lock.
    if (m_observer)
        m_observer->onConnected();
    m_connectedNotify.notify();
    m_changeNotify.notify();
    return true;
}

bool QCoreConnectionManager::disconnectStep()
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_state != Connected)
            return false;
    }
    // Subscribers hear of the disconnect while the state still reads Connected, before the
    // observer takes core down.
    m_disconnectingNotify.notify();
    if (m_observer)
        m_observer->onDisconnected();
    {
        QMutexLocker lock(&m_mutex);
        // The state falls back only after the observer has returned, so isConnected stays true
        // throughout the teardown.
        m_state = NotConnected;
        // Login and password stay for the next connect.
        m_connectionId.clear();
    }
    m_changeNotify.notify();
    return true;
}

QString QCoreConnectionManager::login()
{
    QMutexLocker lock(&m_mutex);
    return m_login;
}

QString QCoreConnectionManager::password()
{
    QMutexLocker lock(&m_mutex);
    return m_password;
}

bool QCoreConnectionManager::isConnected()
{
    QMutexLocker lock(&m_mutex);
    return m_state == Connected;
}

QString QCoreConnectionManager::connectionId()
{
    QMutexLocker lock(&m_mutex);
    return m_connectionId;
}

int QCoreConnectionManager::state()
{
    QMutexLocker lock(&m_mutex);
    return m_state;
}

IfNotify* QCoreConnectionManager::changeNotify()
{
    return &m_changeNotify;
}

IfNotify* QCoreConnectionManager::connectedNotify()
{
    return &m_connectedNotify;
}

IfNotify* QCoreConnectionManager::disconnectingNotify()
{
    return &m_disconnectingNotify;
}
