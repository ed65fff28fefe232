#pragma once

#include "QCoreFunctionTaskBase.h"

#include <type_traits>
#include <utility>

// Calls object->member(a1, a2, a3) in the thread that runs the task, with
// copies of the arguments taken when the task was built.
template <class R, class T, class A1, class A2, class A3>
class QCoreFunctionTask3 : public QCoreFunctionTaskBase<R>
{
public:
    using Member = R (T::*)(A1, A2, A3);

    QCoreFunctionTask3(T* object, Member member, std::decay_t<A1> a1, std::decay_t<A2> a2, std::decay_t<A3> a3)
        : m_object(object), m_member(member), m_a1(std::move(a1)), m_a2(std::move(a2)), m_a3(std::move(a3)) {}

    void execute() override
    {
        this->executeCall([this] { return (m_object->*m_member)(m_a1, m_a2, m_a3); });
    }

private:
    T* m_object;
    Member m_member;
    std::decay_t<A1> m_a1;
    std::decay_t<A2> m_a2;
    std::decay_t<A3> m_a3;
};
