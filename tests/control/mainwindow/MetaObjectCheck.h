#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaMethod>

#include <vector>

struct QMetaObject;

// The members a class adds to its meta-object, compared in order with what
// the ActiveX container is told.
struct ExpectedMethod
{
    QMetaMethod::MethodType type;
    QMetaMethod::Access access;
    const char* signature;
    QList<QByteArray> parameters;
    const char* returnType;
};

void expectOwnMethods(const QMetaObject& meta, const std::vector<ExpectedMethod>& methods);
// One property of its own, of the type, readable, writable, designable,
// scriptable and stored.
void expectOwnProperty(const QMetaObject& meta, const char* name, const char* typeName = "QString");
// "ClassID", "InterfaceID", "EventsID" (valid GUIDs) and "ToSuperClass".
void expectContainerClassInfo(const QMetaObject& meta, const char* toSuperClass);
