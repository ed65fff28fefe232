#pragma once

#include "KovAxExport.h"
#include "QAxClassEntry.h"

#include <QList>
#include <QString>
#include <QtGlobal>

class QCheckedSettings;
class QObject;
class QSettings;

// The registration file (INI) of the server libraries' classes, one entry per
// class under its ClassID, read by Qt only once it passed the stored-value
// check. Registering a library records each of its classes;
// unregistering removes exactly the entries of that library. Objects are
// created through the registry: the entry names the library, loaded by its
// absolute path, whose factory list creates the object.
class KOVAX_EXPORT QAxClassRegistry
{
public:
    explicit QAxClassRegistry(const QString& file);

    QString file() const;

    bool registerServer(const QString& libraryPath);
    bool unregisterServer(const QString& libraryPath);

    // The entry of a ClassID (any case, braces optional) or of a class name.
    bool find(const QString& classIdOrName, QAxClassEntry* entry) const;
    QList<QAxClassEntry> entries() const;

    // A new object of a registered creatable class, owned by the caller;
    // none with errorString() otherwise. Makes the application object first
    // when the process has none.
    QObject* createObject(const QString& classIdOrName) const;

    QString errorString() const;

private:
    Q_DISABLE_COPY(QAxClassRegistry)

    static QString sectionOf(const QUuid& classId);
    static QAxClassEntry readEntry(QSettings& settings, const QString& section);
    static void writeEntry(QSettings& settings, const QAxClassEntry& entry);
    static void removeLibrary(QSettings& settings, const QString& library);
    bool finish(QCheckedSettings& settings) const;
    bool fail(const QString& message) const;

    QString m_file;
    mutable QString m_error;
};
