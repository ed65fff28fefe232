#pragma once

#include <QtPlugin>

class GlobalSettingsInterface;

// The observer of a per-server settings handle: the object whose state the
// handle's group holds.
class PersistentObjectInterface
{
public:
    virtual ~PersistentObjectInterface() = default;
    // Writes the object's state through the handle (taking its lock first).
    virtual bool save(GlobalSettingsInterface* settings) = 0;
    // Reads the state back and ends with the handle's validate.
    virtual void load(GlobalSettingsInterface* settings) = 0;
};

Q_DECLARE_INTERFACE(PersistentObjectInterface, "com.ordex.Kov.PersistentObjectInterface/1.0")
