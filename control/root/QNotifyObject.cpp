#include "QNotifyObject.h"

#include "QNotifyEvent.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QThread>

QNotifyObject::QNotifyObject(QEvent* held, QObject* parent)
    : QObject(parent)
    , m_held(held)
{
}

QNotifyObject::~QNotifyObject() = default;

void QNotifyObject::post()
{
    if (m_state != State::Idle)
        return;
    QCoreApplication::postEvent(this, new QNotifyEvent);
    m_state = State::Posted;
}

void QNotifyObject::drop()
{
    QCoreApplication::removePostedEvents(this, QNotifyEvent::eventType());
    unpark();
    m_state = State::Idle;
}

bool QNotifyObject::event(QEvent* event)
{
    if (event->type() != QNotifyEvent::eventType())
        return QObject::event(event);

    event->ignore();
    if (m_state != State::Posted)
        return true;
    if (!mayDeliver()) {
        park();
        return true;
    }
    m_state = State::Idle;
    QObject* target = parent();
    if (!target || !m_held)
        return true;

    // The receiver may delete this notifier (its own member) while it handles
    // the event; the event must outlive the whole delivery all the same.
    QPointer<QNotifyObject> self(this);
    std::unique_ptr<QEvent> held = std::move(m_held);
    QCoreApplication::sendEvent(target, held.get());
    if (self)
        m_held = std::move(held);
    return true;
}

bool QNotifyObject::mayDeliver()
{
    return QThread::currentThread()->loopLevel() <= 1;
}

void QNotifyObject::park()
{
    // Every pass of an event loop of this thread, blocking or not, reports to
    // the dispatcher's signals; the first one at a shallow enough level posts
    // the notification again. Nothing runs between passes, so a long modal
    // dialog costs one comparison per pass.
    m_state = State::Parked;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread());
    if (!dispatcher || m_awake)
        return;
    m_awake = connect(dispatcher, &QAbstractEventDispatcher::awake, this,
                      &QNotifyObject::onEventLoopPass, Qt::DirectConnection);
    m_aboutToBlock = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                             &QNotifyObject::onEventLoopPass, Qt::DirectConnection);
}

void QNotifyObject::unpark()
{
    disconnect(m_awake);
    disconnect(m_aboutToBlock);
    m_awake = {};
    m_aboutToBlock = {};
}

void QNotifyObject::onEventLoopPass()
{
    if (m_state != State::Parked || !mayDeliver())
        return;
    unpark();
    m_state = State::Idle;
    post();
}
