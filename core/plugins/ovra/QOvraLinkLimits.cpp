/*
 * Reads the stall time-out option and applies the record deadline and the record length limit to
 * QMsgSocket sockets, leaving any other socket type untouched.
 */
#include "QOvraLinkLimits.h"

#include "IfApp.h"
#include "IfCmdLine.h"
#include "QMsgSocket.h"
#include "QOvraArchiveRecords.h"
#include "QOvraPackets.h"

#include <QVariant>

qint64 QOvraLinkLimits::stallTimeoutMs(IfApp* app)
{
    IfCmdLine* cmdLine = app ? app->cmdLine() : nullptr;
    if (!cmdLine)
        return kDefaultStallTimeoutMs;
    bool ok = false;
    // A value that is not a number fails toLongLong, and zero or a negative number is refused as
    // well, so "0" and "abc" both give 30000.
    const qint64 value = cmdLine->value(QStringLiteral("ovraStallTimeout"), kDefaultStallTimeoutMs).toLongLong(&ok);
    return ok && value > 0 ? value : kDefaultStallTimeoutMs;
}

void QOvraLinkLimits::guard(IfMsgSocket* socket, qint64 stallTimeoutMs)
{
    // Holds only while the archive frame header is 64 bytes, since 16 MiB plus 64 must equal the
    // video limit plus that header.
    static_assert(kMaxRecordLength
                      == quint32(QOvraPackets::kMaxVideoPayload) + quint32(QOvraArchiveRecords::kFrameHeaderSize),
                  "the largest record is an archive frame of the largest video payload");
    auto* own = dynamic_cast<QMsgSocket*>(socket);
    if (!own)
        return;
    own->setRecordTimeout(stallTimeoutMs);
    // qMin keeps any socket limit that is already below kMaxRecordLength.
    own->setMaxFrameLength(qMin(own->maxFrameLength(), kMaxRecordLength));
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
