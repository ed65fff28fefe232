#pragma once

#include "IfTaskQueue.h"
#include "QCoreFunctionTask0.h"
#include "QCoreFunctionTask1.h"
#include "QCoreFunctionTask3.h"

#include <QtGlobal>

#include <utility>

// Runs a member function in the thread of a task queue and hands its result
// back to the caller, who blocks until it ran. Never call it from the thread
// that serves the queue: that thread would wait for itself for ever.
// The member's class may be a base of the object passed.
class QCoreFunction
{
    Q_DISABLE_COPY(QCoreFunction)

public:
    explicit QCoreFunction(IfTaskQueue* queue);
    virtual ~QCoreFunction();

    template <class O, class R, class T>
    R call(O* object, R (T::*member)())
    {
        T* target = object;
        return run(new QCoreFunctionTask0<R, T>(target, member));
    }

    template <class O, class R, class T, class P1, class A1>
    R call(O* object, R (T::*member)(P1), A1&& a1)
    {
        T* target = object;
        return run(new QCoreFunctionTask1<R, T, P1>(target, member, std::forward<A1>(a1)));
    }

    template <class O, class R, class T, class P1, class P2, class P3, class A1, class A2, class A3>
    R call(O* object, R (T::*member)(P1, P2, P3), A1&& a1, A2&& a2, A3&& a3)
    {
        T* target = object;
        return run(new QCoreFunctionTask3<R, T, P1, P2, P3>(target, member, std::forward<A1>(a1),
                                                            std::forward<A2>(a2), std::forward<A3>(a3)));
    }

    IfTaskQueue* queue() const { return m_queue; }

private:
    // Posts the task, waits for it without limit (fallback: a value-built R,
    // false for bool) and releases it.
    template <class R>
    R run(QCoreFunctionTaskBase<R>* task)
    {
        task->incRef();
        R result{};
        if (m_queue && m_queue->post(task))
            result = task->wait(QCoreFunctionTaskBase<R>::kForever, R{});
        task->decRef();
        return result;
    }

    IfTaskQueue* m_queue;
};
