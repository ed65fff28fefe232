#pragma once

#include "CoreMessage.h"
#include "IfObjectProxy.h"
#include "KovInterface.h"
#include "QCmdDialog.h"
#include "QIfPtr.h"

class QWidget;

// One command to the scheduler object, made by its registration name,
// filled through request(), then sent and waited for by run(). The response
// is read only after run() succeeded.
template <class IfX>
class QSchedulerCommand
{
    Q_DISABLE_COPY(QSchedulerCommand)

public:
    using Request = typename IfX::Request;
    using Response = typename IfX::Response;

    QSchedulerCommand(KovInterface* kov, const char* name)
        : m_cmd(makeCoreMessage<IfX>(kov ? kov->app() : nullptr, name))
    {
    }

    // A spare record when core could not make the command, so that callers
    // fill it without checks; run() then fails.
    Request& request() { return m_cmd ? *cmdRequest(m_cmd.get()) : m_spare; }
    const Response& response() { return *cmdResponse(m_cmd.get()); }

    // Sends the command through `proxy` and waits with `parent` under the
    // wait dialog. Without a command or a proxy nothing is sent and the
    // wait's failure warning shows at once.
    bool run(IfObjectProxy* proxy, QWidget* parent)
    {
        if (!m_cmd || !proxy)
            return QCmdDialog::run(nullptr, parent);
        proxy->send(m_cmd.get());
        return QCmdDialog::run(m_cmd.get(), parent);
    }

private:
    QIfPtr<IfX> m_cmd;
    Request m_spare;
};
