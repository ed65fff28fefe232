// The plug-in manager: the registry, loading a plug-in folder made of the
// fixture plug-ins (name clashes, failing set-up, objects without the plug-in
// interface, files that are not plug-ins) and the order of shutdown.
#include "QPluginManager.h"
#include "RootServiceFixture.h"
#include "TestSources.h"

#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QPointer>

namespace {

class PluginManagerTest : public RootServiceTest
{
protected:
    // The lines written with that source: "plugins" by the manager,
    // "fixture" by the fixture plug-ins.
    QStringList linesOf(const QString& id) const
    {
        QStringList lines;
        for (const TestAppLog::Line& line : m_kov.testLog.lines())
            if (line.id == id)
                lines << line.message;
        return lines;
    }
    QStringList managerLines() const { return linesOf("plugins"); }
    QStringList fixtureLines() const { return linesOf("fixture"); }
    // The plug-in folder: the fixture plug-ins, a symbolic link whose name
    // would be taken, and a text file named like a plug-in.
    QString makePluginFolder()
    {
        const QString folder = appFolder() + "/kovplugins";
        EXPECT_TRUE(QDir().mkpath(folder));
        const QStringList files = QDir(KOV_GUI_FIXTURE_DIR).entryList({"*.so"}, QDir::Files);
        // Six .so files directly in the fixture directory are required. Anything else means the
        // fixture build differs from what the load test's expected lines assume.
        EXPECT_EQ(6, files.size()) << files.join(", ").toStdString();
        for (const QString& file : files)
            EXPECT_TRUE(QFile::copy(QString(KOV_GUI_FIXTURE_DIR) + "/" + file, folder + "/" + file));
        EXPECT_TRUE(QFile::link(folder + "/f_hidden.so", folder + "/g_link_plugin.so"));
        writeFile("kovplugins/notes_plugin.txt", "not a library");
        return folder;
    }
};

} // namespace

TEST_F(PluginManagerTest, RegistryKeepsOneObjectPerNameAndOwnsIt)
{
    QPluginManager plugins;
    auto* first = new QObject;
    auto* second = new QObject;
    QPointer<QObject> watch(first);

    // A null object is refused and never listed.
    EXPECT_FALSE(plugins.registerObject("null", nullptr));
    EXPECT_TRUE(plugins.registerObject("service", first));
    // A name already taken is refused, and the first object stays registered.
    EXPECT_FALSE(plugins.registerObject("service", second));
    EXPECT_TRUE(plugins.registerObject("other", second));
    // Once registered, the object is a child of the manager, so the manager's QObject tree owns
    // it.
    EXPECT_EQ(&plugins, first->parent());
    // Names come back in registration order.
    EXPECT_EQ(QStringList({"service", "other"}), plugins.names());
    EXPECT_TRUE(plugins.isRegistered("service"));
    EXPECT_FALSE(plugins.isRegistered("null"));
    EXPECT_EQ(first, plugins.object("service"));
    EXPECT_EQ(nullptr, plugins.object("missing"));

    EXPECT_FALSE(plugins.unregisterObject("missing"));
    EXPECT_TRUE(plugins.unregisterObject("service"));
    // Unregistering deletes the object, which clears the QPointer.
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(QStringList({"other"}), plugins.names());

    // Reached by name from the container, and by interface.
    QObject* found = nullptr;
    // Both lookups work by name through the meta-object, the way a container reaches the manager.
    EXPECT_TRUE(QMetaObject::invokeMethod(&plugins, "object", Q_RETURN_ARG(QObject*, found),
                                          Q_ARG(QString, "other")));
    EXPECT_EQ(second, found);
    bool registered = false;
    EXPECT_TRUE(QMetaObject::invokeMethod(&plugins, "isRegistered", Q_RETURN_ARG(bool, registered),
                                          Q_ARG(QString, "other")));
    EXPECT_TRUE(registered);
    PluginManagerInterface* table = &plugins;
    // qt_metacast answers the interface's class name and its interface id with the same interface
    // pointer.
    EXPECT_EQ(table, plugins.qt_metacast("PluginManagerInterface"));
    EXPECT_EQ(table, plugins.qt_metacast("com.ordex.Kov.PluginManagerInterface/1.0"));
    EXPECT_EQ(&plugins, plugins.qt_metacast("QPluginManager"));
    expectComIdentity(plugins.metaObject(), "QPluginManager");
}

