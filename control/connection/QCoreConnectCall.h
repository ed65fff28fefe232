#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class IfConnectionManager;
class QThread;

// Core's connect on a thread of its own. Core sets up every server of the
// profile before its connect returns, which takes seconds for a long server
// list; meanwhile the GUI thread goes on painting and answering. The result
// comes back in the thread that owns this object.
class QCoreConnectCall : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(QCoreConnectCall)

public:
    explicit QCoreConnectCall(QObject* parent = nullptr);
    // Waits for a call still running: core must not go while it runs.
    ~QCoreConnectCall() override;

    // Starts core's connect with the profile's id, login and password; a
    // call still running is waited for first.
    void start(IfConnectionManager* core, const QString& id, const QString& login, const QString& password);
    // From start until core's connect has returned.
    bool isRunning() const { return m_running.load(); }
    // Blocks until the running call, if any, has returned.
    void wait();

signals:
    // Core's connect returned with this result.
    void finished(bool connected);

private:
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_running{false};
};
