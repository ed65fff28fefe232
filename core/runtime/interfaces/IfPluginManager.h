#pragma once

#include "IfUnknownInterface.h"

#include <QStringList>

class IfPlugin;
class QString;

// The core plug-ins by name: the built-in ones and those loaded from the
// folder "/coreplugins". The application object drives them through its
// start, connection and stop steps in the core task-scheduler thread.
class IfPluginManager : public IfUnknownInterface
{
public:
    static constexpr const Uuid& IID = IID_IfPluginManager;

    // Ascending, case-sensitive.
    virtual QStringList names() = 0;
    // False when no plug-in has the name; otherwise the plug-in's query.
    virtual bool queryPlugin(const QString& name, const Uuid& id, void** out) = 0;
    virtual bool queryPlugin(const wchar_t* name, const Uuid& id, void** out) = 0;
    // The plug-in filed under the name, or null.
    virtual IfPlugin* plugin(const wchar_t* name) = 0;
    virtual IfPlugin* plugin(const QString& name) = 0;
    virtual ~IfPluginManager() = default;
    // Initialises the plug-ins filed so far, then loads, initialises and
    // files the plug-in libraries of `folder`.
    virtual void load(const QString& folder) = 0;
    // start and loadSettings in ascending name order.
    virtual void startAll() = 0;
    virtual void loadSettingsAll() = 0;
    // saveSettings and stop in descending name order.
    virtual void saveSettingsAll() = 0;
    virtual void stopAll() = 0;
    // exit in descending name order, then the libraries are unloaded.
    virtual void exitAll() = 0;
};
