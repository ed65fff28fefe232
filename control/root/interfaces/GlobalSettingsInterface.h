#pragma once

#include "SettingsInterface.h"

#include <QStringList>

class PersistentObjectInterface;

// A handle on one group of the connected server's settings. Many handles may
// share a group; only the one holding the group's write lock writes. When the
// lock holder lets go, the others are asked to load again; when the server is
// disconnected, every handle becomes read-only for good.
class GlobalSettingsInterface : public SettingsInterface
{
public:
    virtual void setObserver(PersistentObjectInterface* observer) = 0;
    // A new handle on the child group of that name; the caller owns it.
    virtual GlobalSettingsInterface* child(const QString& name) = 0;
    // Asks the observer to write now, when this handle holds the lock.
    virtual bool save() = 0;
    // Asks the observer to read.
    virtual void load() = 0;
    // Takes the lock and starts the deferred save; false when refused.
    virtual bool modify() = 0;
    // The holder has read the group: the handle may take the lock.
    virtual void validate() = 0;
    virtual bool isWritable() const = 0;
    virtual bool isDeleted() const = 0;
    virtual bool lock() = 0;
    // Lets the lock go; every other handle on the group loads again later.
    virtual bool unlock() = 0;
    virtual bool canLock() const = 0;
    virtual bool hasLock() const = 0;
    virtual QStringList allKeys() const = 0;
};

Q_DECLARE_INTERFACE(GlobalSettingsInterface, "com.ordex.Kov.GlobalSettingsInterface/1.0")
