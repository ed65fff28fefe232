#pragma once

#include "IfMsgBase.h"
#include "IfObjectProxyObserverHandler.h"
#include "QIfPtr.h"

#include <QtGlobal>

// Hands the messages of interface IfX to a member of the provider:
// (owner->*method)(source, message as IfX). A message that does not answer
// IfX is cancelled, so its sender learns that nobody served it.
template <class Owner, class IfX>
class QObjectProxyObserverHandler final : public IfObjectProxyObserverHandler
{
    Q_DISABLE_COPY(QObjectProxyObserverHandler)

public:
    using Method = void (Owner::*)(int source, IfX* message);

    QObjectProxyObserverHandler(Owner* owner, Method method) : m_owner(owner), m_method(method) {}

    void handle(int source, IfMsgBase* message) override
    {
        if (!message)
            return;
        if (m_owner && m_method) {
            QIfPtr<IfX> typed = QIfPtr<IfX>::queryFrom(message);
            if (typed) {
                (m_owner->*m_method)(source, typed.get());
                return;
            }
        }
        message->cancel();
    }

private:
    Owner* m_owner;
    Method m_method;
};
