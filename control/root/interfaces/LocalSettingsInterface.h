#pragma once

#include "SettingsInterface.h"

// Settings of this machine, kept in one file under the settings path and
// writable at any time.
class LocalSettingsInterface : public SettingsInterface
{
public:
    // A new object on the group of that name below this one; the caller owns it.
    virtual LocalSettingsInterface* child(const QString& name) = 0;
};

Q_DECLARE_INTERFACE(LocalSettingsInterface, "com.ordex.Kov.LocalSettingsInterface/1.0")
