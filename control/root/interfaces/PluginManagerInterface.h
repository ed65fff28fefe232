#pragma once

#include <QString>
#include <QStringList>
#include <QtPlugin>

class QObject;

// The control's registry of named service objects: the built-in services and
// the GUI plug-ins. The slot order is binding for those plug-ins.
class PluginManagerInterface
{
public:
    virtual ~PluginManagerInterface() = default;
    virtual QStringList names() = 0;
    // False for a null object or a taken name; the manager becomes the
    // object's Qt parent.
    virtual bool registerObject(const QString& name, QObject* object) = 0;
    // Deletes the object at once, without telling it to exit.
    virtual bool unregisterObject(const QString& name) = 0;
    virtual QObject* object(const QString& name) = 0;
    virtual bool isRegistered(const QString& name) = 0;
};

Q_DECLARE_INTERFACE(PluginManagerInterface, "com.ordex.Kov.PluginManagerInterface/1.0")
