#pragma once

#include "IfCmd.h"
#include "QIfPtr.h"

#include <QString>

#include <tuple>
#include <type_traits>

// The task id and item id that a scheduler configuration command addresses:
// the first two fields of its request. Only commands over SetIf or GetIf
// are taken, and only when they answer that interface; otherwise the result
// is false and the out-strings are untouched.
template <class SetIf, class GetIf>
class QSchedulerCmdRoute
{
public:
    static bool route(IfCmdBase* cmd, QString& taskId, QString& itemId)
    {
        if (!cmd)
            return false;
        const Uuid& iid = *cmd->iid();
        if (iid == SetIf::IID)
            return take<SetIf>(cmd, taskId, itemId);
        if (iid == GetIf::IID)
            return take<GetIf>(cmd, taskId, itemId);
        return false;
    }

private:
    template <class IfX>
    static bool take(IfCmdBase* cmd, QString& taskId, QString& itemId)
    {
        using Request = typename IfX::Request;
        constexpr auto fields = Request::msgFields();
        static_assert(std::tuple_size_v<decltype(fields)> >= 2, "a routed request begins with two strings");
        static_assert(std::is_same_v<typename std::tuple_element_t<0, decltype(fields)>::Type, QString>
                          && std::is_same_v<typename std::tuple_element_t<1, decltype(fields)>::Type, QString>,
                      "a routed request begins with the task id and the item id");

        const QIfPtr<IfX> typed = QIfPtr<IfX>::queryFrom(cmd);
        if (!typed)
            return false;
        const Request* request = cmdRequest(typed.get());
        taskId = request->*std::get<0>(fields).member;
        itemId = request->*std::get<1>(fields).member;
        return true;
    }
};
