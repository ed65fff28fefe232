#pragma once

#include "QCoreFunctionTaskBase.h"

// Calls object->member() in the thread that runs the task.
template <class R, class T>
class QCoreFunctionTask0 : public QCoreFunctionTaskBase<R>
{
public:
    using Member = R (T::*)();

    QCoreFunctionTask0(T* object, Member member) : m_object(object), m_member(member) {}

    void execute() override
    {
        this->executeCall([this] { return (m_object->*m_member)(); });
    }

private:
    T* m_object;
    Member m_member;
};
