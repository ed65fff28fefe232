/*
 * The notifying thread only checks the owner under the mutex and posts; the queue's thread reads
 * the owner under that same mutex and calls outside it, so disconnect, which clears the owner,
 * keeps every run that reads the owner afterwards from reaching the members.
 */
#pragma once

#include "QCoreCallbackQueuedBase.h"

#include <type_traits>

class IfUnknownObject;

// Posts itself to the owner's queue on every notification; each run there
// calls member() or member(arg) once, ignoring the notification's arguments.
template <class T, class Arg = int>
class QCoreCallbackQueuedEmpty final : public QCoreCallbackQueuedBase
{
public:
    using Member = void (T::*)();
    using MemberArg = void (T::*)(Arg);

    QCoreCallbackQueuedEmpty(IfNotify* notifier, T* owner, Member member, IfTaskQueue* queue)
        : QCoreCallbackQueuedBase(notifier, queue), m_owner(owner), m_member(member)
    {
        subscribe();
    }

    QCoreCallbackQueuedEmpty(IfNotify* notifier, T* owner, MemberArg member, IfTaskQueue* queue, Arg arg)
        : QCoreCallbackQueuedBase(notifier, queue), m_owner(owner), m_memberArg(member), m_arg(arg)
    {
        subscribe();
    }

    void call(int, IfUnknownObject*, void*, int) override
    {
        {
            QMutexLocker lock(&m_mutex);
            // A disconnected callback posts nothing; one disconnected between this check and the
            // post still gets its run, and that run finds no owner and returns.
            if (!m_owner)
                return;
        }
        post();
    }

    void execute() override
    {
        T* owner;
        {
            QMutexLocker lock(&m_mutex);
            owner = m_owner;
        }
        if (!owner)
            return;
        // Each constructor sets one of the two members; a null member passed in leaves every run
        // doing nothing.
        if (m_member)
            (owner->*m_member)();
        else if (m_memberArg)
            (owner->*m_memberArg)(m_arg);
    }

    void disconnect() override
    {
        {
            QMutexLocker lock(&m_mutex);
            m_owner = nullptr;
        }
        unsubscribe();
    }

private:
    T* m_owner;
    Member m_member = nullptr;
    MemberArg m_memberArg = nullptr;
    std::decay_t<Arg> m_arg{};
};
