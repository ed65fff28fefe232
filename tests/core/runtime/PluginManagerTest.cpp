/*
 * Tests QCorePluginManager against a LogOnlyApp whose test log collects every step as "source |
 * text". FakePlugin is a built-in plug-in that logs its calls under "builtin <name>". It can be
 * set to fail init or to refuse IfPlugin. The fixture's step helper clears the log, runs one
 * action and returns what it logged. The tests cover loading the libraries of a folder, built-in
 * plug-ins mixed with loaded ones of the same name, lookup by name and interface, and a forked
 * child. The child checks that a library reachable only through the loader search path is never
 * loaded.
 */
#include "PluginTestSupport.h"

#include "IfPlugin.h"
#include "IfUnknownObject.h"
#include "QCorePluginManager.h"

#include <QFile>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

using namespace plugintest;

namespace {

// A built-in plug-in: logs its steps under "builtin <name>".
class FakePlugin final : public IfPlugin
{
public:
    // initResult false makes init fail. answersIfPlugin false makes query refuse IfPlugin.
    FakePlugin(const QString& name, TestLog& log, bool initResult = true, bool answersIfPlugin = true)
        : m_name(name.toStdWString()), m_log(log), m_initResult(initResult), m_answers(answersIfPlugin)
    {
    }

    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    const wchar_t* name() override { return m_name.c_str(); }
    bool init(IfApp*, const wchar_t* folder) override
    {
        record("init " + QString::fromWCharArray(folder));
        return m_initResult;
    }
    void start() override { record("start"); }
    void loadSettings() override { record("loadSettings"); }
    void saveSettings() override { record("saveSettings"); }
    void stop() override { record("stop"); }
    void exit() override { record("exit"); }

    // A null out answers false. Only IfPlugin is answered, and only when m_answers is set. Every
    // other id writes null and returns false.
    virtual bool _query(const Uuid& id, void** out)
    {
        if (!out)
            return false;
        *out = m_answers && id == IfPlugin::IID ? static_cast<IfPlugin*>(this) : nullptr;
        return *out != nullptr;
    }

private:
    // Logs under the source "builtin <name>" with an empty third field.
    void record(const QString& step) { m_log.add(step, "builtin " + QString::fromStdWString(m_name), QString()); }

    std::wstring m_name;
    // This references the app's log, so the plug-in must not outlive the fixture.
    TestLog& m_log;
    bool m_initResult;
    bool m_answers;
};

class PluginManager : public ::testing::Test
{
protected:
    // Runs one step and returns what it logged.
    QStringList step(const std::function<void()>& run)
    {
        // Discards whatever was logged before, so the return holds only run's entries.
        app.testLog.take();
        run();
        return app.testLog.take();
    }

    // Members are built in declaration order, so app exists before manager is built with it.
    LogOnlyApp app;
    QCorePluginManager manager{&app};
    AppFolder folder;
};

} // namespace

