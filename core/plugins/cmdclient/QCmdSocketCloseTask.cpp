/*
 * Holds a reference to a message socket and closes it when the task executes. Queries for the
 * unknown-object or task interface get a counted reference to the task.
 */
#include "QCmdSocketCloseTask.h"

#include "IfMsgSocket.h"
#include "QueryAnswer.h"

QCmdSocketCloseTask::QCmdSocketCloseTask(IfMsgSocket* socket)
    : m_socket(socket)
{
}

QCmdSocketCloseTask::~QCmdSocketCloseTask() = default;

void QCmdSocketCloseTask::execute()
{
    // A task built with a null socket does nothing.
    if (m_socket)
        m_socket->close();
}

bool QCmdSocketCloseTask::_query(const Uuid& id, void** out)
{
    if (!out)
        return false;
    if (id == IfUnknownObject::IID || id == IfTask::IID)
        return QueryAnswer::giveCounted<IfTask>(out, this);
    return QueryAnswer::refuse(out);
}
