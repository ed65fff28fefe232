#pragma once

#include "QCoreCallbackDirect.h"
#include "QCoreCallbackDirectEmpty.h"
#include "QCoreCallbackDirectFrame.h"
#include "QCoreCallbackQueued.h"
#include "QCoreCallbackQueuedEmpty.h"
#include "QCoreCallbackQueuedFrame.h"

#include <QtGlobal>

#include <utility>
#include <vector>

class IfCallbackProxy;
class IfFrame;
class IfNotify;
class IfTaskQueue;
class IfUnknownObject;

// An owner's holder of its subscriptions, kept by value in the owner. Built
// with a queue, every connect makes a queued callback that runs the member in
// that queue's thread; built without one, a direct callback that runs it at
// once in the notifying thread. The destructor disconnects everything, so no
// notification reaches the owner once the holder is gone.
//
// The member's owner class may be a base of the owner passed. A bound
// argument is copied when connecting and passed to every call.
class QCoreCallback
{
    Q_DISABLE_COPY(QCoreCallback)

public:
    explicit QCoreCallback(IfTaskQueue* queue = nullptr);
    virtual ~QCoreCallback();

    // member(object, data, value)
    template <class O, class T>
    bool connect(IfNotify* notifier, O* owner, void (T::*member)(IfUnknownObject*, void*, int))
    {
        if (!notifier)
            return false;
        T* target = owner;
        if (m_queue)
            return keep(new QCoreCallbackQueued<T>(notifier, target, member, m_queue));
        return keep(new QCoreCallbackDirect<T>(notifier, target, member));
    }

    // member(object, data, value, arg)
    template <class O, class T, class A, class V>
    bool connect(IfNotify* notifier, O* owner, void (T::*member)(IfUnknownObject*, void*, int, A), V&& arg)
    {
        if (!notifier)
            return false;
        T* target = owner;
        if (m_queue)
            return keep(new QCoreCallbackQueued<T, A>(notifier, target, member, m_queue, std::forward<V>(arg)));
        return keep(new QCoreCallbackDirect<T, A>(notifier, target, member, std::forward<V>(arg)));
    }

    // member(): the Empty form
    template <class O, class T>
    bool connect(IfNotify* notifier, O* owner, void (T::*member)())
    {
        if (!notifier)
            return false;
        T* target = owner;
        if (m_queue)
            return keep(new QCoreCallbackQueuedEmpty<T>(notifier, target, member, m_queue));
        return keep(new QCoreCallbackDirectEmpty<T>(notifier, target, member));
    }

    // member(arg): the Empty form with a bound argument
    template <class O, class T, class A, class V>
    bool connect(IfNotify* notifier, O* owner, void (T::*member)(A), V&& arg)
    {
        if (!notifier)
            return false;
        T* target = owner;
        if (m_queue)
            return keep(new QCoreCallbackQueuedEmpty<T, A>(notifier, target, member, m_queue, std::forward<V>(arg)));
        return keep(new QCoreCallbackDirectEmpty<T, A>(notifier, target, member, std::forward<V>(arg)));
    }

    // member(frame, arg): the Frame form. A queued frame callback keeps its
    // frames in a QFrameQueue, which drops the backlog of a consumer that
    // fell behind.
    template <class O, class T, class A, class V>
    bool connect(IfNotify* notifier, O* owner, void (T::*member)(IfFrame*, A), V&& arg)
    {
        if (!notifier)
            return false;
        T* target = owner;
        if (m_queue)
            return keep(new QCoreCallbackQueuedFrame<T, A>(notifier, target, member, m_queue, std::forward<V>(arg)));
        return keep(new QCoreCallbackDirectFrame<T, A>(notifier, target, member, std::forward<V>(arg)));
    }

    // Disconnects and drops the callbacks subscribed to `notifier`; the
    // others stay.
    void disconnect(IfNotify* notifier);
    void disconnectAll();

    IfTaskQueue* queue() const { return m_queue; }
    int count() const { return int(m_proxies.size()); }

private:
    bool keep(IfCallbackProxy* proxy);

    IfTaskQueue* m_queue;
    // One reference each, in connection order.
    std::vector<IfCallbackProxy*> m_proxies;
};
