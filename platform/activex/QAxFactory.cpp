/*
 * Supplies the defaults of a server library's class factory. Most per-class answers are read from
 * the class infos of the meta-object that the subclass returns for a key, and the three ids go
 * through classInfoId. validateClass checks a key in a fixed order and reports the first missing
 * piece. serverFile falls back to the running program until the loader calls setServerFile, and
 * typeLibName is derived from it.
 */
#include "QAxFactory.h"

#include "QAxClassInfo.h"

#include <QFileInfo>

QAxFactory::QAxFactory(const QUuid& typeLibId, const QUuid& appId)
    : m_typeLibId(typeLibId)
    , m_appId(appId)
{
}

QAxFactory::~QAxFactory() = default;

void QAxFactory::registerClass(const QString&, QSettings*) const
{
}

void QAxFactory::unregisterClass(const QString&, QSettings*) const
{
}

QString QAxFactory::exposeToSuperClass(const QString& key) const
{
    return QAxClassInfo::text(metaObject(key), "ToSuperClass");
}

bool QAxFactory::stayTopLevel(const QString&) const
{
    return false;
}

bool QAxFactory::hasStockEvents(const QString&) const
{
    return false;
}

bool QAxFactory::isCreatable(const QString& key) const
{
    const QMetaObject* mo = metaObject(key);
    // A class without a meta-object is never creatable; otherwise only a "Creatable" info equal to
    // "no" in any case ("No", "NO") blocks it, so a missing info allows creation.
    return mo && QAxClassInfo::text(mo, "Creatable").compare("no", Qt::CaseInsensitive) != 0;
}

QUuid QAxFactory::typeLibID() const
{
    return m_typeLibId;
}

QUuid QAxFactory::appID() const
{
    return m_appId;
}

QUuid QAxFactory::classInfoId(const QString& key, const char* name) const
{
    return QAxClassInfo::uuid(metaObject(key), name);
}

QUuid QAxFactory::classID(const QString& key) const
{
    return classInfoId(key, "ClassID");
}

QUuid QAxFactory::interfaceID(const QString& key) const
{
    return classInfoId(key, "InterfaceID");
}

QUuid QAxFactory::eventsID(const QString& key) const
{
    return classInfoId(key, "EventsID");
}

bool QAxFactory::validateClass(const QString& key, QString* error) const
{
    const char* missing = nullptr;
    if (!metaObject(key))
        missing = "meta-object";
    else if (classID(key).isNull())
        missing = "ClassID";
    else if (interfaceID(key).isNull())
        missing = "InterfaceID";
    else if (eventsID(key).isNull())
        missing = "EventsID";
    // The error is written only when asked for and names the first missing item, e.g. a class
    // lacking its ClassID gives "... has no valid ClassID".
    if (missing && error)
        *error = QString("The class \"%1\" of \"%2\" has no valid %3").arg(key, serverFile(), QLatin1String(missing));
    return !missing;
}

QString QAxFactory::typeLibName() const
{
    QString base = QFileInfo(serverFile()).baseName();
    // The size check keeps a base named just "lib", which gives "libLib"; "libFoo.so" gives
    // "fooLib", since baseName also drops everything from the first dot.
    if (base.startsWith("lib") && base.size() > 3)
        base.remove(0, 3);
    return base.toLower() + "Lib";
}

QString QAxFactory::typeLibVersion() const
{
    return QStringLiteral("1.0");
}

int QAxFactory::typeLibLocale()
{
    return 0x409;
}

QString QAxFactory::serverFile() const
{
    if (!m_serverFile.isEmpty())
        return m_serverFile;
    // The program's own file; asked of the system, since no application
    // object may exist yet.
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

void QAxFactory::setServerFile(const QString& path)
{
    m_serverFile = path;
}

const char* QAxFactory::entryName()
{
    return "kovAxCreateFactory";
}
