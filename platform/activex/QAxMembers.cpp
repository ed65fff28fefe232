/*
 * Fixes, once per meta-object, the first method and property index a class publishes, then filters
 * the meta-object from those offsets. methods keeps public slots and invokables, events keeps
 * signals of any access, and the name lookups search only those lists.
 */
#include "QAxMembers.h"

#include "QAxClassInfo.h"

#include <QObject>

QAxMembers::QAxMembers(const QMetaObject* metaObject, const QString& toSuperClass)
    : m_metaObject(metaObject)
{
    const QMetaObject* last = metaObject;
    // Walks up from the class until it reaches the exposure class or just below QObject. For C
    // deriving from B deriving from QObject, an empty setting stops the walk at QObject and the
    // offsets are B's, so the members of B and C are published; "C" publishes only C's own
    // members, and "QObject" publishes all of them.
    for (const QMetaObject* c = metaObject; c; c = c->superClass()) {
        const bool isQObject = c == &QObject::staticMetaObject;
        if (isQObject && toSuperClass != QLatin1String("QObject") && c != metaObject)
            break;
        last = c;
        if (toSuperClass == QLatin1String(c->className()))
            break;
    }
    // A null meta-object leaves both offsets at zero, and the lists then stay empty.
    if (last) {
        m_methodOffset = last->methodOffset();
        m_propertyOffset = last->propertyOffset();
    }
}

QAxMembers::QAxMembers(const QMetaObject* metaObject)
    : QAxMembers(metaObject, QAxClassInfo::text(metaObject, "ToSuperClass"))
{
}

const QMetaObject* QAxMembers::metaObject() const
{
    return m_metaObject;
}

QVector<QMetaProperty> QAxMembers::properties() const
{
    QVector<QMetaProperty> result;
    if (!m_metaObject)
        return result;
    for (int i = m_propertyOffset; i < m_metaObject->propertyCount(); ++i)
        result.append(m_metaObject->property(i));
    return result;
}

QVector<QMetaMethod> QAxMembers::methods() const
{
    return collect([](const QMetaMethod& method) {
        const bool callable = method.methodType() == QMetaMethod::Slot || method.methodType() == QMetaMethod::Method;
        return callable && method.access() == QMetaMethod::Public;
    });
}

QVector<QMetaMethod> QAxMembers::events() const
{
    return collect([](const QMetaMethod& method) { return method.methodType() == QMetaMethod::Signal; });
}

QVector<QMetaMethod> QAxMembers::collect(const std::function<bool(const QMetaMethod&)>& accept) const
{
    QVector<QMetaMethod> result;
    if (!m_metaObject)
        return result;
    for (int i = m_methodOffset; i < m_metaObject->methodCount(); ++i) {
        const QMetaMethod method = m_metaObject->method(i);
        if (accept(method))
            result.append(method);
    }
    return result;
}

QMetaProperty QAxMembers::property(const QString& name) const
{
    for (const QMetaProperty& property : properties()) {
        if (name == QLatin1String(property.name()))
            return property;
    }
    return QMetaProperty();
}

QVector<QMetaMethod> QAxMembers::methods(const QString& name) const
{
    QVector<QMetaMethod> result;
    for (const QMetaMethod& method : methods()) {
        if (name == QLatin1String(method.name()))
            result.append(method);
    }
    return result;
}
