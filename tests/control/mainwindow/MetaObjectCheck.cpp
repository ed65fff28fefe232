/*
 * Checks, with gtest assertions, what a Qt meta-object declares beyond its superclass: its own
 * methods in declaration order, exactly one property with all five flags set, and four class-info
 * entries. Each helper subtracts the meta-object's offset so inherited members are left out. Each
 * helper asserts the count before indexing, so a count mismatch ends the helper instead of
 * indexing past the class's own entries.
 */
#include "MetaObjectCheck.h"

#include <QMetaObject>
#include <QMetaProperty>
#include <QUuid>

#include <gtest/gtest.h>

void expectOwnMethods(const QMetaObject& meta, const std::vector<ExpectedMethod>& methods)
{
    const int offset = meta.methodOffset();
    // ASSERT_EQ returns from this void helper on a mismatch, so the loop below only runs when the
    // expected list and the class's own methods have the same length.
    ASSERT_EQ(meta.methodCount() - offset, int(methods.size()));
    for (int i = 0; i < int(methods.size()); ++i) {
        // Every failure inside this iteration carries the expected signature, so a mismatch in a
        // long list points at the entry that differs.
        SCOPED_TRACE(methods[i].signature);
        const QMetaMethod method = meta.method(offset + i);
        EXPECT_EQ(method.methodSignature(), QByteArray(methods[i].signature));
        EXPECT_EQ(method.methodType(), methods[i].type);
        EXPECT_EQ(method.access(), methods[i].access);
        EXPECT_EQ(method.parameterNames(), methods[i].parameters);
        EXPECT_EQ(QByteArray(method.typeName()), QByteArray(methods[i].returnType));
    }
}

void expectOwnProperty(const QMetaObject& meta, const char* name, const char* typeName)
{
    ASSERT_EQ(meta.propertyCount() - meta.propertyOffset(), 1);
    const QMetaProperty property = meta.property(meta.propertyOffset());
    EXPECT_STREQ(property.name(), name);
    EXPECT_STREQ(property.typeName(), typeName);
    EXPECT_TRUE(property.isReadable());
    EXPECT_TRUE(property.isWritable());
    EXPECT_TRUE(property.isDesignable());
    EXPECT_TRUE(property.isScriptable());
    EXPECT_TRUE(property.isStored());
}

void expectContainerClassInfo(const QMetaObject& meta, const char* toSuperClass)
{
    const int offset = meta.classInfoOffset();
    ASSERT_EQ(meta.classInfoCount() - offset, 4);
    const char* names[] = {"ClassID", "InterfaceID", "EventsID", "ToSuperClass"};
    // Only the first three entries must hold GUIDs; QUuid built from text that does not parse is
    // null, so isNull catches a malformed ID. The fourth entry holds a class name and is compared
    // as text.
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(meta.classInfo(offset + i).name(), names[i]);
        EXPECT_FALSE(QUuid(meta.classInfo(offset + i).value()).isNull()) << names[i];
    }
    EXPECT_STREQ(meta.classInfo(offset + 3).name(), names[3]);
    EXPECT_STREQ(meta.classInfo(offset + 3).value(), toSuperClass);
}
