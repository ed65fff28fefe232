#include "QOvraLinkLimits.h"

#include "IfApp.h"
#include "IfCmdLine.h"
#include "QMsgSocket.h"

#include <QVariant>

qint64 QOvraLinkLimits::stallTimeoutMs(IfApp* app)
{
    IfCmdLine* cmdLine = app ? app->cmdLine() : nullptr;
    if (!cmdLine)
        return kDefaultStallTimeoutMs;
    bool ok = false;
    const qint64 value = cmdLine->value(QStringLiteral("ovraStallTimeout"), kDefaultStallTimeoutMs).toLongLong(&ok);
    return ok && value > 0 ? value : kDefaultStallTimeoutMs;
}

void QOvraLinkLimits::guard(IfMsgSocket* socket, qint64 stallTimeoutMs)
{
    if (auto* own = dynamic_cast<QMsgSocket*>(socket))
        own->setRecordTimeout(stallTimeoutMs);
}

bool QOvraLinkLimits::recordTimedOut(IfMsgSocket* socket)
{
    auto* own = dynamic_cast<QMsgSocket*>(socket);
    return own && own->recordTimedOut();
}

QString QOvraLinkLimits::loginTimedOutText()
{
    return QStringLiteral("No login reply");
}
