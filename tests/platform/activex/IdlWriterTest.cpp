// The interface definition written from the fixture's meta-objects: the
// library's name, version and locale, and per class which members are
// published: a "ToSuperClass" class its own only, the control widget its
// inherited widget members too, never those of QObject.
#include "AxFixturePaths.h"

#include "QAxFactory.h"
#include "QAxIdlWriter.h"
#include "QAxServerLibrary.h"

#include <QObject>

#include <gtest/gtest.h>

namespace {

// The text of one block, from its heading to its closing brace.
QString block(const QString& idl, const QString& heading)
{
    // Requiring the newline after the heading keeps "dispinterface IFixtureControl" from matching
    // the start of "dispinterface IFixtureControlEvents"; a heading that is not found gives an
    // empty string, which the caller treats as a missing block.
    const int start = idl.indexOf(heading + '\n');
    if (start < 0)
        return QString();
    // The block ends at the first tab-indented closing brace after the heading; if there is none,
    // indexOf gives -1, the length goes negative and mid returns everything to the end.
    return idl.mid(start, idl.indexOf("\t};", start) - start);
}

TEST(IdlWriterTest, PublishesEachClassWithItsOwnMembers)
{
    QAxServerLibrary server(fixtureLibrary());
    ASSERT_TRUE(server.load()) << server.errorString().toStdString();
    QAxIdlWriter writer(*server.factory());
    const QString idl = writer.write();
    // An empty text means the writer failed, and its errorString says why.
    ASSERT_FALSE(idl.isEmpty()) << writer.errorString().toStdString();

    // The library's attributes must appear in exactly this order and indentation, followed by its
    // name and opening brace.
    for (const char* header : {"\tuuid(4E198CD2-0D01-49FD-8028-9B0EFC5CDB65),\n\tversion(1.0),\n\tlcid(0x409),",
                               "library axfixtureLib\n{"})
        EXPECT_TRUE(idl.contains(header)) << header;

    // Each case names one block and the substrings that must and must not appear inside it, so a
    // member found only in another block does not count.
    const struct
    {
        const char* heading;
        QStringList present;
        QStringList absent;
    } cases[] = {
        {"dispinterface IFixtureControl",
         {"] int counter;", ", readonly] IDispatch* vault;", "] BSTR windowTitle;", "] VARIANT_BOOL enabled;",
          "] IFixtureType* type();", "] int add([in] int a, [in] int b);", "] void reset([in] int counter);",
          "] void hide();", "] VARIANT_BOOL close();", "// not published, the name is taken: vault()"},
         {"objectName", "deleteLater", "void reset();"}},
        {"dispinterface IFixtureControlEvents",
         {"] void counterChanged([in] int counter);", "customContextMenuRequested(", "windowTitleChanged("},
         {"destroyed", "objectNameChanged"}},
        {"dispinterface IFixtureType",
         {"[id(1)] int level;", "] BSTR describe([in] BSTR prefix);", "] void raiseLevel();"},
         {"baseSlot", "hiddenSlot", "objectName", "deleteLater"}},
        {"dispinterface IFixtureTypeEvents", {"[id(1)] void levelChanged([in] int level);"}, {"baseSignal", "destroyed"}},
        {"dispinterface IFixtureVault", {"] BSTR owner;", "] void setPassword([in] BSTR password);"}, {"objectName"}},
    };
    // An ASSERT inside the loop ends the whole test at the first missing block; SCOPED_TRACE tags
    // every failure with the heading being checked.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heading);
        const QString text = block(idl, c.heading);
        ASSERT_FALSE(text.isEmpty());
        for (const QString& member : c.present)
            EXPECT_TRUE(text.contains(member)) << member.toStdString() << "\n" << text.toStdString();
        for (const QString& member : c.absent)
            EXPECT_FALSE(text.contains(member)) << member.toStdString();
    }

    // Only the control's coclass is expected to carry the control attribute, followed by its class
    // id.
    EXPECT_TRUE(idl.contains("\t\tcontrol,\n\t\thelpstring(\"FixtureControl Class\"),\n"
                             "\t\tuuid(8764D8BF-D948-4C32-A027-E452F8A1D305)\n\t]\n\tcoclass FixtureControl\n"));
    // The other two classes are published as not creatable, each with its interface as default and
    // its events interface as the default source.
    for (const char* type : {"FixtureType", "FixtureVault"}) {
        EXPECT_TRUE(idl.contains(QString("\t\tnoncreatable,\n\t\thelpstring(\"%1 Class\"),").arg(type))) << type;
        EXPECT_TRUE(idl.contains(QString("\t\t[default] dispinterface I%1;\n"
                                         "\t\t[default, source] dispinterface I%1Events;")
                                     .arg(type)))
            << type;
    }
}

// A class without its ids cannot be described.
class BareFactory : public QAxFactory
{
public:
    // Fresh random ids go to the base constructor, so the only thing this factory lacks is a class
    // id for its class.
    BareFactory()
        : QAxFactory(QUuid::createUuid(), QUuid::createUuid())
    {
    }
    QStringList featureList() const override { return {"QObject"}; }
    QObject* createObject(const QString&) override { return nullptr; }
    // The one feature is described by QObject's own meta-object, which declares no class id.
    const QMetaObject* metaObject(const QString&) const override { return &QObject::staticMetaObject; }
};

TEST(IdlWriterTest, RefusesAClassWithoutIds)
{
    BareFactory factory;
    QAxIdlWriter writer(factory);
    // Writing gives nothing at all rather than a partial text, and the error names the class in
    // quotes together with the reason.
    EXPECT_TRUE(writer.write().isEmpty());
    EXPECT_TRUE(writer.errorString().contains("\"QObject\"")) << writer.errorString().toStdString();
    EXPECT_TRUE(writer.errorString().contains("has no valid ClassID")) << writer.errorString().toStdString();
}

} // namespace
