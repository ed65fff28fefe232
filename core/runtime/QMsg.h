#pragma once

#include "QMsgBase.h"
#include "QMsgFieldCodec.h"

// A one-way message with its body record; the five body operations follow
// from the record's declaration. A new message's body is value-initialised:
// empty strings and lists, numbers 0, booleans false.
template <class Body, class IfX>
class QMsg : public QMsgBase<IfX>
{
    static_assert(std::is_base_of_v<IfMsg, IfX>, "QMsg implements an IfMsg interface");

public:
    int binarySize() override { return msgRecordBinarySize(m_body); }
    void writeXml(QMsgXmlStream& stream) override { msgRecordWriteXml(stream, m_body); }
    bool writeBinary(QMsgBinStream& stream) override { return msgRecordWriteBinary(stream, m_body); }
    bool readXml(QMsgXmlStream& stream) override { return msgRecordReadXml(stream, m_body); }
    bool readBinary(QMsgBinStream& stream) override { return msgRecordReadBinary(stream, m_body); }
    void* body() override { return &m_body; }

    Body& bodyRecord() { return m_body; }

private:
    Body m_body{};
};

// The concrete message class QName over its body and interface; its
// registration name is the class name without the leading "Q".
#define KOV_MSG_CLASS(QName, BodyType, IfName) \
    class QName final : public QMsg<BodyType, IfName> \
    { \
    public: \
        static constexpr const char* registrationName() { return #QName + 1; } \
        const char* name() override { return registrationName(); } \
    };
