#pragma once

#include "MessageCenterInterface.h"

#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QKov;
class QWidget;

// The queue of alert messages behind the alert pop-up: at most 100
// time-stamped texts, each with an optional action the operator can trigger.
// Priority messages stand after all others, so the last entry, the current
// message, is the newest priority one while there is one. Every change of the
// connection state empties the queue. Also published to the container.
// GUI thread only.
class QMessageCenter : public QObject, public MessageCenterInterface
{
    Q_OBJECT
    Q_CLASSINFO("ClassID", "{D1DBFCD7-F6EA-41ce-86CE-AB49DD843E22}")
    Q_CLASSINFO("InterfaceID", "{D25F67A8-2D52-4b87-8AFC-9B4C49B4E18E}")
    Q_CLASSINFO("EventsID", "{D7C87079-5504-4b02-8B33-C4D0E708BB43}")
    Q_CLASSINFO("ToSuperClass", "QMessageCenter")
    Q_INTERFACES(MessageCenterInterface)
    Q_DISABLE_COPY(QMessageCenter)

public:
    static const int kMaxMessages = 100;

    // The root's instance: no pop-up until init.
    QMessageCenter(QKov* root, QObject* parent);
    // The class factory's form: no root, no pop-up.
    explicit QMessageCenter(QObject* parent = nullptr);
    ~QMessageCenter() override;

    // Makes the pop-up and empties the queue on every change of the
    // connection state of `connection` (its signal connectionStateChanged
    // with the state, not the one with a bool); a null object is not
    // followed.
    void init(QObject* connection);
    void deleteDialog();
    QWidget* dialog() const { return m_dialog; }

    void show(const QString& message, QAction* action, bool priority) override;

public slots:
    void show(const QString& message, const QString& action, bool priority) override;
    void show(const QString& message, const QString& action);
    void show(const QString& message) override;
    int messageCount() override;
    QAction* currentAction();
    QString currentMessage();
    void nextMessage();
    void clear();

signals:
    void currentMessageChanged(const QString& message, QAction* action);
    void messageCountChanged(int count);

private:
    struct Entry
    {
        QString text;
        QAction* action;
        bool priority;
    };

    // An action may stand in several entries: it goes with the last of them.
    void releaseAction(QAction* action);
    bool isQueued(const QAction* action) const;

    QKov* m_root = nullptr;
    QWidget* m_dialog = nullptr;
    QList<Entry> m_queue;
};
