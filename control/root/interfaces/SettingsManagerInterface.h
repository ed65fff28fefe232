#pragma once

#include <QString>
#include <QtPlugin>

class LocalSettingsInterface;
class GlobalSettingsInterface;

// Where every manager, view and panel of the control gets its settings.
class SettingsManagerInterface
{
public:
    virtual ~SettingsManagerInterface() = default;
    // A new object on that group of this machine's settings (the file's root
    // for an empty name); never null, owned by the caller.
    virtual LocalSettingsInterface* localSettings(const QString& group) = 0;
    // A new handle on that group of the connected server's settings, owned by
    // the caller; read-only for good while no server is connected or when the
    // name is not a valid group name.
    virtual GlobalSettingsInterface* globalSettings(const QString& group) = 0;
};

Q_DECLARE_INTERFACE(SettingsManagerInterface, "com.ordex.Kov.SettingsManagerInterface/1.0")
