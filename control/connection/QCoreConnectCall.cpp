#include "QCoreConnectCall.h"

#include "IfConnectionManager.h"

#include <QThread>

QCoreConnectCall::QCoreConnectCall(QObject* parent) : QObject(parent) {}

QCoreConnectCall::~QCoreConnectCall()
{
    wait();
}

void QCoreConnectCall::start(IfConnectionManager* core, const QString& id, const QString& login,
                             const QString& password)
{
    wait();
    if (!core)
        return;
    m_running = true;
    m_thread.reset(QThread::create([this, core, id, login, password] {
        const bool connected = core->connect(id, login, password);
        m_running = false;
        // Posted to this object: its destructor waits for this thread, and
        // an event posted to an object that went is dropped with it.
        QMetaObject::invokeMethod(
            this, [this, connected] { emit finished(connected); }, Qt::QueuedConnection);
    }));
    m_thread->setObjectName(QStringLiteral("KovCoreConnect"));
    m_thread->start();
}

void QCoreConnectCall::wait()
{
    if (m_thread) {
        m_thread->wait();
        m_thread.reset();
    }
}
