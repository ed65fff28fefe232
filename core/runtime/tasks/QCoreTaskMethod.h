#pragma once

#include "IfTaskCancellable.h"
#include "QCoreRefCounted.h"
#include "QueryAnswer.h"

#include <atomic>

// The task that calls one member function of an object. The object is not
// counted: its owner cancels the task before the object goes, and a
// cancelled task never touches the object again.
template <class T>
class QCoreTaskMethod final : public QCoreRefCounted<IfTaskCancellable>
{
public:
    using Member = void (T::*)();

    QCoreTaskMethod(T* object, Member member) : m_object(object), m_member(member) {}

    bool query(const Uuid& id, void** out) override { return _query(id, out); }

    void execute() override
    {
        if (!m_cancelled.load(std::memory_order_acquire))
            (m_object->*m_member)();
    }

    void cancel() override { m_cancelled.store(true, std::memory_order_release); }

    bool isCancelled() const { return m_cancelled.load(std::memory_order_acquire); }

    virtual bool _query(const Uuid& id, void** out)
    {
        if (!out)
            return false;
        if (id == IfUnknownObject::IID || id == IfTaskCancellable::IID)
            return QueryAnswer::giveCounted<IfTaskCancellable>(out, this);
        return QueryAnswer::refuse(out);
    }

private:
    T* m_object;
    Member m_member;
    std::atomic<bool> m_cancelled{false};
};
