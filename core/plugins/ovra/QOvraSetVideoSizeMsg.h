#pragma once

#include "IfOvraSetVideoSizeMsg.h"
#include "QMsgBase.h"

// The in-process message with the size a viewer wants of a direct stream.
class QOvraSetVideoSizeMsg final : public QMsgBase<IfOvraSetVideoSizeMsg>
{
public:
    static constexpr const char* registrationName() { return "OvraSetVideoSizeMsg"; }
    const char* name() override { return registrationName(); }
    QOvraSetVideoSize* body() override { return &m_body; }

private:
    QOvraSetVideoSize m_body{};
};
