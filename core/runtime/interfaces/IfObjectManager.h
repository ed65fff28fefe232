#pragma once

#include "IfUnknownInterface.h"

#include <QStringList>

class IfUnknownObject;
class QString;

// The registry of the named objects of core. Counted, with its own incRef
// and decRef at the end of its slot order; the application object lends it
// without a reference.
class IfObjectManager : public IfUnknownInterface
{
public:
    static constexpr const Uuid& IID = IID_IfObjectManager;

    virtual QStringList objectNames() = 0;
    virtual bool contains(const QString& name) = 0;
    // Takes one reference; false for a name already taken and for a
    // non-empty name with a character other than A-Z, a-z, 0-9, "." and "_".
    virtual bool registerObject(const QString& name, IfUnknownObject* object) = 0;
    // Finds the object, or has the factory of the longest leading part of
    // the name build it, and asks it for `id`; *out carries one reference.
    virtual bool queryObject(const QString& name, const Uuid& id, void** out) = 0;
    // As above with the identifier of IfUnknownObject.
    virtual bool queryObject(const QString& name, void** out) = 0;
    virtual int incRef() = 0;
    virtual int decRef() = 0;

protected:
    ~IfObjectManager() = default;
};
