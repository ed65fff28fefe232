/*
 * Forwards each handle(tag, value) to a member function of an owner that it points to but never
 * deletes.
 */
#pragma once

#include "IfVideoChannelObserverHandler.h"

#include <QtGlobal>

// Calls (owner->*method)(tag, stream index) of the observer's owner.
template <class Owner>
class QVideoChannelObserverHandler final : public IfVideoChannelObserverHandler
{
    Q_DISABLE_COPY(QVideoChannelObserverHandler)

public:
    using Method = void (Owner::*)(int tag, int value);

    QVideoChannelObserverHandler(Owner* owner, Method method) : m_owner(owner), m_method(method) {}

    void handle(int tag, int value) override
    {
        // A null owner or null method turns every call into a no-op.
        if (m_owner && m_method)
            (m_owner->*m_method)(tag, value);
    }

private:
    Owner* m_owner;
    Method m_method;
};
