#pragma once

#include <QList>
#include <QObject>

class AppLogInterface;
class IfNotify;
class QCallbackQueue;
struct QCallbackArgs;

// Brings core notifications into the thread of this object (the GUI
// thread): every call a notifier makes, in whatever thread, becomes one
// emission of callback() here, in the order of the calls. At most maxEvents
// calls wait; further ones are dropped and reported to the log.
class QCallback : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(QCallback)

public:
    QCallback(QObject* parent, AppLogInterface* log, int maxEvents);
    // Parented to `receiver`, subscribed to `source` (when not null) and
    // connected to the receiver's `member`, given as SLOT(name(QCallbackArgs*))
    // or as the bare signature.
    QCallback(QObject* receiver, const char* member, IfNotify* source, AppLogInterface* log, int maxEvents);
    // No emission follows: the queue is detached and unsubscribed first.
    ~QCallback() override;

    void addSource(IfNotify* source);
    void removeSources();

    bool event(QEvent* event) override;

signals:
    void callback(QCallbackArgs* args);

private:
    AppLogInterface* m_log;
    // One reference.
    QCallbackQueue* m_queue;
    QList<IfNotify*> m_sources;
};
