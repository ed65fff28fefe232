#pragma once

#include "PluginManagerInterface.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

class KovInterface;
class QPluginLoader;

// The control's registry of named service objects and the loader of its GUI
// plug-ins: Qt plug-ins from the plug-in folder whose root object is the
// service, registered under its object name. Objects that offer the plug-in
// interface are set up with the folder and the root, and told to exit at
// shutdown. The plug-ins run unchecked: the application folder must not be
// writable by the operator. GUI thread only.
class QPluginManager : public QObject, public PluginManagerInterface
{
    Q_OBJECT
    Q_INTERFACES(PluginManagerInterface)
    Q_CLASSINFO("ClassID", "{EBB2DE06-B89A-4DD9-A3B8-C82F6AA94111}")
    Q_CLASSINFO("InterfaceID", "{CAE08241-FAB1-4A16-8830-425382A9A836}")
    Q_CLASSINFO("EventsID", "{857EBFA5-C654-44D7-AF64-5F58EAC9B680}")
    Q_CLASSINFO("ToSuperClass", "QPluginManager")
    Q_DISABLE_COPY(QPluginManager)

public:
    explicit QPluginManager(QObject* parent = nullptr);
    ~QPluginManager() override;

    // PluginManagerInterface
    QStringList names() override;
    bool registerObject(const QString& name, QObject* object) override;
    bool unregisterObject(const QString& name) override;
    Q_INVOKABLE QObject* object(const QString& name) override;
    Q_INVOKABLE bool isRegistered(const QString& name) override;

    // Sets up the objects registered so far, then loads the folder's files
    // named "*plugin*" (in name order), each refused when its object's name is
    // taken or its set-up fails. Called once, after the built-in services are
    // registered; an empty folder loads nothing.
    void load(const QString& folder, KovInterface* root);
    // Tells every object to exit and deletes it: the plug-ins from the folder
    // first, the last loaded first, then the other services, the last
    // registered first. The libraries stay loaded.
    void unload();

private:
    void loadFile(const QString& folder, const QString& file);
    bool initObject(QObject* object, const QString& folder);
    void exitObject(QObject* object);
    void log(const QString& message);

    KovInterface* m_root = nullptr;
    // Names in the order of registration, so that shutdown runs in reverse.
    QStringList m_names;
    QHash<QString, QObject*> m_objects;
    // Objects that came from the folder, in loading order.
    QList<QObject*> m_loaded;
    QList<QPluginLoader*> m_loaders;
};
