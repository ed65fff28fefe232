#pragma once

#include "IfIoAllocator.h"
#include "QueryAnswer.h"

#include <QtGlobal>

// The allocator of one message or command class T. Not counted; it answers
// IfUnknownInterface and IfIoAllocator.
template <class T>
class QIoAllocator final : public IfIoAllocator
{
public:
    QIoAllocator() = default;

    bool query(const Uuid& id, void** out) override { return _query(id, out); }

    // A new T, pending and with empty records, handed out as its own
    // interface (T::Interface, whose IfMsgBase part it begins with) holding
    // exactly one reference, which the caller owns. Without `out` no
    // object is made.
    bool create(void** out) override
    {
        if (!out)
            return false;
        T* object = new T;
        object->incRef();
        *out = static_cast<typename T::Interface*>(object);
        return true;
    }

private:
    Q_DISABLE_COPY(QIoAllocator)

    virtual bool _query(const Uuid& id, void** out)
    {
        if (!out)
            return false;
        if (id == IfUnknownInterface::IID || id == IfIoAllocator::IID)
            return QueryAnswer::give<IfIoAllocator>(out, this);
        return QueryAnswer::refuse(out);
    }
};
