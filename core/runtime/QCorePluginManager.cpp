/*
 * Holds plug-ins in a name-ordered map. Built-in plug-ins are filed by addPlugin; load then
 * initialises them and pulls in each plug-in library of one folder, filing a library's plug-in
 * only when its init succeeds and keeping that library's loader. The step calls copy the map under
 * the mutex and call the plug-ins outside it: ascending for start and loading settings, descending
 * for saving settings and stop. exitAll takes plug-ins out in descending order and exits them,
 * then unloads the kept libraries and clears m_loaded. Progress goes to the application's log
 * under the id corePlugins.
 */
#include "QCorePluginManager.h"

#include "CoreWideText.h"
#include "IfApp.h"
#include "IfAppLog.h"
#include "IfPlugin.h"
#include "QueryAnswer.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <algorithm>
#include <string>

namespace {

using PluginObjectFn = IfPlugin* (*)();

const QString kCorePluginManagerLogId = QStringLiteral("corePlugins");

// The plug-in's IfPlugin part, or null when it does not answer it.
IfPlugin* askPlugin(IfPlugin* plugin)
{
    void* out = nullptr;
    if (plugin && plugin->query(IfPlugin::IID, &out))
        return static_cast<IfPlugin*>(out);
    return nullptr;
}

} // namespace

QCorePluginManager::QCorePluginManager(IfApp* app)
    : m_app(app)
{
}

QCorePluginManager::~QCorePluginManager()
{
    // A library unloaded without its plug-in's exit could leave code behind
    // that is still referenced; exitAll is the only place that unloads.
}

bool QCorePluginManager::_query(const Uuid& id, void** out)
{
    if (!out)
        return false;
    // Hands out the manager itself through give, not as a counted answer, for both the base and
    // the manager interface; any other id is refused.
    if (id == IfUnknownInterface::IID || id == IfPluginManager::IID)
        return QueryAnswer::give<IfPluginManager>(out, this);
    return QueryAnswer::refuse(out);
}

bool QCorePluginManager::addPlugin(const QString& name, IfPlugin* plugin)
{
    QMutexLocker lock(&m_mutex);
    if (m_loaded || !plugin || m_plugins.contains(name))
        return false;
    m_plugins.insert(name, plugin);
    return true;
}

bool QCorePluginManager::isLoaded()
{
    QMutexLocker lock(&m_mutex);
    return m_loaded;
}

QStringList QCorePluginManager::names()
{
    QMutexLocker lock(&m_mutex);
    return m_plugins.keys();
}

bool QCorePluginManager::queryPlugin(const QString& name, const Uuid& id, void** out)
{
    IfPlugin* found = plugin(name);
    if (!found)
        return QueryAnswer::refuse(out);
    return found->query(id, out);
}

bool QCorePluginManager::queryPlugin(const wchar_t* name, const Uuid& id, void** out)
{
    return queryPlugin(coreFromWide(name), id, out);
}

IfPlugin* QCorePluginManager::plugin(const wchar_t* name)
{
    return plugin(coreFromWide(name));
}

IfPlugin* QCorePluginManager::plugin(const QString& name)
{
    QMutexLocker lock(&m_mutex);
    return m_plugins.value(name, nullptr);
}

void QCorePluginManager::load(const QString& folder)
{
    QMap<QString, IfPlugin*> builtIn;
    {
        QMutexLocker lock(&m_mutex);
        // m_loaded is raised before any init, so addPlugin fails from here on. The built-ins are
        // copied so that their init runs without the lock.
        m_loaded = true;
        builtIn = m_plugins;
    }
    // A built-in plug-in whose init fails stays filed and takes part later.
    const std::wstring wideFolder = folder.toStdWString();
    for (auto it = builtIn.cbegin(); it != builtIn.cend(); ++it) {
        const bool ok = it.value()->init(m_app, wideFolder.c_str());
        addLog(it.key() + (ok ? QStringLiteral(": was successfully loaded") : QStringLiteral(": could not be initialized")));
    }
    if (folder.isEmpty())
        return;

    // Only regular files whose name contains "plugin", sorted by name so libraries load in a fixed
    // order; isLibrary then keeps only names with the platform's library suffix.
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*plugin*")}, QDir::Files | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& file : files) {
        // A link could pull in a library from anywhere; only real files count.
        if (file.isSymLink() || !QLibrary::isLibrary(file.fileName()))
            continue;
        loadLibrary(folder, file.absoluteFilePath());
    }
}

