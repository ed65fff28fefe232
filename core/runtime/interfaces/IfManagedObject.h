#pragma once

#include "IfUnknownObject.h"

class IfObjectManager;
class QString;

// The life cycle of a registered object that wants one: the object manager
// brings it through init, start, stop and exit together with core. The calls
// run under the manager's lock and must not call the manager back.
class IfManagedObject : public IfUnknownObject
{
public:
    static constexpr const Uuid& IID = IID_IfManagedObject;

    virtual void init(IfObjectManager* manager, const QString& name) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void exit() = 0;

protected:
    ~IfManagedObject() = default;
};
