/*
 * Carries out a call by name on a QObject through Qt's meta-object system. invoke calls every name
 * but the last without arguments, and each result must hold a QObject, on which the next name is
 * called. The last name gets the given arguments. callMember tries the methods of that name with a
 * fitting parameter count, then the property of that name, converting arguments with
 * convertArgument. callMethod packs the converted values into QGenericArguments and collects the
 * typed result. A member whose name contains "password" can be set but never read.
 */
#include "QAxDynamicCall.h"

#include "QAxMembers.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QMetaType>
#include <QObject>

#include <array>
#include <vector>

namespace {

// QMetaMethod::invoke takes at most ten generic arguments, which callMethod fills from a fixed
// array of this size.
const int kMaxArguments = 10;

bool readsPassword(const QString& name)
{
    // This is a case-insensitive substring test, so "setAdminPassword" and "passwordHint" both
    // count.
    return name.contains(QLatin1String("password"), Qt::CaseInsensitive);
}

QString typeText(int type)
{
    const char* name = QMetaType::typeName(type);
    return name ? QString::fromLatin1(name) : QStringLiteral("an unregistered type");
}

// The argument as the given type; false when it does not convert.
bool convertArgument(const QVariant& in, int type, QVariant* out)
{
    // A QVariant parameter takes the argument as it is, and so does a parameter whose type already
    // matches.
    if (type == QMetaType::QVariant || in.userType() == type) {
        *out = in;
        return true;
    }
    // Strings convert to bool strictly: only true, false, 1 or 0, ignoring blanks and case.
    // Anything else fails rather than going through QVariant's looser conversion.
    if (type == QMetaType::Bool && in.userType() == QMetaType::QString) {
        const QString text = in.toString().trimmed().toLower();
        if (text != QLatin1String("true") && text != QLatin1String("false") && text != QLatin1String("1")
            && text != QLatin1String("0"))
            return false;
        *out = QVariant(text == QLatin1String("true") || text == QLatin1String("1"));
        return true;
    }
    QVariant converted(in);
    // An unknown target type is refused before convert() is tried.
    if (type == QMetaType::UnknownType || !converted.convert(type))
        return false;
    *out = converted;
    return true;
}

QObject* objectOf(const QVariant& value)
{
    const int type = value.userType();
    // Only a QObject pointer, plain or of a registered QObject-subclass pointer type, yields an
    // object. A null pointer also ends the path.
    if (type != QMetaType::QObjectStar && !(QMetaType::typeFlags(type) & QMetaType::PointerToQObject))
        return nullptr;
    return *static_cast<QObject* const*>(value.constData());
}

} // namespace

QAxDynamicCall::QAxDynamicCall(QObject* root)
    : m_root(root)
{
}

QString QAxDynamicCall::errorString() const
{
    return m_error;
}

bool QAxDynamicCall::fail(const QString& message)
{
    m_error = message;
    return false;
}

bool QAxDynamicCall::invoke(const QStringList& target, const QVariantList& arguments, QVariant* result)
{
    if (!m_root)
        return fail(QStringLiteral("There is no object to call"));
    if (target.isEmpty())
        return fail(QStringLiteral("No member is named"));
    QObject* object = m_root;
    // For "app.connection.state", app is read on the root, connection on what it returned, and
    // state is called on that object.
    for (int i = 0; i + 1 < target.size(); ++i) {
        QVariant value;
        if (!callMember(object, target.at(i), QVariantList(), &value))
            return false;
        object = objectOf(value);
        if (!object) {
            // The message names the path up to the failing step, for example "app.connection".
            return fail(QString("\"%1\" hands out no object")
                            .arg(QStringList(target.mid(0, i + 1)).join('.')));
        }
    }
    QVariant value;
    if (!callMember(object, target.last(), arguments, &value))
        return false;
    if (result)
        *result = value;
    return true;
}

