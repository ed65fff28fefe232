// The class registry against the fixture server library: what registering
// writes per class, that unregistering removes exactly those entries, and
// creation by ClassID or class name with its errors.
#include "AxFixturePaths.h"
#include "NestedSettingsValue.h"

#include "QAxClassRegistry.h"

#include <QFile>
#include <QObject>
#include <QScopedPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// One row per class the fixture library is expected to register: `section` is the settings group,
// which is the ClassID without braces, and `creatable` says whether createObject may make an
// instance.
struct ExpectedClass
{
    const char* section;
    const char* className;
    const char* interfaceId;
    const char* eventsId;
    bool creatable;
};

// Three classes, and only the first is creatable. Together with the foreign entry they account for
// the four groups counted after registering. kClasses[0] is also the section that the
// damaged-value test appends to.
const ExpectedClass kClasses[] = {
    {"8764D8BF-D948-4C32-A027-E452F8A1D305", "FixtureControl", "{15F09ACC-E4BC-4A72-A34F-29E6ECD04570}",
     "{D2BD7E6B-5E95-49FE-AF67-EDC38959BC86}", true},
    {"D43159C9-E67C-40A5-BE75-A1788A0762CE", "FixtureType", "{56FB918B-E179-4665-8ADE-8A77E45DF85A}",
     "{7AB35331-6B4B-4693-9199-9A3FAFFBB94A}", false},
    {"1C124ED2-C416-43BA-8A35-B1A5378AA65C", "FixtureVault", "{414C4992-EB27-45FE-9A18-C38D91A6C748}",
     "{03579646-C925-4F57-9AF3-AC4749874334}", false},
};

// A section no fixture class uses, standing for another library's registration, which registering
// and unregistering the fixture must leave alone.
const char* const kForeignSection = "0F0F0F0F-1111-2222-3333-444444444444";

// Each test gets a fresh temporary directory, so the registration file starts out absent;
// RefusesWhatIsNoServerLibrary relies on that to check that nothing was written.
class ClassRegistryTest : public ::testing::Test
{
protected:
    // The file is not created here, only named; it appears once something writes to it.
    QString file() const { return m_dir.filePath("classes.ini"); }

    // An entry another library wrote, which no operation here may touch.
    void writeEntry(const QString& section, const QString& className, const QString& library)
    {
        // The QSettings object writes to disk when it is destroyed at the end of this function, so
        // the entry is on disk before a registry opens the file.
        QSettings settings(file(), QSettings::IniFormat);
        settings.beginGroup(section);
        // Same shape as the registry's own entries: braces in the ClassID, none in the group name.
        settings.setValue("ClassID", '{' + section + '}');
        settings.setValue("Class", className);
        settings.setValue("Creatable", true);
        // The library path decides how creation treats the entry: a relative path such as
        // "lib/libRelative.so" is refused as not absolute.
        settings.setValue("Library", library);
    }

    QTemporaryDir m_dir;
};

TEST_F(ClassRegistryTest, RegisteringWritesEveryClassAndUnregisteringRemovesExactlyThose)
{
    // Written before the registry is constructed, so the registry finds it already in the file.
    writeEntry(kForeignSection, "Other", "/opt/other/libOther.so");
    QAxClassRegistry registry(file());
    // Twice: registering again replaces the library's entries.
    ASSERT_TRUE(registry.registerServer(fixtureLibrary())) << registry.errorString().toStdString();
    // The second registration must replace entries, not add copies, or the group count below would
    // exceed four.
    ASSERT_TRUE(registry.registerServer(fixtureLibrary())) << registry.errorString().toStdString();

    QSettings settings(file(), QSettings::IniFormat);
    // Four groups: the three in kClasses plus kForeignSection.
    EXPECT_EQ(settings.childGroups().size(), 4);
    for (const ExpectedClass& expected : kClasses) {
        SCOPED_TRACE(expected.className);
        settings.beginGroup(expected.section);
        EXPECT_EQ(settings.value("ClassID").toString(), QString("{%1}").arg(expected.section));
        EXPECT_EQ(settings.value("InterfaceID").toString(), expected.interfaceId);
        EXPECT_EQ(settings.value("EventsID").toString(), expected.eventsId);
        EXPECT_EQ(settings.value("Class").toString(), expected.className);
        EXPECT_EQ(settings.value("Creatable").toBool(), expected.creatable);
        EXPECT_EQ(settings.value("Library").toString(), fixtureLibrary());
        // The type library, AppID and library fields are the same in every class because all three
        // come from one library.
        EXPECT_EQ(settings.value("TypeLibID").toString(), "{4E198CD2-0D01-49FD-8028-9B0EFC5CDB65}");
        EXPECT_EQ(settings.value("TypeLibName").toString(), "axfixtureLib");
        EXPECT_EQ(settings.value("TypeLibVersion").toString(), "1.0");
        EXPECT_EQ(settings.value("AppID").toString(), "{00788467-1D30-4464-996F-054BB4FBFDC9}");
        // ProgID is "Fixture." followed by the class name, e.g. "Fixture.FixtureControl".
        EXPECT_EQ(settings.value("ProgID").toString(), QString("Fixture.%1").arg(expected.className));
        settings.endGroup();
    }

    ASSERT_TRUE(registry.unregisterServer(fixtureLibrary())) << registry.errorString().toStdString();
    // This QSettings object was opened before unregistering; sync reloads the file so the checks
    // below see what the registry wrote.
    settings.sync();
    EXPECT_EQ(settings.childGroups(), QStringList{kForeignSection});
    EXPECT_EQ(settings.value(QString(kForeignSection) + "/Class").toString(), "Other");
    // A null out pointer asks find only whether the class is known.
    EXPECT_FALSE(registry.find("FixtureControl", nullptr));
}

