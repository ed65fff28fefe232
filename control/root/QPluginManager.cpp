/*
 * Keeps a registry of named QObjects, each owned by the manager, and loads plug-in libraries from
 * a folder into it. load, called once, first sets up what is already registered and then adds each
 * file whose object registers and sets up successfully, recording that object and its loader.
 * unload tears everything down in reverse order: folder plug-ins first, then the remaining
 * services. m_names, m_objects and m_loaded must agree, so each removal path updates all three.
 */
#include "QPluginManager.h"

#include "AppLogInterface.h"
#include "KovInterface.h"
#include "KovPluginInterface.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QPluginLoader>

namespace {

// Channel name under which every message of this class is written to the application log.
const char* const kLogId = "plugins";

} // namespace

QPluginManager::QPluginManager(QObject* parent)
    : QObject(parent)
{
}

QPluginManager::~QPluginManager()
{
    // Registered objects are children and go with the manager; the loaders
    // are deleted without unloading, as objects of theirs may be among them.
    qDeleteAll(m_loaders);
}

QStringList QPluginManager::names()
{
    // A copy, in registration order.
    return m_names;
}

bool QPluginManager::registerObject(const QString& name, QObject* object)
{
    // Null objects and names already taken are refused, so the first registration under a name
    // wins.
    if (!object || m_objects.contains(name))
        return false;
    // From here the manager owns the object; it is deleted by unregisterObject, by unload or with
    // the manager.
    object->setParent(this);
    m_objects.insert(name, object);
    m_names.append(name);
    return true;
}

bool QPluginManager::unregisterObject(const QString& name)
{
    QObject* object = m_objects.take(name);
    if (!object)
        return false;
    m_names.removeOne(name);
    // Also dropped from the loaded list, so unload cannot delete it a second time. Its loader
    // stays listed and is not unloaded.
    m_loaded.removeOne(object);
    delete object;
    return true;
}

QObject* QPluginManager::object(const QString& name)
{
    // Null for an unknown name.
    return m_objects.value(name);
}

bool QPluginManager::isRegistered(const QString& name)
{
    return m_objects.contains(name);
}

void QPluginManager::load(const QString& folder, KovInterface* root)
{
    m_root = root;
    // Iterates a copy so that m_names may change during an init() without disturbing the loop.
    const QStringList registered = m_names;
    for (const QString& name : registered) {
        QObject* object = m_objects.value(name);
        // A built-in object whose init() fails is only logged and stays registered, unlike a
        // folder plug-in, which is dropped.
        if (object && !initObject(object, folder))
            log(QString("%1: init() returned false").arg(object->objectName()));
        else if (object)
            log(QString("%1: was successfully loaded").arg(object->objectName()));
    }

    if (folder.isEmpty())
        return;
    const QFileInfoList files =
        QDir(folder).entryInfoList({"*plugin*"}, QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        if (file.isSymLink() || !QLibrary::isLibrary(file.fileName()))
            continue;
        loadFile(folder, file.absoluteFilePath());
    }
}

void QPluginManager::loadFile(const QString& folder, const QString& file)
{
    auto* loader = new QPluginLoader(file);
    // instance() loads the library and creates its root object; it yields null for a file that is
    // not a loadable Qt plug-in.
    QObject* object = loader->instance();
    if (!object) {
        delete loader;
        return;
    }
    const QString name = object->objectName();
    if (!registerObject(name, object)) {
        log(QString("Unable to add plugin: %1").arg(name));
        // The object is deleted before the library is unloaded, because its code lives in that
        // library.
        delete object;
        loader->unload();
        delete loader;
        return;
    }
    if (!initObject(object, folder)) {
        log(QString("%1: init() returned false").arg(name));
        // unregisterObject deletes the object before unloading, for the same reason.
        unregisterObject(name);
        loader->unload();
        delete loader;
        return;
    }
    log(QString("%1: was successfully loaded").arg(name));
    // Only plug-ins that were both registered and set up are tracked, and this list decides unload
    // order.
    m_loaded.append(object);
    m_loaders.append(loader);
}

bool QPluginManager::initObject(QObject* object, const QString& folder)
{
    auto* plugin = qobject_cast<KovPluginInterface*>(object);
    // Objects without the plug-in interface count as set up.
    return !plugin || plugin->init(folder, m_root);
}

void QPluginManager::unload()
{
    while (!m_loaded.isEmpty()) {
        QObject* object = m_loaded.takeLast();
        // The name is found because every object in m_loaded is still registered; unregisterObject
        // removes objects from both.
        const QString name = m_objects.key(object);
        m_objects.remove(name);
        m_names.removeOne(name);
        exitObject(object);
        delete object;
    }
    // What remains are the built-in services, taken from the most recently registered back.
    while (!m_names.isEmpty()) {
        QObject* object = m_objects.take(m_names.takeLast());
        exitObject(object);
        delete object;
    }
}

void QPluginManager::exitObject(QObject* object)
{
    if (auto* plugin = qobject_cast<KovPluginInterface*>(object)) {
        plugin->exit();
        log(QString("%1: exited").arg(object->objectName()));
    }
}

void QPluginManager::log(const QString& message)
{
    // Silent until load has supplied a root.
    if (m_root && m_root->appLog())
        m_root->appLog()->write(message, kLogId);
}
