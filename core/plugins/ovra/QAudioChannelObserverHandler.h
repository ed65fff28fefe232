/*
 * Adapts an owner's member function to the audio handler interface, so an observer can call back
 * into its owner with its channel tag.
 */
#pragma once

#include "IfAudioChannelObserverHandler.h"

#include <QtGlobal>

// Calls (owner->*method)(tag) of the observer's owner.
template <class Owner>
class QAudioChannelObserverHandler final : public IfAudioChannelObserverHandler
{
    Q_DISABLE_COPY(QAudioChannelObserverHandler)

public:
    using Method = void (Owner::*)(int tag);

    QAudioChannelObserverHandler(Owner* owner, Method method) : m_owner(owner), m_method(method) {}

    void handle(int tag) override
    {
        // A null owner or null method turns the call into a no-op.
        if (m_owner && m_method)
            (m_owner->*m_method)(tag);
    }

private:
    Owner* m_owner;
    Method m_method;
};
