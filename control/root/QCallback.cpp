/*
 * Turns subscriptions to core notifiers into Qt signals. Each QCallback holds a counted
 * QCallbackQueue that the notifiers call in their own threads, and the queue posts one event per
 * kept call. event() then takes the oldest waiting call and emits callback() with it.
 */
#include "QCallback.h"

#include "IfNotify.h"
#include "IfUnknownObject.h"
#include "QCallbackArgs.h"
#include "QCallbackQueue.h"

#include <QByteArray>
#include <QEvent>

QCallback::QCallback(QObject* parent, AppLogInterface* log, int maxEvents)
    : QObject(parent)
    , m_log(log)
    , m_queue(new QCallbackQueue(this, maxEvents, log))
{
    // The queue starts at no references; this one keeps it alive for as long as the QCallback
    // exists.
    m_queue->incRef();
}

QCallback::QCallback(QObject* receiver, const char* member, IfNotify* source, AppLogInterface* log,
                     int maxEvents)
    : QCallback(receiver, log, maxEvents)
{
    addSource(source);
    if (receiver && member) {
        // SLOT() prefixes the signature with its method code; a bare
        // signature is taken as a slot.
        QByteArray slot(member);
        // For example "onCallback(QCallbackArgs*)" becomes "1onCallback(QCallbackArgs*)", the form
        // SLOT() gives.
        if (!slot.isEmpty() && slot.at(0) != '1' && slot.at(0) != '2')
            slot.prepend('1');
        connect(this, SIGNAL(callback(QCallbackArgs*)), receiver, slot.constData());
    }
}

QCallback::~QCallback()
{
    m_queue->detach();
    removeSources();
    m_queue->decRef();
}

void QCallback::addSource(IfNotify* source)
{
    if (!source)
        return;
    m_sources.append(source);
    source->subscribe(m_queue, 0);
}

void QCallback::removeSources()
{
    const QList<IfNotify*> sources = m_sources;
    m_sources.clear();
    for (IfNotify* source : sources)
        source->unsubscribe(m_queue, 0);
}

bool QCallback::event(QEvent* event)
{
    if (event->type() != m_queue->eventType())
        return QObject::event(event);
    QCallbackArgs args;
    if (!m_queue->take(&args))
        return false;
    emit callback(&args);
    // The reference the queue handed over with the call is released once the slots have run.
    if (args.object)
        args.object->decRef();
    return true;
}
