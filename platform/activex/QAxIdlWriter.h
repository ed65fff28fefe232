#pragma once

#include "KovAxExport.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

#include <functional>

class QAxFactory;
class QMetaMethod;
class QMetaProperty;
class QTextStream;

// The interface definition (IDL) of a server library's type library, written
// from the meta-objects of the factory's classes: per class a dispatch
// interface with its published properties, slots and invokables, an events
// interface with its signals, and the class itself.
class KOVAX_EXPORT QAxIdlWriter
{
public:
    explicit QAxIdlWriter(const QAxFactory& factory);

    // The IDL text; empty with errorString() when a class lacks its ids.
    QString write();
    QString errorString() const;

private:
    Q_DISABLE_COPY(QAxIdlWriter)

    void writeClass(QTextStream& out, const QString& key) const;
    void writeMethods(QTextStream& out, const QVector<QMetaMethod>& methods,
                      const std::function<bool(const char*)>& isTaken, int& id) const;
    void writeProperty(QTextStream& out, const QMetaProperty& property, int id) const;
    QString methodText(const QMetaMethod& method, int id) const;
    QString idlType(int typeId, const QByteArray& typeName) const;

    const QAxFactory& m_factory;
    QStringList m_keys;
    QSet<QString> m_classes;
    QString m_error;
};