bool QAxDynamicCall::callMember(QObject* object, const QString& name, const QVariantList& arguments,
                                QVariant* result)
{
    const QAxMembers members(object->metaObject());
    const QString where = QString("%1.%2").arg(QLatin1String(object->metaObject()->className()), name);
    // Whether a member counts as a password is decided by its name alone, for methods and the
    // property alike.
    const bool password = readsPassword(name);

    const QVector<QMetaMethod> methods = members.methods(name);
    const QMetaProperty property = members.property(name);
    QString conversionError;
    // The first overload whose call succeeds wins. A conversion failure only moves on to the next
    // overload with the same count.
    for (const QMetaMethod& method : methods) {
        if (method.parameterCount() != arguments.size())
            continue;
        // An accessor whose result type is unknown to the meta-type system
        // leaves the call to the property of its name, which hands the
        // object out as a QObject.
        if (property.isValid() && method.returnType() == QMetaType::UnknownType)
            continue;
        // A password member is offered only as a method returning nothing, so it can be set but
        // not read. This refusal ends the search at once.
        if (password && method.returnType() != QMetaType::Void)
            return fail(QString("%1 reads a password and is not offered").arg(where));
        if (callMethod(object, method, arguments, result))
            return true;
        conversionError = m_error;
    }
    // If some overload had the right count but none accepted the arguments, the last reason is
    // reported and the property is never tried.
    if (!conversionError.isEmpty())
        return fail(QString("%1: %2").arg(where, conversionError));

    if (property.isValid()) {
        if (arguments.isEmpty()) {
            if (password)
                return fail(QString("%1 reads a password and is not offered").arg(where));
            *result = property.read(object);
            return true;
        }
        if (arguments.size() > 1)
            return fail(QString("%1 is a property and takes one value to write").arg(where));
        if (!property.isWritable())
            return fail(QString("%1 is a read-only property").arg(where));
        QVariant value = arguments.first();
        // An enum property is handed its value unconverted, and QMetaProperty::write resolves it.
        if (!property.isEnumType() && !convertArgument(arguments.first(), property.userType(), &value))
            return fail(QString("%1: the value does not convert to %2").arg(where, typeText(property.userType())));
        if (!property.write(object, value))
            return fail(QString("%1: the value was not accepted").arg(where));
        *result = QVariant();
        return true;
    }

    // Methods of that name exist, but none takes this many arguments. Overloads taking 1 and 2
    // called with 3 give "takes 1 or 2 arguments, 3 given".
    if (!methods.isEmpty()) {
        QStringList counts;
        for (const QMetaMethod& method : methods)
            counts << QString::number(method.parameterCount());
        return fail(QString("%1 takes %2 arguments, %3 given")
                        .arg(where, counts.join(" or "))
                        .arg(arguments.size()));
    }
    return fail(QString("%1 is not a published member").arg(where));
}

bool QAxDynamicCall::callMethod(QObject* object, const QMetaMethod& method, const QVariantList& arguments,
                                QVariant* result)
{
    if (arguments.size() > kMaxArguments)
        return fail(QString("at most %1 arguments can be passed").arg(kMaxArguments));
    // The generic arguments only point into values, so the vector is sized once up front and lives
    // until invoke returns.
    std::vector<QVariant> values(arguments.size());
    std::array<QGenericArgument, kMaxArguments> generic;
    const QList<QByteArray> typeNames = method.parameterTypes();
    for (int i = 0; i < arguments.size(); ++i) {
        const int type = method.parameterType(i);
        if (!convertArgument(arguments.at(i), type, &values[i])) {
            return fail(QString("argument %1 does not convert to %2").arg(i + 1).arg(typeText(type)));
        }
        // A variant parameter gets the variant itself, others its contents.
        const void* data = type == QMetaType::QVariant ? static_cast<const void*>(&values[i]) : values[i].constData();
        // QGenericArgument needs the type name from the method's signature alongside the data.
        generic[i] = QGenericArgument(typeNames.at(i).constData(), data);
    }

    const int returnType = method.returnType();
    // Without a registered return type no storage can be made for the result, so the call is not
    // attempted.
    if (returnType == QMetaType::UnknownType)
        return fail(QString("the result type %1 is not registered").arg(QLatin1String(method.typeName())));
    // The storage is filled by invoke, copied into the result and destroyed afterwards, whether
    // the call succeeded or not.
    void* storage = returnType == QMetaType::Void ? nullptr : QMetaType::create(returnType);
    const QGenericReturnArgument returnArgument = storage
        ? QGenericReturnArgument(method.typeName(), storage)
        : QGenericReturnArgument();
    // The unused entries of generic are default arguments, which invoke ignores beyond the
    // method's parameter count.
    const bool called = method.invoke(object, Qt::DirectConnection, returnArgument, generic[0], generic[1],
                                      generic[2], generic[3], generic[4], generic[5], generic[6], generic[7],
                                      generic[8], generic[9]);
    if (called && result) {
        // A QVariant result is unwrapped rather than nested inside another variant.
        if (!storage)
            *result = QVariant();
        else if (returnType == QMetaType::QVariant)
            *result = *static_cast<QVariant*>(storage);
        else
            *result = QVariant(returnType, storage);
    }
    if (storage)
        QMetaType::destroy(returnType, storage);
    if (!called)
        return fail(QStringLiteral("the call was refused"));
    return true;
}
