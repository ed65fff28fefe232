#pragma once

#include "QCoreFunctionTaskBase.h"

#include <type_traits>
#include <utility>

// Calls object->member(a1) in the thread that runs the task, with a copy of
// the argument taken when the task was built.
template <class R, class T, class A1>
class QCoreFunctionTask1 : public QCoreFunctionTaskBase<R>
{
public:
    using Member = R (T::*)(A1);

    QCoreFunctionTask1(T* object, Member member, std::decay_t<A1> a1)
        : m_object(object), m_member(member), m_a1(std::move(a1)) {}

    void execute() override
    {
        this->executeCall([this] { return (m_object->*m_member)(m_a1); });
    }

private:
    T* m_object;
    Member m_member;
    std::decay_t<A1> m_a1;
};