TEST_F(PluginManager, LibrariesOfTheFolderFollowEveryStepInNameOrder)
{
    // failing's init fails, nullobject's pluginObject returns null and noexport lacks
    // pluginObject, as the expected log below shows.
    for (const char* base : {"alpha", "beta", "failing", "nullobject", "noexport"})
        folder.addTestPlugin(base);
    // Passed over without a word: no library name, a folder, a link.
    folder.addFile("notes-plugin.txt", "not a library");
    // Neither a file without a library name, a folder nor a link may produce a log line.
    ASSERT_TRUE(QDir(folder.plugins()).mkdir("subplugin.so"));
    ASSERT_TRUE(QFile::link(testPlugin("decoy"), folder.plugin("liblinkplugin.so")));

    const QString init = "init " + folder.plugins();
    // Libraries are taken in file-name order. A failing init is logged by plug-in name, while an
    // export failure is logged by file name.
    EXPECT_EQ((QStringList{"alpha | " + init, "corePlugins | alpha: was successfully loaded",
                           "beta | " + init, "corePlugins | beta: was successfully loaded",
                           "failing | " + init, "corePlugins | failing: could not be initialized",
                           "corePlugins | libnoexportplugin.so: unable to resolve function pluginObject()",
                           "corePlugins | libnullobjectplugin.so: pluginObject() returned NULL"}),
              step([&] { manager.load(folder.plugins()); }));
    EXPECT_EQ((QStringList{"alpha", "beta"}), manager.names());
    EXPECT_TRUE(isLoaded(folder.plugin("libalphaplugin.so")));
    // The libraries that were turned down are unloaded again.
    for (const char* gone : {"libfailingplugin.so", "libnullobjectplugin.so", "libnoexportplugin.so"})
        EXPECT_FALSE(isLoaded(folder.plugin(gone))) << gone;
    // The link's target was never loaded through the link.
    EXPECT_FALSE(isLoaded(testPlugin("decoy")));

    struct Case
    {
        const char* what;
        std::function<void()> run;
        QStringList logged;
    };
    // start and loadSettings run in load order. saveSettings, stop and exit run in reverse, and
    // exit logs one "exited" line per plug-in.
    const Case cases[] = {
        {"startAll", [&] { manager.startAll(); }, {"alpha | start", "beta | start"}},
        {"loadSettingsAll", [&] { manager.loadSettingsAll(); }, {"alpha | loadSettings", "beta | loadSettings"}},
        {"saveSettingsAll", [&] { manager.saveSettingsAll(); }, {"beta | saveSettings", "alpha | saveSettings"}},
        {"stopAll", [&] { manager.stopAll(); }, {"beta | stop", "alpha | stop"}},
        {"exitAll",
         [&] { manager.exitAll(); },
         {"beta | exit", "corePlugins | beta: exited", "alpha | exit", "corePlugins | alpha: exited"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.logged, step(c.run)) << c.what;

    // After exitAll no plug-in is listed and both kept libraries are unloaded.
    EXPECT_TRUE(manager.names().isEmpty());
    EXPECT_FALSE(manager.isLoaded());
    EXPECT_FALSE(isLoaded(folder.plugin("libalphaplugin.so")));
    EXPECT_FALSE(isLoaded(folder.plugin("libbetaplugin.so")));
}

TEST_F(PluginManager, BuiltInPluginsInitFirstAndALaterPluginOfTheSameNameTakesThePlace)
{
    FakePlugin ovra("pluginCoreDeviceOvra", app.testLog);
    FakePlugin cmdClient("pluginCoreCmdClient", app.testLog);
    FakePlugin broken("broken", app.testLog, false);
    FakePlugin shy("shy", app.testLog, true, false);
    FakePlugin builtInBeta("beta", app.testLog);
    FakePlugin another("pluginCoreCmdClient", app.testLog);
    // Built-in plug-ins must be added before load.
    for (FakePlugin* plugin : {&ovra, &cmdClient, &broken, &shy, &builtInBeta})
        ASSERT_TRUE(manager.addPlugin(QString::fromWCharArray(plugin->name()), plugin));
    // A taken name and a null plug-in are both refused.
    EXPECT_FALSE(manager.addPlugin("pluginCoreCmdClient", &another)) << "the name is taken";
    EXPECT_FALSE(manager.addPlugin("nothing", nullptr));
    // libzalphaplugin.so calls itself "alpha" too and comes after libalphaplugin.so.
    for (const char* base : {"alpha", "beta", "zalpha"})
        folder.addTestPlugin(base);

    const QString init = "init " + folder.plugins();
    // Built-ins are initialised first, in name order rather than in the order they were added, and
    // then the libraries. Library beta replaces built-in beta. zalpha reports its name as alpha,
    // so it replaces the library alpha.
    EXPECT_EQ((QStringList{"builtin beta | " + init, "corePlugins | beta: was successfully loaded",
                           "builtin broken | " + init, "corePlugins | broken: could not be initialized",
                           "builtin pluginCoreCmdClient | " + init,
                           "corePlugins | pluginCoreCmdClient: was successfully loaded",
                           "builtin pluginCoreDeviceOvra | " + init,
                           "corePlugins | pluginCoreDeviceOvra: was successfully loaded",
                           "builtin shy | " + init, "corePlugins | shy: was successfully loaded",
                           "alpha | " + init, "corePlugins | alpha: was successfully loaded",
                           "beta | " + init, "corePlugins | beta: was successfully loaded",
                           "zalpha | " + init, "corePlugins | alpha: was successfully loaded"}),
              step([&] { manager.load(folder.plugins()); }));
    // After load, no plug-in can be added.
    EXPECT_FALSE(manager.addPlugin("late", &another)) << "no built-in joins after load";
    // A built-in whose init failed stays; the replaced ones are gone.
    EXPECT_EQ((QStringList{"alpha", "beta", "broken", "pluginCoreCmdClient", "pluginCoreDeviceOvra", "shy"}),
              manager.names());
    // The name now leads to the library beta.
    EXPECT_NE(&builtInBeta, manager.plugin("beta"));

    // The plug-in that answers no IfPlugin takes part in no step.
    EXPECT_EQ((QStringList{"zalpha | start", "beta | start", "builtin broken | start",
                           "builtin pluginCoreCmdClient | start", "builtin pluginCoreDeviceOvra | start"}),
              step([&] { manager.startAll(); }));
    // stopAll runs the start order backwards. zalpha is listed under the name "alpha", and shy is
    // skipped again.
    EXPECT_EQ((QStringList{"builtin pluginCoreDeviceOvra | stop", "builtin pluginCoreCmdClient | stop",
                           "builtin broken | stop", "beta | stop", "zalpha | stop"}),
              step([&] { manager.stopAll(); }));
    // zalpha's exit is logged as "alpha: exited", because the line uses the plug-in's name.
    EXPECT_EQ((QStringList{"builtin pluginCoreDeviceOvra | exit", "corePlugins | pluginCoreDeviceOvra: exited",
                           "builtin pluginCoreCmdClient | exit", "corePlugins | pluginCoreCmdClient: exited",
                           "builtin broken | exit", "corePlugins | broken: exited", "beta | exit",
                           "corePlugins | beta: exited", "zalpha | exit", "corePlugins | alpha: exited"}),
              step([&] { manager.exitAll(); }));
    // Every kept library goes, the replaced one's too.
    for (const char* file : {"libalphaplugin.so", "libbetaplugin.so", "libzalphaplugin.so"})
        EXPECT_FALSE(isLoaded(folder.plugin(file))) << file;
}

TEST_F(PluginManager, AnswersByNameInBothFormsAndOnlyForItsOwnInterfaces)
{
    FakePlugin builtIn("builtIn", app.testLog);
    ASSERT_TRUE(manager.addPlugin("builtIn", &builtIn));
    // Without a folder only the built-in plug-ins are initialised.
    EXPECT_EQ((QStringList{"builtin builtIn | init ", "corePlugins | builtIn: was successfully loaded"}),
              step([&] { manager.load(QString()); }));

    // The name is found both as a QString and as a wide string.
    EXPECT_EQ(&builtIn, manager.plugin("builtIn"));
    EXPECT_EQ(&builtIn, manager.plugin(L"builtIn"));
    EXPECT_EQ(nullptr, manager.plugin("builtin")) << "names are case-sensitive";
    // A null wide name finds nothing.
    EXPECT_EQ(nullptr, manager.plugin(static_cast<const wchar_t*>(nullptr)));
    // out starts non-null, so the checks below prove that failing queries clear it.
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_TRUE(manager.queryPlugin(L"builtIn", IfPlugin::IID, &out));
    EXPECT_EQ(static_cast<void*>(static_cast<IfPlugin*>(&builtIn)), out);
    // The plug-in refuses IfApp, and queryPlugin passes on that answer with out cleared.
    EXPECT_FALSE(manager.queryPlugin("builtIn", IfApp::IID, &out));
    EXPECT_EQ(nullptr, out);
    out = reinterpret_cast<void*>(0x1);
    EXPECT_FALSE(manager.queryPlugin("nobody", IfPlugin::IID, &out));
    EXPECT_EQ(nullptr, out);

    // The manager answers IfPluginManager and IfUnknownInterface, but not IfUnknownObject, and a
    // null out fails.
    EXPECT_TRUE(manager.query(IfPluginManager::IID, &out));
    EXPECT_EQ(static_cast<void*>(static_cast<IfPluginManager*>(&manager)), out);
    EXPECT_TRUE(manager.query(IfUnknownInterface::IID, &out));
    EXPECT_FALSE(manager.query(IfUnknownObject::IID, &out));
    EXPECT_FALSE(manager.query(IfPluginManager::IID, nullptr));
    // Exits the built-in while it is still alive, since it lives on this test's stack.
    manager.exitAll();
}

// The dynamic loader takes a name without a folder from the library search
// path. A plug-in there must never be loaded, even when "/coreplugins" holds
// a file of the same name that is no library. The search path is read when
// a process starts, so this test runs its check in a child of its own.
TEST(PluginManagerSearchPath, ALibraryOnTheSearchPathIsNeverLoaded)
{
    // Only the child has this variable set, and its value is the child's plug-in folder.
    const char* childFolder = std::getenv("KOV_PLUGIN_TEST_CHILD");
    if (childFolder) {
        // The child: the decoy on the search path is within reach by name...
        ASSERT_FALSE(isLoaded("libdecoyplugin.so"));
        LogOnlyApp app;
        QCorePluginManager manager(&app);
        // The folder holds a file named libdecoyplugin.so that is no library. It must be reported
        // as the only failure, and the decoy on the search path must stay unloaded.
        manager.load(QString::fromLocal8Bit(childFolder));
        EXPECT_TRUE(manager.names().isEmpty());
        EXPECT_EQ((QStringList{"corePlugins | libdecoyplugin.so: unable to resolve function pluginObject()"}),
                  app.testLog.take());
        EXPECT_FALSE(isLoaded("libdecoyplugin.so"));
        // ...as loading it by name here shows.
        void* byName = dlopen("libdecoyplugin.so", RTLD_LAZY);
        EXPECT_NE(nullptr, byName) << "the decoy was not on the search path";
        if (byName)
            dlclose(byName);
        // Tells the parent that the checks ran.
        QFile ran(QString::fromLocal8Bit(childFolder) + "/../child-ran");
        EXPECT_TRUE(ran.open(QIODevice::WriteOnly));
        return;
    }

    AppFolder folder;
    folder.addFile("libdecoyplugin.so", "no library, only its name");
    QTemporaryDir searchPath;
    ASSERT_TRUE(searchPath.isValid());
    ASSERT_TRUE(QFile::copy(testPlugin("decoy"), searchPath.filePath("libdecoyplugin.so")));

    // The child re-runs this very test binary.
    const std::string self = QFile::symLinkTarget("/proc/self/exe").toStdString();
    const std::string filter = "--gtest_filter=PluginManagerSearchPath.ALibraryOnTheSearchPathIsNeverLoaded";
    const std::string env1 = "LD_LIBRARY_PATH=" + searchPath.path().toStdString();
    const std::string env2 = "KOV_PLUGIN_TEST_CHILD=" + folder.plugins().toStdString();
    std::vector<std::string> environment = {env1, env2};
    // Copies the current environment but puts in its own LD_LIBRARY_PATH and child marker.
    for (const QString& entry : QProcessEnvironment::systemEnvironment().toStringList())
        if (!entry.startsWith("LD_LIBRARY_PATH=") && !entry.startsWith("KOV_PLUGIN_TEST_CHILD="))
            environment.push_back(entry.toStdString());
    std::vector<char*> envp;
    // execve needs mutable char pointers. They point into environment, which lives until the exec.
    for (std::string& entry : environment)
        envp.push_back(&entry[0]);
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>(filter.c_str()), nullptr};

    // fork and execve start a new process, so the loader reads the new search path at its start.
    const pid_t child = fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
        execve(self.c_str(), argv, envp.data());
        // Reached only if execve fails: _exit skips the parent's exit handlers in the copied
        // process.
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    // The child's test run exits with 0 only if all its checks passed.
    EXPECT_EQ(0, WEXITSTATUS(status)) << "the child's checks failed (its output is above)";
    // Without the marker, the child's checks did not run.
    EXPECT_TRUE(QFile::exists(folder.path() + "/child-ran"));
}
