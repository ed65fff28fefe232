#pragma once

#include "IfUnknownObject.h"
#include "QCoreCallbackQueuedBase.h"

#include <deque>
#include <type_traits>
#include <utility>

// Keeps each notification's (object, data, value) and posts itself to the
// owner's queue; each run there calls the owner's member once with the oldest
// kept notification, optionally followed by one bound argument. The notifying
// thread only appends and posts, so it never waits for the owner.
template <class T, class Arg = int>
class QCoreCallbackQueued final : public QCoreCallbackQueuedBase
{
public:
    using Member = void (T::*)(IfUnknownObject*, void*, int);
    using MemberArg = void (T::*)(IfUnknownObject*, void*, int, Arg);

    QCoreCallbackQueued(IfNotify* notifier, T* owner, Member member, IfTaskQueue* queue)
        : QCoreCallbackQueuedBase(notifier, queue), m_owner(owner), m_member(member)
    {
        subscribe();
    }

    QCoreCallbackQueued(IfNotify* notifier, T* owner, MemberArg member, IfTaskQueue* queue, Arg arg)
        : QCoreCallbackQueuedBase(notifier, queue), m_owner(owner), m_memberArg(member), m_arg(arg)
    {
        subscribe();
    }

    ~QCoreCallbackQueued() override { release(m_pending); }

    void call(int, IfUnknownObject* object, void* data, int value) override
    {
        {
            QMutexLocker lock(&m_mutex);
            // Once disconnected nothing is kept, so nothing is posted either.
            if (!m_owner)
                return;
            if (object)
                object->incRef();
            m_pending.push_back({object, data, value});
        }
        post();
    }

    void execute() override
    {
        T* owner;
        Notification taken;
        {
            QMutexLocker lock(&m_mutex);
            if (m_pending.empty())
                return;
            owner = m_owner;
            taken = m_pending.front();
            m_pending.pop_front();
        }
        if (owner) {
            if (m_member)
                (owner->*m_member)(taken.object, taken.data, taken.value);
            else if (m_memberArg)
                (owner->*m_memberArg)(taken.object, taken.data, taken.value, m_arg);
        }
        if (taken.object)
            taken.object->decRef();
    }

    void disconnect() override
    {
        std::deque<Notification> dropped;
        {
            QMutexLocker lock(&m_mutex);
            // Without an owner the members are never reached again.
            m_owner = nullptr;
            dropped.swap(m_pending);
        }
        // Released outside the mutex: a release may run a destructor that
        // notifies again.
        release(dropped);
        unsubscribe();
    }

private:
    struct Notification
    {
        IfUnknownObject* object;
        void* data;
        int value;
    };

    static void release(std::deque<Notification>& list)
    {
        for (const Notification& entry : list) {
            if (entry.object)
                entry.object->decRef();
        }
        list.clear();
    }

    T* m_owner;
    Member m_member = nullptr;
    MemberArg m_memberArg = nullptr;
    std::decay_t<Arg> m_arg{};
    std::deque<Notification> m_pending;
};
