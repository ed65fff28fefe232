#pragma once

#include "QCoreCallbackBase.h"

#include <QMutex>

#include <atomic>
#include <memory>
#include <type_traits>

class IfUnknownObject;

// Calls a member of its owner at once, in the notifying thread, with the
// notification's (object, data, value) and optionally one bound argument.
// With a mutex, `call` and `disconnect` exclude each other, so no call
// reaches the owner once `disconnect` has returned. The mutex is recursive,
// so the member may disconnect its own callback.
template <class T, class Arg = int>
class QCoreCallbackDirect final : public QCoreCallbackBase
{
public:
    using Member = void (T::*)(IfUnknownObject*, void*, int);
    using MemberArg = void (T::*)(IfUnknownObject*, void*, int, Arg);

    QCoreCallbackDirect(IfNotify* notifier, T* owner, Member member, bool withMutex = false)
        : QCoreCallbackBase(notifier), m_owner(owner), m_member(member)
    {
        init(withMutex);
    }

    QCoreCallbackDirect(IfNotify* notifier, T* owner, MemberArg member, Arg arg, bool withMutex = false)
        : QCoreCallbackBase(notifier), m_owner(owner), m_memberArg(member), m_arg(arg)
    {
        init(withMutex);
    }

    void call(int, IfUnknownObject* object, void* data, int value) override
    {
        // A null mutex locks nothing.
        QMutexLocker lock(m_mutex.get());
        T* owner = m_owner.load(std::memory_order_acquire);
        if (!owner)
            return;
        if (m_member)
            (owner->*m_member)(object, data, value);
        else if (m_memberArg)
            (owner->*m_memberArg)(object, data, value, m_arg);
    }

    void disconnect() override
    {
        {
            QMutexLocker lock(m_mutex.get());
            m_owner.store(nullptr, std::memory_order_release);
        }
        unsubscribe();
    }

private:
    void init(bool withMutex)
    {
        if (withMutex)
            m_mutex = std::make_unique<QMutex>(QMutex::Recursive);
        subscribe();
    }

    // Cleared by disconnect; the members stay, unreachable without an owner.
    std::atomic<T*> m_owner;
    Member m_member = nullptr;
    MemberArg m_memberArg = nullptr;
    std::decay_t<Arg> m_arg{};
    std::unique_ptr<QMutex> m_mutex;
};
