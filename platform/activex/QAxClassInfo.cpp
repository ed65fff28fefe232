/*
 * Looks a class info up by name on a meta-object and gives its value as Latin-1 text, or that text
 * parsed as a uuid.
 */
#include "QAxClassInfo.h"

#include <QMetaClassInfo>
#include <QMetaObject>

QString QAxClassInfo::text(const QMetaObject* metaObject, const char* name)
{
    if (!metaObject)
        return QString();
    const int index = metaObject->indexOfClassInfo(name);
    if (index < 0)
        return QString();
    return QString::fromLatin1(metaObject->classInfo(index).value());
}

QUuid QAxClassInfo::uuid(const QMetaObject* metaObject, const char* name)
{
    // Text that is not a uuid gives a null QUuid.
    return QUuid(text(metaObject, name));
}
