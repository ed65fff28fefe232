#pragma once

#include "IfObjectProxyService.h"

#include <QString>

// The provider's side of an alarm input.
class IfInputService : public IfObjectProxyService
{
public:
    static constexpr const Uuid& IID = IID_IfInputService;

    // Notifies the name subscribers, also when the name did not change.
    virtual void setName(const QString& name) = 0;
    // Notifies only a change; becoming active clears the acknowledgement.
    virtual void setActive(bool active) = 0;

protected:
    ~IfInputService() = default;
};
