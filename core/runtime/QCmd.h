#pragma once

#include "QCmdBase.h"
#include "QMsgFieldCodec.h"

// A command with its request and response records; the ten record
// operations follow from the records' declarations. New records are
// value-initialised: empty strings and lists, numbers 0, booleans false.
template <class Req, class Res, class IfX>
class QCmd : public QCmdBase<IfX>
{
    static_assert(std::is_base_of_v<IfCmd, IfX>, "QCmd implements an IfCmd interface");

public:
    int requestBinarySize() override { return msgRecordBinarySize(m_request); }
    void writeRequestXml(QMsgXmlStream& stream) override { msgRecordWriteXml(stream, m_request); }
    bool writeRequestBinary(QMsgBinStream& stream) override { return msgRecordWriteBinary(stream, m_request); }
    bool readRequestXml(QMsgXmlStream& stream) override { return msgRecordReadXml(stream, m_request); }
    bool readRequestBinary(QMsgBinStream& stream) override { return msgRecordReadBinary(stream, m_request); }
    int responseBinarySize() override { return msgRecordBinarySize(m_response); }
    void writeResponseXml(QMsgXmlStream& stream) override { msgRecordWriteXml(stream, m_response); }
    bool writeResponseBinary(QMsgBinStream& stream) override { return msgRecordWriteBinary(stream, m_response); }
    bool readResponseXml(QMsgXmlStream& stream) override { return msgRecordReadXml(stream, m_response); }
    bool readResponseBinary(QMsgBinStream& stream) override { return msgRecordReadBinary(stream, m_response); }
    void* request() override { return &m_request; }
    void* response() override { return &m_response; }

    Req& requestRecord() { return m_request; }
    Res& responseRecord() { return m_response; }

private:
    Req m_request{};
    Res m_response{};
};

// The concrete command class QName over its records and interface; its
// registration name is the class name without the leading "Q".
#define KOV_CMD_CLASS(QName, ReqType, ResType, IfName) \
    class QName final : public QCmd<ReqType, ResType, IfName> \
    { \
    public: \
        static constexpr const char* registrationName() { return #QName + 1; } \
        const char* name() override { return registrationName(); } \
    };
