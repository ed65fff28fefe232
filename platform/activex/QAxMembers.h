#pragma once

#include "KovAxExport.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QString>
#include <QVector>

#include <functional>

struct QMetaObject;

// The members a class publishes to containers: those of the class and of its
// bases up to the exposure class ("ToSuperClass"), or of every base below
// QObject when the exposure class is empty or not a base. Methods are the
// public slots and invokables; signals are the events.
class KOVAX_EXPORT QAxMembers
{
public:
    QAxMembers(const QMetaObject* metaObject, const QString& toSuperClass);
    // The members by the class's own class info "ToSuperClass".
    explicit QAxMembers(const QMetaObject* metaObject);

    const QMetaObject* metaObject() const;
    QVector<QMetaProperty> properties() const;
    // Overloads that Qt adds for default arguments are included; they carry
    // the attribute QMetaMethod::Cloned.
    QVector<QMetaMethod> methods() const;
    QVector<QMetaMethod> events() const;

    QMetaProperty property(const QString& name) const;
    QVector<QMetaMethod> methods(const QString& name) const;

private:
    QVector<QMetaMethod> collect(const std::function<bool(const QMetaMethod&)>& accept) const;

    const QMetaObject* m_metaObject;
    int m_methodOffset = 0;
    int m_propertyOffset = 0;
};
