#pragma once

#include "KovAxExport.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

class QMetaMethod;
class QObject;

// Calls a published member by name on an object or on an object it hands
// out: the target names a path of members that hand out objects (object
// properties, or slots and invokables without arguments that return one) and
// the member last. A method is called with the arguments converted to its
// parameter types; a property is read without arguments and written with
// one. Members that read a password (a name containing "password" that gives
// a value) are never offered.
class KOVAX_EXPORT QAxDynamicCall
{
public:
    explicit QAxDynamicCall(QObject* root);

    // The target's names, the member last (QAxCommand::parseTarget).
    bool invoke(const QStringList& target, const QVariantList& arguments, QVariant* result = nullptr);

    QString errorString() const;

private:
    bool callMember(QObject* object, const QString& name, const QVariantList& arguments, QVariant* result);
    bool callMethod(QObject* object, const QMetaMethod& method, const QVariantList& arguments, QVariant* result);
    bool fail(const QString& message);

    QObject* m_root;
    QString m_error;
};
