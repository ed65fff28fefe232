/*
 * Checks how QApp sets up its log: the fixed lines Core writes as the app initializes, starts,
 * stops and exits, and which log and settings folders a command line selects. TemporaryHome points
 * HOME at a temporary folder, so the default folders land inside it, and puts the previous value
 * back when it is destroyed.
 */
#include "IfSettingsManager.h"
#include "QApp.h"
#include "QCoreLog.h"
#include "CoreTestWait.h"
#include "CoreTestFiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Points HOME at a temporary folder for one test.
class TemporaryHome
{
public:
    // The old value is saved before HOME is overwritten, and the destructor restores it even when
    // the test fails.
    TemporaryHome() : m_saved(qgetenv("HOME")) { qputenv("HOME", m_dir.path().toLocal8Bit()); }
    ~TemporaryHome() { qputenv("HOME", m_saved); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_saved;
};

} // namespace

TEST(LogApp, StartAndStopAreLoggedFromCore)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString settings = dir.filePath("settings");
    {
        // The inner scope destroys the app before the file is read, because the exit lines are
        // written at destruction.
        QApp app(dir.path(), {"kov", "-log_path", dir.filePath("logs"), "-settings_path", settings}, 0);
        app.taskSchedulerThread()->start(QThread::InheritPriority);
        ASSERT_TRUE(coretest::waitUntil([&] { return app.isStarted(); }));
        app.stopTaskScheduler();
    }
    // Core's lines in the order the app writes them, including the framing rules and the settings
    // path in quotes.
    const QStringList texts = {
        "----------------------", " Core app initialized", "----------------------",
        "Starting core app ...", "Settings path: \"" + settings + "\"", "Core app started.",
        "Stopping core app ...", "Core app stopped ...",
        "-----------------", " Core app exited", "-----------------",
    };
    QByteArray expected;
    for (const QString& text : texts)
        expected += "| " + QByteArray(30, ' ') + " | Core                 | " + text.toLatin1() + "\r\n";
    // Core's own lines, without the time stamp (the plug-ins log under their ids).
    QByteArray found;
    // mid(20) skips the 20-character time stamp. Only lines with an empty id and address Core are
    // kept, since plug-ins log under their own ids.
    for (const QByteArray& line : coretest::readFile(dir.filePath("logs/log1.txt")).split('\n')) {
        if (!line.isEmpty() && line.mid(20).startsWith("| " + QByteArray(30, ' ') + " | Core "))
            found += line.mid(20) + "\n";
    }
    EXPECT_EQ(expected, found);
}

TEST(LogApp, FoldersFollowTheOptions)
{
    TemporaryHome home;
    QTemporaryDir appDir;
    ASSERT_TRUE(appDir.isValid());
    // Without an application name the data folder is the home folder + "/".
    const QString data = home.path() + "/";
    struct Case
    {
        const char* what;
        QStringList arguments;
        QString logFolder;
        QString settingsBase;
        int initializedIn;   // the file that got the first message
    };
    // A -log_path without a value falls back to the app folder's logs. A -log_size without a value
    // sets size 0, so the first message already rotates into file 2.
    const Case cases[] = {
        {"defaults", {}, home.path() + "/logs", data, 1},
        {"log_path without value", {"-log_path"}, appDir.path() + "/logs", data, 1},
        {"both given", {"-log_path", appDir.filePath("l"), "-settings_path", appDir.filePath("s")},
         appDir.filePath("l"), appDir.filePath("s"), 1},
        {"log_size 0 rotates before the first message", {"-log_path", appDir.filePath("z"), "-log_size"},
         appDir.filePath("z"), data, 2},
    };
    for (const Case& c : cases) {
        // Each case builds and destroys its own app in the loop's scope.
        QApp app(appDir.path(), QStringList{"kov"} + c.arguments, 0);
        // The cast reaches folder(), which the log interface returned by app.log() does not offer.
        auto* log = static_cast<QCoreLog*>(app.log());
        EXPECT_EQ(c.logFolder, log->folder()) << c.what;
        EXPECT_EQ(c.settingsBase, app.settingsManager()->basePath()) << c.what;
        EXPECT_TRUE(coretest::readFile(c.logFolder + QString("/log%1.txt").arg(c.initializedIn)).contains(" Core app initialized"))
            << c.what;
    }
}
