#pragma once

#include "IfTask.h"
#include "QCoreRefCounted.h"
#include "QIfPtr.h"

#include <QtGlobal>

class IfMsgSocket;

// Closes a message socket when it runs, holding it until then.
class QCmdSocketCloseTask final : public QCoreRefCounted<IfTask>
{
    Q_DISABLE_COPY(QCmdSocketCloseTask)

public:
    explicit QCmdSocketCloseTask(IfMsgSocket* socket);
    ~QCmdSocketCloseTask() override;

    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    void execute() override;

    virtual bool _query(const Uuid& id, void** out);

private:
    QIfPtr<IfMsgSocket> m_socket;
};
