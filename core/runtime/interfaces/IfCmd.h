#pragma once

#include "IfCmdBase.h"

struct QMsgBinStream;
struct QMsgXmlStream;

// A command with a request record and a response record. The concrete
// interface of each command (IfGetSchedulerTasks, ...) derives from this one,
// adds no slots and names its records as `Request` and `Response`, so that
// cmdRequest() and cmdResponse() hand out the typed records.
class IfCmd : public IfCmdBase
{
public:
    static constexpr const Uuid& IID = IID_IfCmd;

    virtual int requestBinarySize() = 0;
    virtual void writeRequestXml(QMsgXmlStream& stream) = 0;
    virtual bool writeRequestBinary(QMsgBinStream& stream) = 0;
    virtual bool readRequestXml(QMsgXmlStream& stream) = 0;
    virtual bool readRequestBinary(QMsgBinStream& stream) = 0;
    virtual int responseBinarySize() = 0;
    virtual void writeResponseXml(QMsgXmlStream& stream) = 0;
    virtual bool writeResponseBinary(QMsgBinStream& stream) = 0;
    virtual bool readResponseXml(QMsgXmlStream& stream) = 0;
    virtual bool readResponseBinary(QMsgBinStream& stream) = 0;
    // The records, valid while the caller holds a reference. The sender fills
    // the request before sending; the handler fills the response before it
    // completes; the sender reads the response only when isSucceeded.
    virtual void* request() = 0;
    virtual void* response() = 0;

protected:
    ~IfCmd() = default;
};

template <class IfX>
inline typename IfX::Request* cmdRequest(IfX* command)
{
    return static_cast<typename IfX::Request*>(command->request());
}

template <class IfX>
inline typename IfX::Response* cmdResponse(IfX* command)
{
    return static_cast<typename IfX::Response*>(command->response());
}

// Declares the interface of one concrete command: its own identifier and
// the types of its records, no slots of its own.
#define KOV_CMD_INTERFACE(IfName, RequestType, ResponseType, Id) \
    class IfName : public IfCmd \
    { \
    public: \
        static constexpr const Uuid& IID = Id; \
        using Request = RequestType; \
        using Response = ResponseType; \
\
    protected: \
        ~IfName() = default; \
    };
