/*
 * Only stores the queue; with a null queue each call returns R{} unrun.
 */
#include "QCoreFunction.h"

QCoreFunction::QCoreFunction(IfTaskQueue* queue)
    : m_queue(queue)
{
}

QCoreFunction::~QCoreFunction() = default;
