#pragma once

#include "KovAxExport.h"

#include <QString>
#include <QStringList>
#include <QUuid>
#include <QtGlobal>

class QObject;
class QSettings;
struct QMetaObject;

// The class factory of one server library: it names the classes the library
// publishes, gives their meta-objects and creates instances by class name.
// A server library derives its list from this base and exports one entry,
// defined by KOV_AX_FACTORY, that returns a new list. The class, interface and
// events ids of a class are its class infos "ClassID", "InterfaceID" and
// "EventsID".
class KOVAX_EXPORT QAxFactory
{
public:
    QAxFactory(const QUuid& typeLibId, const QUuid& appId);
    virtual ~QAxFactory();

    // The class names (keys) the library publishes, in registration order.
    virtual QStringList featureList() const = 0;
    // A new instance of the class, or none when it cannot be created.
    virtual QObject* createObject(const QString& key) = 0;
    virtual const QMetaObject* metaObject(const QString& key) const = 0;
    // Extra registration of one class; the settings are positioned in the
    // class's own entry of the registration file, which unregistering removes.
    virtual void registerClass(const QString& key, QSettings* settings) const;
    virtual void unregisterClass(const QString& key, QSettings* settings) const;
    // The class up to which the members are published: the class info
    // "ToSuperClass"; empty publishes everything below QObject.
    virtual QString exposeToSuperClass(const QString& key) const;
    virtual bool stayTopLevel(const QString& key) const;
    virtual bool hasStockEvents(const QString& key) const;
    // Whether a container may create the class: unless the class info
    // "Creatable" is "no". A list of creatable classes and types overrides it.
    virtual bool isCreatable(const QString& key) const;

    QUuid typeLibID() const;
    QUuid appID() const;
    // Read from the class infos; null when the class or its entry is missing.
    QUuid classID(const QString& key) const;
    QUuid interfaceID(const QString& key) const;
    QUuid eventsID(const QString& key) const;
    // Whether the class has a meta-object and valid ids; the reason otherwise.
    bool validateClass(const QString& key, QString* error) const;

    // The type library is named after the server's file, lower case, with
    // "Lib" appended (libKOVViewerControl.so: "kovviewercontrolLib").
    QString typeLibName() const;
    QString typeLibVersion() const;
    static int typeLibLocale();

    // The file the factory was loaded from; the program itself until the
    // loader sets it.
    QString serverFile() const;
    void setServerFile(const QString& path);

    // The name of the one export of a server library.
    static const char* entryName();

private:
    Q_DISABLE_COPY(QAxFactory)

    QUuid classInfoId(const QString& key, const char* name) const;

    QUuid m_typeLibId;
    QUuid m_appId;
    QString m_serverFile;
};

// Signature of the factory-creation entry; the caller owns the new factory.
using QAxFactoryEntry = QAxFactory* (*)();

// Defines the library's only export: the entry returning a new factory list.
#define KOV_AX_FACTORY(FactoryClass)                                                               \
    extern "C" __attribute__((visibility("default"))) QAxFactory* kovAxCreateFactory()             \
    {                                                                                              \
        return new FactoryClass;                                                                   \
    }
