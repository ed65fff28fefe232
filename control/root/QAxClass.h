#pragma once

#include "QAxClassInfo.h"
#include "QAxFactory.h"

#include <QMetaType>
#include <QStringList>

// The class factory of one published class T: it names the class, gives its
// meta-object and creates an instance with no parent (and no root) when the
// key is the class's name and the class is not marked "Creatable" = "no".
// Built with the library's type-library and application ids.
template <class T>
class QAxClass : public QAxFactory
{
public:
    QAxClass(const QUuid& typeLibId, const QUuid& appId)
        : QAxFactory(typeLibId, appId)
    {
    }

    // Makes "T*" known to the meta-type system, so that objects of the class
    // pass through slots and properties.
    static void registerPointerType() { qRegisterMetaType<T*>(); }

    QStringList featureList() const override
    {
        return {QString::fromLatin1(T::staticMetaObject.className())};
    }

    const QMetaObject* metaObject(const QString&) const override { return &T::staticMetaObject; }

    QObject* createObject(const QString& key) override
    {
        if (key != QLatin1String(T::staticMetaObject.className()))
            return nullptr;
        if (QAxClassInfo::text(&T::staticMetaObject, "Creatable").compare(QLatin1String("no"), Qt::CaseInsensitive) == 0)
            return nullptr;
        return new T(nullptr);
    }
};
