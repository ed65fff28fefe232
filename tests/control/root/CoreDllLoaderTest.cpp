/*
 * Tests CoreDllLoader, which takes libcore.so only from the folder it is given, runs the library's
 * start with the arguments, hands out the resulting IfApp and unloads it again. LoadedCore
 * supplies a folder with a working core and checks whether a library is mapped into the process
 * and how many threads run. startRecord reads the file the fixture cores write when start runs,
 * which shows whether start ran and with which arguments. The three tests cover a full load and
 * unload, libraries that fail, and a decoy core that is reachable only through the library search
 * path.
 */
#include "ApplicationFolder.h"
#include "CoreDllLoader.h"
#include "IfApp.h"
#include "IfCmdLine.h"
#include "LoadedCore.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The fixture cores write the arguments of their start into this file of
// the folder they were started with.
QString startRecord(const QString& folder)
{
    // A missing file yields the empty string, which the tests read as "start never ran".
    QFile file(folder + "/start-called");
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

TEST(CoreDllLoader, StartsTheCoreOfTheApplicationFolderAndStopsItAgain)
{
    LoadedCore core;
    // The folder's core.ini and the arguments both reach core.
    {
        // The QSettings object has a block of its own, so its destructor writes core.ini before
        // load reads it.
        QSettings ini(core.folder() + "/core.ini", QSettings::IniFormat);
        ini.setValue("CORE/fromIni", "ini");
    }
    // The count is taken before the load, so the core's threads show as a rise, and their end
    // after unload shows as a return to this number.
    const int threadsBefore = LoadedCore::threadCount();
    ASSERT_TRUE(core.load({"-fromArgs", "args"}));
    EXPECT_TRUE(LoadedCore::isMapped(core.folder() + "/libcore.so"));
    EXPECT_GT(LoadedCore::threadCount(), threadsBefore);

    // app() must return the same pointer on every call and must answer a query for IfApp::IID with
    // itself.
    IfApp* app = core.loader().app();
    ASSERT_NE(nullptr, app);
    EXPECT_EQ(app, core.loader().app());
    void* out = nullptr;
    ASSERT_TRUE(app->query(IfApp::IID, &out));
    EXPECT_EQ(static_cast<void*>(app), out);
    // fromIni comes from the CORE group of core.ini and fromArgs from the arguments, so both
    // sources have to reach the core's command line.
    EXPECT_EQ("ini", app->cmdLine()->value("fromIni", QString()).toString());
    EXPECT_EQ("args", app->cmdLine()->value("fromArgs", QString()).toString());

    // Loaded once only: a second load leaves the first core alone.
    EXPECT_FALSE(core.loader().load(core.folder(), {"kov"}, 0));
    EXPECT_EQ(app, core.loader().app());

    core.loader().unload();
    EXPECT_FALSE(core.loader().isLoaded());
    EXPECT_EQ(nullptr, core.loader().app());
    EXPECT_EQ(threadsBefore, LoadedCore::settledThreadCount(threadsBefore));
    // Unloading twice does nothing.
    core.loader().unload();
}

TEST(CoreDllLoader, FailsAndUnloadsALibraryWithoutEntryOrWhoseStartFails)
{
    struct Case
    {
        const char* fixture;
        bool startCalled;
    };
    // noentry has no entry, so start never runs and leaves no record. startfails runs start, which
    // records "kov -x" and then fails.
    const Case cases[] = {
        {"noentry", false},
        {"startfails", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString library = dir.filePath("libcore.so");
        // Only the one fixture library is copied into a fresh folder, so the loader can find
        // nothing else there.
        ASSERT_TRUE(QFile::copy(QString(KOV_CONTROL_FIXTURE_DIR) + "/" + c.fixture + "/libcore.so", library));
        setApplicationFolder(dir.path());

        CoreDllLoader loader;
        EXPECT_FALSE(loader.load(dir.path(), {"kov", "-x"}, 0));
        EXPECT_FALSE(loader.isLoaded());
        EXPECT_EQ(nullptr, loader.app());
        // A failed load must also leave the library unmapped, not just report failure.
        EXPECT_FALSE(LoadedCore::isMapped(library));
        EXPECT_EQ(c.startCalled ? QString("kov -x") : QString(), startRecord(dir.path()));
        setApplicationFolder(QString());
    }
}

TEST(CoreDllLoader, NeverTakesACoreFromTheLibrarySearchPath)
{
    const QString decoyDir = QString(KOV_CONTROL_FIXTURE_DIR) + "/decoy";
    // CTest puts the decoy on this program's search path, where a load by
    // name finds it.
    ASSERT_TRUE(qEnvironmentVariable("LD_LIBRARY_PATH").split(':').contains(decoyDir));
    {
        // A load by the bare name goes through LD_LIBRARY_PATH, which shows that a search-path
        // load would reach the decoy. It is unloaded again first, so any later mapping of the
        // decoy could only come from the loader.
        QLibrary byName("core");
        ASSERT_TRUE(byName.load());
        EXPECT_TRUE(LoadedCore::isMapped(decoyDir));
        byName.unload();
        ASSERT_FALSE(LoadedCore::isMapped(decoyDir));
    }

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    setApplicationFolder(dir.path());
    CoreDllLoader loader;
    // The folder holds no libcore.so, so load must fail rather than fall back to the search path,
    // and no start record appears.
    EXPECT_FALSE(loader.load(dir.path(), {"kov"}, 0));
    EXPECT_FALSE(loader.isLoaded());
    EXPECT_FALSE(LoadedCore::isMapped(decoyDir));
    EXPECT_EQ(QString(), startRecord(dir.path()));
    setApplicationFolder(QString());
}