void QCorePluginManager::loadLibrary(const QString& folder, const QString& filePath)
{
    const QString fileName = QFileInfo(filePath).fileName();
    // An absolute path: the dynamic loader never searches for it.
    auto library = std::make_unique<QLibrary>(filePath);
    // resolve loads the library when it is not loaded yet, so a failed load and a missing symbol
    // both give null here.
    const auto pluginObject = reinterpret_cast<PluginObjectFn>(library->resolve("pluginObject"));
    if (!pluginObject) {
        library->unload();
        addLog(fileName + QStringLiteral(": unable to resolve function pluginObject()"));
        return;
    }
    // Each failure unloads the library before returning, and the loader is then destroyed with
    // `library`; only a plug-in whose init succeeds keeps its library loaded.
    IfPlugin* plugin = pluginObject();
    if (!plugin) {
        library->unload();
        addLog(fileName + QStringLiteral(": pluginObject() returned NULL"));
        return;
    }
    // The name comes from the plug-in, not from the file, so two files may yield one name.
    const QString name = coreFromWide(plugin->name());
    const std::wstring wideFolder = folder.toStdWString();
    if (!plugin->init(m_app, wideFolder.c_str())) {
        library->unload();
        addLog(name + QStringLiteral(": could not be initialized"));
        return;
    }
    {
        QMutexLocker lock(&m_mutex);
        // A later plug-in of the same name takes the place of the earlier one.
        m_plugins.insert(name, plugin);
        // The loader moves into m_libraries, so the library stays loaded until exitAll.
        m_libraries.push_back(std::move(library));
    }
    addLog(name + QStringLiteral(": was successfully loaded"));
}

void QCorePluginManager::startAll()
{
    forEach(false, [](IfPlugin* plugin) { plugin->start(); });
}

void QCorePluginManager::loadSettingsAll()
{
    forEach(false, [](IfPlugin* plugin) { plugin->loadSettings(); });
}

void QCorePluginManager::saveSettingsAll()
{
    forEach(true, [](IfPlugin* plugin) { plugin->saveSettings(); });
}

void QCorePluginManager::stopAll()
{
    forEach(true, [](IfPlugin* plugin) { plugin->stop(); });
}

void QCorePluginManager::exitAll()
{
    // Reverse name order mirrors the ascending start. Each plug-in is taken out of the map before
    // its exit, so plugin and queryPlugin no longer find it, and the exit runs without the lock. A
    // filed pointer that does not answer IfPlugin is still removed but gets no exit.
    QStringList names = this->names();
    std::reverse(names.begin(), names.end());
    for (const QString& name : qAsConst(names)) {
        IfPlugin* filed = nullptr;
        {
            QMutexLocker lock(&m_mutex);
            filed = m_plugins.take(name);
        }
        if (IfPlugin* plugin = askPlugin(filed)) {
            plugin->exit();
            addLog(name + QStringLiteral(": exited"));
        }
    }

    // Libraries are unloaded only after every plug-in has exited, in loading order, swapped out
    // under the lock and each destroyed after its unload.
    std::vector<std::unique_ptr<QLibrary>> libraries;
    {
        QMutexLocker lock(&m_mutex);
        libraries.swap(m_libraries);
    }
    for (auto& library : libraries) {
        library->unload();
        library.reset();
    }

    QMutexLocker lock(&m_mutex);
    // Cleared last, so built-in plug-ins can be filed again for a new load.
    m_loaded = false;
}

void QCorePluginManager::forEach(bool descending, const std::function<void(IfPlugin*)>& step)
{
    // QMap::values comes in ascending key order. The copy lets plug-in code run without the lock
    // and leaves the map free to change meanwhile.
    QList<IfPlugin*> plugins;
    {
        QMutexLocker lock(&m_mutex);
        plugins = m_plugins.values();
    }
    if (descending)
        std::reverse(plugins.begin(), plugins.end());
    for (IfPlugin* filed : qAsConst(plugins)) {
        if (IfPlugin* plugin = askPlugin(filed))
            step(plugin);
    }
}

void QCorePluginManager::addLog(const QString& message)
{
    // Without an application or its log the message is dropped; entries carry the id corePlugins
    // and an empty address.
    IfAppLog* log = m_app ? m_app->log() : nullptr;
    if (log)
        log->add(message, kCorePluginManagerLogId, QString());
}
