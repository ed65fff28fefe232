#pragma once

#include "IfOvraArchiveMessages.h"
#include "QMsgBase.h"

// An archive stream's request for more frames, on its way to the archive
// connection.
class QOvraGetFramesMsg final : public QMsgBase<IfOvraGetFramesMsg>
{
public:
    QOvraGetFramesMsg() = default;

    const char* name() override { return "OvraGetFramesMsg"; }
    Body* body() override { return &m_body; }

private:
    ~QOvraGetFramesMsg() override = default;

    Body m_body;
};