TEST_F(PluginManagerTest, LoadsTheFolderInNameOrderAndShutsDownInReverse)
{
    const QString folder = makePluginFolder();
    QPluginManager plugins;
    auto* builtin = new BuiltinService("builtin", true);
    auto* refusing = new BuiltinService("refusing", false);
    ASSERT_TRUE(plugins.registerObject("builtin", builtin));
    ASSERT_TRUE(plugins.registerObject("plainBuiltin", new QObject));
    plugins.object("plainBuiltin")->setObjectName("plainBuiltin");
    ASSERT_TRUE(plugins.registerObject("refusing", refusing));

    plugins.load(folder, &m_kov);

    EXPECT_EQ(folder, builtin->initFolder);
    // Registered services are set up first, in registration order, and then folder plug-ins in
    // file-name order. The clash line follows first's load, and only one first ends up among the
    // names.
    EXPECT_EQ(QStringList({
                  "builtin: was successfully loaded",
                  "plainBuiltin: was successfully loaded",
                  "refusing: init() returned false",
                  "first: was successfully loaded",
                  "Unable to add plugin: first",
                  "failing: init() returned false",
                  "plain: was successfully loaded",
                  "second: was successfully loaded",
              }),
              managerLines());
    // A built-in service that failed its set-up stays; a plug-in does not.
    EXPECT_EQ(QStringList({"builtin", "plainBuiltin", "refusing", "first", "plain", "second"}),
              plugins.names());
    // A plug-in whose init returns false is deleted at once, while the refusing built-in has no
    // deletion line and stays registered.
    EXPECT_EQ(QStringList({"first: init " + folder, "failing: init " + folder, "failing: deleted",
                           "second: init " + folder}),
              fixtureLines());
    EXPECT_EQ(&plugins, plugins.object("first")->parent());
    QPointer<QObject> plain(plugins.object("plain"));

    // Cleared so only unload's lines are compared.
    m_kov.testLog.clear();
    plugins.unload();
    // Exit runs in reverse of load order. The plain objects without the plug-in interface get no
    // exit line, yet refusing is still exited.
    EXPECT_EQ(QStringList({"second: exited", "first: exited", "refusing: exited", "builtin: exited"}),
              managerLines());
    // Each plug-in's exit runs before its deletion.
    EXPECT_EQ(QStringList({"second: exit", "second: deleted", "first: exit", "first: deleted"}), fixtureLines());
    EXPECT_TRUE(plain.isNull());
    EXPECT_TRUE(plugins.names().isEmpty());
}

TEST_F(PluginManagerTest, UnregisteringALoadedPluginDeletesItWithoutExit)
{
    const QString folder = makePluginFolder();
    QPluginManager plugins;
    plugins.load(folder, &m_kov);
    m_kov.testLog.clear();

    EXPECT_TRUE(plugins.unregisterObject("first"));
    // Unregistering deletes a loaded plug-in without calling its exit.
    EXPECT_EQ(QStringList({"first: deleted"}), fixtureLines());

    m_kov.testLog.clear();
    plugins.unload();
    // Only second is left to exit.
    EXPECT_EQ(QStringList({"second: exited"}), managerLines());
}

TEST_F(PluginManagerTest, WithoutAFolderOnlyTheRegisteredServicesAreSetUp)
{
    // An empty path and a path that does not exist must both leave only the registered services
    // set up.
    for (const QString& folder : {QString(), appFolder() + "/missing"}) {
        SCOPED_TRACE(folder.toStdString());
        // Each pass clears the shared log, or the previous pass's lines would be counted again.
        m_kov.testLog.clear();
        QPluginManager plugins;
        ASSERT_TRUE(plugins.registerObject("builtin", new BuiltinService("builtin", true)));
        plugins.load(folder, &m_kov);
        EXPECT_EQ(QStringList({"builtin: was successfully loaded"}), managerLines());
        EXPECT_EQ(QStringList({"builtin"}), plugins.names());
    }
}
