/*
 * Keeps the INI registration file of server libraries' classes. registerServer loads a library,
 * checks every class its factory lists, and only then writes one section per ClassID.
 * unregisterServer lets the factory undo its own keys and then drops every section naming the
 * library. entries and find read the sections back, and createObject finds an entry, loads its
 * library and asks that library's factory for the object. Each method opens the file anew through
 * QCheckedSettings, and every failure leaves its message in the mutable m_error read by
 * errorString().
 */
#include "QAxClassRegistry.h"

#include "QAxApplication.h"
#include "QCheckedSettings.h"
#include "QAxFactory.h"
#include "QAxServerLibrary.h"

#include <QApplication>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QWidget>

namespace {

// These are the keys of each class's section. readEntry and writeEntry must use the same names,
// and removeLibrary and unregisterServer match on kLibrary.
const char* const kClassId = "ClassID";
const char* const kInterfaceId = "InterfaceID";
const char* const kEventsId = "EventsID";
const char* const kClass = "Class";
const char* const kCreatable = "Creatable";
const char* const kLibrary = "Library";
const char* const kTypeLibId = "TypeLibID";
const char* const kTypeLibName = "TypeLibName";
const char* const kTypeLibVersion = "TypeLibVersion";
const char* const kAppId = "AppID";

// Ids are written as the system registry writes them: braces, upper case.
QString idText(const QUuid& id)
{
    // toString() already includes the braces, so only the case changes here.
    return id.toString().toUpper();
}

// Accepts an id with or without braces and ignores surrounding blanks. Text that is not a uuid
// gives a null QUuid, which entries() uses to skip sections that are not classes.
QUuid idFrom(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith('{'))
        return QUuid(trimmed);
    return QUuid('{' + trimmed + '}');
}

} // namespace

QAxClassRegistry::QAxClassRegistry(const QString& file)
    : m_file(file)
{
}

QString QAxClassRegistry::file() const
{
    return m_file;
}

QString QAxClassRegistry::sectionOf(const QUuid& classId)
{
    // The section name is the ClassID without braces, in upper case. The same id written in any
    // case therefore maps to the one section that registerServer replaces and unregisterServer
    // looks up.
    return classId.toString(QUuid::WithoutBraces).toUpper();
}

QAxClassEntry QAxClassRegistry::readEntry(QSettings& settings, const QString& section)
{
    // Reads inside the section's group and leaves it again, so the settings are back at the top
    // level for the next section.
    settings.beginGroup(section);
    QAxClassEntry entry;
    entry.classId = idFrom(settings.value(kClassId).toString());
    entry.interfaceId = idFrom(settings.value(kInterfaceId).toString());
    entry.eventsId = idFrom(settings.value(kEventsId).toString());
    entry.className = settings.value(kClass).toString();
    entry.creatable = settings.value(kCreatable).toBool();
    entry.library = settings.value(kLibrary).toString();
    entry.typeLibId = idFrom(settings.value(kTypeLibId).toString());
    entry.typeLibName = settings.value(kTypeLibName).toString();
    entry.typeLibVersion = settings.value(kTypeLibVersion).toString();
    entry.appId = idFrom(settings.value(kAppId).toString());
    settings.endGroup();
    return entry;
}

void QAxClassRegistry::writeEntry(QSettings& settings, const QAxClassEntry& entry)
{
    // Writes into the group the caller has opened. Ids go out in the braced upper-case form, which
    // idFrom reads back.
    settings.setValue(kClassId, idText(entry.classId));
    settings.setValue(kInterfaceId, idText(entry.interfaceId));
    settings.setValue(kEventsId, idText(entry.eventsId));
    settings.setValue(kClass, entry.className);
    settings.setValue(kCreatable, entry.creatable);
    settings.setValue(kLibrary, entry.library);
    settings.setValue(kTypeLibId, idText(entry.typeLibId));
    settings.setValue(kTypeLibName, entry.typeLibName);
    settings.setValue(kTypeLibVersion, entry.typeLibVersion);
    settings.setValue(kAppId, idText(entry.appId));
}

void QAxClassRegistry::removeLibrary(QSettings& settings, const QString& library)
{
    // Matching is by the exact text of the library path, as server.path() recorded it.
    for (const QString& section : settings.childGroups()) {
        if (settings.value(section + '/' + kLibrary).toString() == library)
            settings.remove(section);
    }
}

bool QAxClassRegistry::fail(const QString& message) const
{
    // Const methods report errors too, which is why m_error is mutable. The method always returns
    // false, so callers can write return fail(...).
    m_error = message;
    return false;
}

bool QAxClassRegistry::finish(QCheckedSettings& settings) const
{
    // Only sync() writes the changes out, and its status is what tells whether the file was
    // written.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return fail(QString("Cannot write the registration file \"%1\"").arg(m_file));
    return true;
}