TEST_F(ClassRegistryTest, RefusesWhatIsNoServerLibrary)
{
    // A missing file, a relative path, and a real library that lacks the factory export each fail
    // with their own error.
    const struct
    {
        QString path;
        const char* error;
    } cases[] = {
        {m_dir.filePath("libMissing.so"), "does not exist"},
        {"libAxFixture.so", "is not absolute"},
        {layerLibrary(), "has no export kovAxCreateFactory"},
    };
    QAxClassRegistry registry(file());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_FALSE(registry.registerServer(c.path));
        EXPECT_TRUE(registry.errorString().contains(c.error)) << registry.errorString().toStdString();
    }
    // A failed registration leaves no file behind, not even an empty one.
    EXPECT_FALSE(QFile::exists(file()));
}

TEST_F(ClassRegistryTest, CreatesByClassIdOrClassName)
{
    QAxClassRegistry registry(file());
    ASSERT_TRUE(registry.registerServer(fixtureLibrary())) << registry.errorString().toStdString();
    // The same class named four ways: braced id, lowercase braced id, bare id and class name. Each
    // must resolve to the same control, so id lookup ignores case and braces.
    const QString names[] = {
        fixtureControlId(),
        QString(fixtureControlId()).toLower(),
        "8764D8BF-D948-4C32-A027-E452F8A1D305",
        "FixtureControl",
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QScopedPointer<QObject> object(registry.createObject(name));
        ASSERT_TRUE(object) << registry.errorString().toStdString();
        EXPECT_STREQ(object->metaObject()->className(), "FixtureControl");
        EXPECT_TRUE(object->isWidgetType());
    }
}

// The registration file is a settings file like any other: a value in it
// that Qt's reader cannot take is refused before Qt reads the file, and the
// classes still read.
TEST_F(ClassRegistryTest, AValueQtsReaderCannotTakeIsRefusedAndTheClassesStillRead)
{
    QAxClassRegistry registry(file());
    ASSERT_TRUE(registry.registerServer(fixtureLibrary())) << registry.errorString().toStdString();
    {
        QFile damaged(file());
        ASSERT_TRUE(damaged.open(QIODevice::Append));
        // The appended group repeats the control's section, so the value nested 30000 levels deep
        // sits among keys the registry reads.
        damaged.write(QByteArray("\n[") + kClasses[0].section + "]\nNote=" + nestedSettingsValue(30000) + "\n");
    }

    QAxClassEntry entry;
    // Lookup still succeeds, and it finds the library that registration wrote.
    ASSERT_TRUE(registry.find("FixtureControl", &entry)) << registry.errorString().toStdString();
    EXPECT_EQ(fixtureLibrary(), entry.library);
    // The Note key adds no class: still three entries.
    EXPECT_EQ(3, registry.entries().size());
    QFile mended(file());
    ASSERT_TRUE(mended.open(QIODevice::ReadOnly));
    // The refused line has been taken out of the file itself, not just skipped while reading.
    EXPECT_FALSE(mended.readAll().contains("Note="));
}

TEST_F(ClassRegistryTest, UnknownNonCreatableOrDamagedClassesGiveNone)
{
    QAxClassRegistry registry(file());
    ASSERT_TRUE(registry.registerServer(fixtureLibrary())) << registry.errorString().toStdString();
    // A relative library path, refused when the class is created rather than when the entry is
    // read.
    writeEntry("0A0A0A0A-1111-2222-3333-444444444444", "Relative", "lib/libRelative.so");
    // A second library claiming the class name "FixtureControl" makes lookup by that name
    // ambiguous.
    writeEntry("0B0B0B0B-1111-2222-3333-444444444444", "FixtureControl", "/opt/other/libOther.so");

    const struct
    {
        const char* name;
        const char* error;
    } cases[] = {
        {"NoSuchClass", "\"NoSuchClass\" is not registered"},
        {"{00000000-0000-0000-0000-000000000001}", "is not registered"},
        {"FixtureType", "\"FixtureType\" {D43159C9-E67C-40A5-BE75-A1788A0762CE} is not creatable"},
        {fixtureVaultId(), "\"FixtureVault\" {1C124ED2-C416-43BA-8A35-B1A5378AA65C} is not creatable"},
        {"Relative", "\"lib/libRelative.so\" is not absolute"},
        {"FixtureControl", "registered by more than one library"},
    };
    // Each case must give no object and leave an error that names the reason; for classes that are
    // not creatable, the error quotes both the name and the braced id.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QScopedPointer<QObject> object(registry.createObject(c.name));
        EXPECT_FALSE(object);
        EXPECT_TRUE(registry.errorString().contains(c.error)) << registry.errorString().toStdString();
    }
}

} // namespace
