#pragma once

#include <QMetaObject>
#include <QObject>

#include <memory>

// Carries one deferred notification to its parent: posted from the event loop,
// the held event is sent to the parent on a later pass, but never while two
// event loops are nested (a modal dialog opened from the application's loop):
// there it waits until the nesting is back to one loop or none.
class QNotifyObject : public QObject
{
    Q_DISABLE_COPY(QNotifyObject)

public:
    // Takes the held event over.
    QNotifyObject(QEvent* held, QObject* parent);
    ~QNotifyObject() override;

    // Posts the notification; nothing when one is already on its way.
    void post();
    // Drops a posted or waiting notification.
    void drop();
    bool isPending() const { return m_state != State::Idle; }

    bool event(QEvent* event) override;

private:
    enum class State { Idle, Posted, Parked };

    static bool mayDeliver();
    void park();
    void unpark();
    void onEventLoopPass();

    std::unique_ptr<QEvent> m_held;
    State m_state = State::Idle;
    QMetaObject::Connection m_awake;
    QMetaObject::Connection m_aboutToBlock;
};