bool QAxClassRegistry::registerServer(const QString& libraryPath)
{
    QAxServerLibrary server(libraryPath);
    if (!server.load())
        return fail(server.errorString());
    const QAxFactory* factory = server.factory();

    // Every class is checked before anything is written.
    QList<QAxClassEntry> entries;
    // Two classes sharing a ClassID would share one section, so the second would overwrite the
    // first; the whole registration is refused instead.
    QSet<QUuid> seen;
    for (const QString& key : factory->featureList()) {
        QString problem;
        // A class that fails validation stops the registration before the file is opened, so
        // nothing is written.
        if (!factory->validateClass(key, &problem))
            return fail(problem);
        QAxClassEntry entry;
        entry.classId = factory->classID(key);
        entry.interfaceId = factory->interfaceID(key);
        entry.eventsId = factory->eventsID(key);
        if (seen.contains(entry.classId))
            return fail(QString("The ClassID of \"%1\" is used twice in \"%2\"").arg(key, server.path()));
        seen.insert(entry.classId);
        entry.className = key;
        entry.creatable = factory->isCreatable(key);
        // Each entry records server.path(), and unregisterServer and removeLibrary later compare
        // against this exact text.
        entry.library = server.path();
        entry.typeLibId = factory->typeLibID();
        entry.typeLibName = factory->typeLibName();
        entry.typeLibVersion = factory->typeLibVersion();
        entry.appId = factory->appID();
        entries.append(entry);
    }

    // The file is opened only after every class has passed. A read error stops before any section
    // is removed.
    QCheckedSettings settings(m_file);
    if (settings.status() != QSettings::NoError)
        return fail(QString("Cannot read the registration file \"%1\"").arg(m_file));
    // A registration again replaces the library's earlier one entirely.
    removeLibrary(settings, server.path());
    for (const QAxClassEntry& entry : entries) {
        const QString section = sectionOf(entry.classId);
        // The section is emptied first, so keys left by another library that registered the same
        // ClassID do not survive; the latest registration wins.
        settings.remove(section);
        settings.beginGroup(section);
        writeEntry(settings, entry);
        // The factory adds its own keys inside the class's section, after the standard ones.
        factory->registerClass(entry.className, &settings);
        settings.endGroup();
    }
    return finish(settings);
}

bool QAxClassRegistry::unregisterServer(const QString& libraryPath)
{
    QAxServerLibrary server(libraryPath);
    if (!server.load())
        return fail(server.errorString());
    const QAxFactory* factory = server.factory();

    QCheckedSettings settings(m_file);
    if (settings.status() != QSettings::NoError)
        return fail(QString("Cannot read the registration file \"%1\"").arg(m_file));
    // Only sections that still name this library are undone through the factory. A ClassID since
    // taken over by another library's registration is left alone.
    for (const QString& key : factory->featureList()) {
        const QString section = sectionOf(factory->classID(key));
        if (settings.value(section + '/' + kLibrary).toString() != server.path())
            continue;
        settings.beginGroup(section);
        factory->unregisterClass(key, &settings);
        settings.endGroup();
    }
    // Then every remaining section naming the library goes, including classes the factory no
    // longer lists.
    removeLibrary(settings, server.path());
    return finish(settings);
}

QList<QAxClassEntry> QAxClassRegistry::entries() const
{
    QList<QAxClassEntry> result;
    QCheckedSettings settings(m_file);
    for (const QString& section : settings.childGroups()) {
        const QAxClassEntry entry = readEntry(settings, section);
        // Sections without a parseable ClassID are not classes and are skipped.
        if (!entry.classId.isNull())
            result.append(entry);
    }
    return result;
}

bool QAxClassRegistry::find(const QString& classIdOrName, QAxClassEntry* entry) const
{
    // Text that parses as a uuid is matched against ClassIDs, and anything else against class
    // names.
    const QUuid id = idFrom(classIdOrName);
    QList<QAxClassEntry> found;
    for (const QAxClassEntry& candidate : entries()) {
        const bool match = id.isNull() ? candidate.className == classIdOrName : candidate.classId == id;
        if (match)
            found.append(candidate);
    }
    if (found.isEmpty())
        return fail(QString("The class \"%1\" is not registered in \"%2\"").arg(classIdOrName, m_file));
    // An ambiguous name is refused rather than resolved to one of its matches.
    if (found.size() > 1)
        return fail(QString("The class name \"%1\" is registered by more than one library; use its ClassID")
                        .arg(classIdOrName));
    if (entry)
        *entry = found.first();
    return true;
}

QObject* QAxClassRegistry::createObject(const QString& classIdOrName) const
{
    QAxClassEntry entry;
    if (!find(classIdOrName, &entry))
        return nullptr;
    const QString name = QString("\"%1\" %2").arg(entry.className, idText(entry.classId));
    // This is checked from the file, so a non-creatable class never has its library loaded.
    if (!entry.creatable) {
        fail(QString("The class %1 is not creatable").arg(name));
        return nullptr;
    }
    QAxServerLibrary server(entry.library);
    if (!server.load()) {
        fail(server.errorString());
        return nullptr;
    }
    QAxFactory* factory = server.factory();
    // The class name recorded at registration must still be published by the library as it loads
    // now.
    const QMetaObject* metaObject = factory->metaObject(entry.className);
    if (!metaObject) {
        fail(QString("The library \"%1\" does not publish the class %2").arg(server.path(), name));
        return nullptr;
    }
    // A QApplication is made only when the process has no application object. An existing
    // non-widget QCoreApplication stays, and the next check refuses widget classes under it.
    QAxApplication::ensure();
    if (metaObject->inherits(&QWidget::staticMetaObject) && !qobject_cast<QApplication*>(QCoreApplication::instance())) {
        fail(QString("The class %1 is a widget and the process has no widget application").arg(name));
        return nullptr;
    }
    // The caller owns the object. On a null result the error is set, but null is still returned.
    QObject* object = factory->createObject(entry.className);
    if (!object)
        fail(QString("The library \"%1\" created no object of the class %2").arg(server.path(), name));
    return object;
}

QString QAxClassRegistry::errorString() const
{
    return m_error;
}
