#pragma once

#include "IfMsgBase.h"

struct QMsgBinStream;
struct QMsgXmlStream;

// A one-way message: one record, its body, and nothing answers.
// The concrete interface of each message (IfPtzMoveMsg, ...) derives from
// this one, adds no slots and names its body type as `Body`, so that
// msgBody() hands out the typed record.
class IfMsg : public IfMsgBase
{
public:
    static constexpr const Uuid& IID = IID_IfMsg;

    // Exactly the number of bytes writeBinary produces for the present body.
    virtual int binarySize() = 0;
    virtual void writeXml(QMsgXmlStream& stream) = 0;
    // False when the buffer has too little room; nothing is written past its end.
    virtual bool writeBinary(QMsgBinStream& stream) = 0;
    // False when the input does not match; the body is then unusable.
    virtual bool readXml(QMsgXmlStream& stream) = 0;
    virtual bool readBinary(QMsgBinStream& stream) = 0;
    // The body record, valid while the caller holds a reference.
    virtual void* body() = 0;

protected:
    ~IfMsg() = default;
};

// The typed body of a message whose interface names its record as `Body`.
template <class IfX>
inline typename IfX::Body* msgBody(IfX* message)
{
    return static_cast<typename IfX::Body*>(message->body());
}

// Declares the interface of one concrete message: its own identifier and
// the type of its body, no slots of its own.
#define KOV_MSG_INTERFACE(IfName, BodyType, Id) \
    class IfName : public IfMsg \
    { \
    public: \
        static constexpr const Uuid& IID = Id; \
        using Body = BodyType; \
\
    protected: \
        ~IfName() = default; \
    };
