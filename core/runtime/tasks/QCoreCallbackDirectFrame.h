#pragma once

#include "IfFrame.h"
#include "QCoreCallbackBase.h"
#include "QIfPtr.h"

#include <QMutex>

#include <atomic>
#include <memory>
#include <type_traits>

// Calls member(frame, arg) of its owner at once, in the notifying thread,
// with the notification's object asked for IfFrame (null when the object is
// no frame). The frame is lent for the call only. With a mutex, as
// QCoreCallbackDirect, `call` and `disconnect` exclude each other.
template <class T, class Arg = int>
class QCoreCallbackDirectFrame final : public QCoreCallbackBase
{
public:
    using MemberArg = void (T::*)(IfFrame*, Arg);

    QCoreCallbackDirectFrame(IfNotify* notifier, T* owner, MemberArg member, Arg arg, bool withMutex = false)
        : QCoreCallbackBase(notifier), m_owner(owner), m_memberArg(member), m_arg(arg)
    {
        if (withMutex)
            m_mutex = std::make_unique<QMutex>(QMutex::Recursive);
        subscribe();
    }

    void call(int, IfUnknownObject* object, void*, int) override
    {
        // A null mutex locks nothing.
        QMutexLocker lock(m_mutex.get());
        T* owner = m_owner.load(std::memory_order_acquire);
        if (!owner || !m_memberArg)
            return;
        const auto frame = QIfPtr<IfFrame>::queryFrom(object);
        (owner->*m_memberArg)(frame.get(), m_arg);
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
    std::atomic<T*> m_owner;
    MemberArg m_memberArg = nullptr;
    std::decay_t<Arg> m_arg{};
    std::unique_ptr<QMutex> m_mutex;
};
