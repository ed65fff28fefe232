#pragma once

#include "IfPluginManager.h"

#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class IfApp;
class QLibrary;

// Keeps the core plug-ins by name, initialises them once, drives them
// through the application's steps in name order and unloads their libraries
// at the end. Libraries come only from the folder handed to `load`, each by
// its absolute path: the library search path is never asked.
//
// The map changes only in addPlugin, load and exitAll, which run in the
// core task-scheduler thread; the short lock lets names, plugin and
// queryPlugin be read from any thread meanwhile. Plug-in code never runs
// under the lock, so a plug-in may ask the manager from any of its steps.
class QCorePluginManager final : public IfPluginManager
{
    Q_DISABLE_COPY(QCorePluginManager)

public:
    // `app` is handed to every plug-in's init and is the source of the log.
    explicit QCorePluginManager(IfApp* app);
    // Forgets the loaders; libraries that exitAll did not unload stay loaded.
    ~QCorePluginManager() override;

    // Files a built-in plug-in before load; false after load, for a null
    // plug-in or a name that is taken.
    bool addPlugin(const QString& name, IfPlugin* plugin);
    bool isLoaded();

    // IfPluginManager
    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    QStringList names() override;
    bool queryPlugin(const QString& name, const Uuid& id, void** out) override;
    bool queryPlugin(const wchar_t* name, const Uuid& id, void** out) override;
    IfPlugin* plugin(const wchar_t* name) override;
    IfPlugin* plugin(const QString& name) override;
    void load(const QString& folder) override;
    void startAll() override;
    void loadSettingsAll() override;
    void saveSettingsAll() override;
    void stopAll() override;
    void exitAll() override;

    virtual bool _query(const Uuid& id, void** out);

private:
    // Loads one library file of the folder; files its plug-in when its init
    // succeeds, otherwise unloads it again.
    void loadLibrary(const QString& folder, const QString& filePath);
    // Calls `step` on every plug-in that answers IfPlugin, in ascending or
    // descending name order, over a copy of the map.
    void forEach(bool descending, const std::function<void(IfPlugin*)>& step);
    void addLog(const QString& message);

    IfApp* const m_app;
    QMutex m_mutex;
    bool m_loaded = false;
    QMap<QString, IfPlugin*> m_plugins;
    // The libraries of filed plug-ins, in loading order.
    std::vector<std::unique_ptr<QLibrary>> m_libraries;
};
