/*
 * Holds one reference on the task from construction until the pool deletes this wrapper after run.
 */
#include "QCoreRunnable.h"

#include "IfTask.h"

QCoreRunnable::QCoreRunnable(IfTask* task)
    : m_task(task)
{
    m_task->incRef();
    setAutoDelete(true);
}

QCoreRunnable::~QCoreRunnable()
{
    m_task->decRef();
}

void QCoreRunnable::run()
{
    m_task->execute();
}
