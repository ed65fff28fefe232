#pragma once

#include "IfUnknownInterface.h"

// A reference-counted object. incRef returns 1; decRef returns 0 when it
// deleted the object and 1 otherwise (the result is not the count).
class IfUnknownObject : public IfUnknownInterface
{
public:
    static constexpr const Uuid& IID = IID_IfUnknownObject;

    virtual int incRef() = 0;
    virtual int decRef() = 0;

protected:
    ~IfUnknownObject() = default;
};
