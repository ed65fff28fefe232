#pragma once

#include "IfMsg.h"
#include "IfCmdBase.h"
#include "QCoreRefCounted.h"
#include "QueryAnswer.h"

#include <QtGlobal>

#include <type_traits>

// A one-way message over its own interface IfX: a counted object that is
// always pending and cannot be cancelled. It answers its own identifier,
// IfMsg (only when IfX really derives from it: the in-process messages have
// the eight IfMsgBase operations and their own accessors only), IfMsgBase and
// IfUnknownObject.
template <class IfX>
class QMsgBase : public QCoreRefCounted<IfX>
{
    static_assert(std::is_base_of_v<IfMsgBase, IfX>, "a message implements an IfMsgBase interface");
    static_assert(!std::is_base_of_v<IfCmdBase, IfX>, "commands are built on QCmdBase");

public:
    using Interface = IfX;

    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    const Uuid* iid() override { return &IfX::IID; }
    const char* name() override { return nullptr; }
    bool isCommand() override { return false; }
    bool isPending() override { return true; }
    void cancel() override {}

    virtual bool _query(const Uuid& id, void** out)
    {
        if (!out)
            return false;
        if (id == IfX::IID || id == IfMsgBase::IID || id == IfUnknownObject::IID
            || (std::is_base_of_v<IfMsg, IfX> && id == IfMsg::IID))
            return QueryAnswer::giveCounted<IfX>(out, this);
        return QueryAnswer::refuse(out);
    }

protected:
    QMsgBase() = default;
    ~QMsgBase() override = default;

private:
    Q_DISABLE_COPY(QMsgBase)
};
