#pragma once

#include "IfConnectionManager.h"
#include "QCoreFunction.h"
#include "QNotify.h"

#include <QMutex>
#include <QString>

#include <atomic>

class IfTaskScheduler;
class QCoreConnectionManagerObserver;

// Keeps whether core is connected to a server profile. Each change runs as
// one step in the core task-scheduler thread, where the observer brings the
// rest of core up or down, while the caller waits; the steps never overlap.
// The password stays in memory only.
//
// Owned by the application object: it is counted like any counted object
// but never deletes itself; its holders only borrow it.
class QCoreConnectionManager final : public IfConnectionManager
{
    Q_DISABLE_COPY(QCoreConnectionManager)

public:
    QCoreConnectionManager(IfTaskScheduler* scheduler, QCoreConnectionManagerObserver* observer);
    ~QCoreConnectionManager() override;

    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    bool connect(const QString& id, const QString& login, const QString& password) override;
    QString login() override;
    QString password() override;
    bool disconnect() override;
    bool isConnected() override;
    QString connectionId() override;
    int state() override;
    IfNotify* changeNotify() override;
    IfNotify* connectedNotify() override;
    IfNotify* disconnectingNotify() override;
    int incRef() override;
    // Returns 1: the manager lives as long as its owner.
    int decRef() override;

    virtual bool _query(const Uuid& id, void** out);

private:
    enum State { NotConnected = 0, Connected = 1 };

    // The steps, in the core task-scheduler thread.
    bool connectStep(const QString& id, const QString& login, const QString& password);
    bool disconnectStep();

    std::atomic<int> m_refCount{0};
    QMutex m_mutex;
    int m_state = NotConnected;
    QString m_connectionId;
    QString m_login;
    QString m_password;
    QNotify m_disconnectingNotify;
    QNotify m_connectedNotify;
    QNotify m_changeNotify;
    QCoreFunction m_function;
    QCoreConnectionManagerObserver* const m_observer;
};
