#pragma once

#include "IfUnknownInterface.h"

class IfApp;

// A core plug-in: built into core or exported by a library in the folder
// "/coreplugins" under the application folder through the C function
// "pluginObject". Not counted: its library or its creator owns it. Every
// step is called in the core task-scheduler thread.
class IfPlugin : public IfUnknownInterface
{
public:
    static constexpr const Uuid& IID = IID_IfPlugin;

    // The plug-in's unique name.
    virtual const wchar_t* name() = 0;
    // Gets the application object and the folder the plug-in was loaded from;
    // false when the plug-in cannot work.
    virtual bool init(IfApp* app, const wchar_t* pluginFolder) = 0;
    virtual void start() = 0;
    // The core connection came up; the profile's settings are current.
    virtual void loadSettings() = 0;
    // The core connection goes down; the profile's settings are still current.
    virtual void saveSettings() = 0;
    virtual void stop() = 0;
    // The last call; the library may be unloaded right after it.
    virtual void exit() = 0;

protected:
    ~IfPlugin() = default;
};
