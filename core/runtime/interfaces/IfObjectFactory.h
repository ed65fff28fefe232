#pragma once

#include "IfUnknownObject.h"

class QString;

// Builds the objects of one leading name part on demand for the object
// manager. Counted.
class IfObjectFactory : public IfUnknownObject
{
public:
    static constexpr const Uuid& IID = IID_IfObjectFactory;

    // A new object named `name`, given out as IfUnknownObject with one
    // reference for the caller; false when it cannot be built.
    virtual bool create(const QString& name, void** out) = 0;
    virtual ~IfObjectFactory() = default;
};
