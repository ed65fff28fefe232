#pragma once

#include <QAction>
#include <QString>

#include <memory>

class KovInterface;
class QCoreCallback;

// What the output and input actions share: the core object they stand
// for, by name, shown by its icon in one of the icon manager's states, and
// the subscriptions to its notifiers, which run in the GUI thread's task
// queue and end before the action's own members go.
class QChannelStateAction : public QAction
{
    Q_OBJECT
    Q_DISABLE_COPY(QChannelStateAction)

public:
    // Icon states: plain, on, off and not available (or not acknowledged).
    enum IconState { Plain = 0, On = 1, Off = 2, Unavailable = 3 };

    QChannelStateAction(KovInterface* kov, const QString& objectName, QObject* parent);
    ~QChannelStateAction() override;

    QString coreObjectName() const { return m_objectName; }
    // The state the icon shows now; -1 before the first.
    int iconState() const { return m_iconState; }

protected:
    void showState(int state);
    // Ends every subscription; nothing the notifiers queued runs afterwards.
    void unsubscribeAll();
    // False without the GUI thread's queue: core's notifications would run
    // in core's threads.
    bool canSubscribe() const;

    KovInterface* m_kov;
    QString m_objectName;
    std::unique_ptr<QCoreCallback> m_callbacks;

private:
    int m_iconState = -1;
};
