#pragma once

#include "IfObjectProxyService.h"

#include <QString>

// The provider's side of a relay output.
class IfOutputService : public IfObjectProxyService
{
public:
    static constexpr const Uuid& IID = IID_IfOutputService;

    // Notifies the name subscribers, also when the name did not change.
    virtual void setName(const QString& name) = 0;
    // Notifies the active subscribers on every call, also when the state
    // did not change.
    virtual void setActive(bool active) = 0;

protected:
    ~IfOutputService() = default;
};
