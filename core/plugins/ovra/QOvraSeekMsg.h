#pragma once

#include "IfOvraArchiveMessages.h"
#include "QMsgBase.h"

// An archive stream's seek, on its way to the archive connection.
class QOvraSeekMsg final : public QMsgBase<IfOvraSeekMsg>
{
public:
    QOvraSeekMsg() = default;

    const char* name() override { return "OvraSeekMsg"; }
    Body* body() override { return &m_body; }

private:
    ~QOvraSeekMsg() override = default;

    Body m_body;
};
