#include "ItemFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

using namespace schedtest;

namespace {

class StartProgramTest : public ItemFixture
{
protected:
    void SetUp() override
    {
        ItemFixture::SetUp();
        ASSERT_TRUE(m_out.isValid());
        action = addAction("SchedulerStartProgram");
        ASSERT_FALSE(action.isEmpty());
    }

    int setProgram(const QString& program, const QStringList& arguments)
    {
        return send<IfSetStartProgram>("SetStartProgram", {Task, action, program, arguments});
    }

    static QString program(const char* name)
    {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        return path;
    }

    // The files the started programs made, once there are `count` of them
    // (or the time is up).
    QStringList waitForFiles(int count)
    {
        QElapsedTimer timer;
        timer.start();
        QStringList files;
        while (timer.elapsed() < 20000) {
            files = QDir(m_out.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
            if (files.size() >= count)
                break;
            QThread::msleep(10);
        }
        return files;
    }

    QStringList startLines()
    {
        QStringList lines;
        for (const QString& line : h.logLines())
            if (line.contains("Scheduler") && line.contains("program"))
                lines.append(line);
        return lines;
    }

    QString out() const { return m_out.path(); }

    QString action;

private:
    QTemporaryDir m_out;
};

// The stored arguments reach the program one by one, as they are: a shell
// would split this one into several commands and files.
TEST_F(StartProgramTest, ProgramGetsItsArgumentsAsStoredWithoutAShell)
{
    const QString touch = program("touch");
    if (touch.isEmpty())
        GTEST_SKIP() << "no touch";
    const QString name = "marker a b; touch injected | $(touch injected2) `x` \"q\" 'r' *";
    ASSERT_EQ(setProgram(touch, {out() + "/" + name}), Succeeded);
    EXPECT_EQ(actionText(action), "Start program: " + touch);
    // From the settings, as after a restart.
    h.disconnect();
    h.connect();
    const auto answer = get<IfGetStartProgram>("GetStartProgram", {Task, action});
    EXPECT_EQ(answer.programName, touch);
    EXPECT_EQ(answer.programArgs, QStringList({out() + "/" + name}));

    pulse(true);
    EXPECT_EQ(waitForFiles(1), QStringList({name}));
    const QStringList lines = startLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains("\"task.001\"")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("\"" + action + "\"")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("started, pid")) << lines[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists("injected"));
    EXPECT_FALSE(QFileInfo::exists("injected2"));
}

// One new process per activation; ending the task starts nothing.
TEST_F(StartProgramTest, EveryActivationStartsTheProgramOnce)
{
    const QString mktemp = program("mktemp");
    if (mktemp.isEmpty())
        GTEST_SKIP() << "no mktemp";
    ASSERT_EQ(setProgram(mktemp, {out() + "/run.XXXXXX"}), Succeeded);
    for (int run = 0; run < 3; ++run) {
        pulse(true);
        pulse(false);
    }
    EXPECT_EQ(waitForFiles(3).size(), 3);
    EXPECT_EQ(startLines().size(), 3);
    // A one-shot run starts it too.
    h.scheduler()->task(Task)->trigger(0);
    EXPECT_EQ(waitForFiles(4).size(), 4);
}

TEST_F(StartProgramTest, MissingOrFailingProgramsAreLoggedOrSkipped)
{
    // Not configured: nothing starts and nothing is logged.
    EXPECT_EQ(actionText(action), "(item not configured)");
    pulse(true);
    pulse(false);
    EXPECT_TRUE(startLines().isEmpty());

    // A program that cannot start is logged as such; control characters of
    // the name stay inside the one line (escaped by the scheduler, and that
    // escape's backslash by the log).
    ASSERT_EQ(setProgram(out() + "/no such program\nforged line", {"x"}), Succeeded);
    pulse(true);
    const QStringList lines = startLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains("failed to start")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("program\\\\x0aforged")) << lines[0].toStdString();
    EXPECT_EQ(h.logLines().filter("forged").size(), 1);

    // Emptied again: not configured.
    pulse(false);
    ASSERT_EQ(setProgram(QString(), {}), Succeeded);
    EXPECT_EQ(actionText(action), "(item not configured)");
    pulse(true);
    EXPECT_EQ(startLines().size(), 1);
}

} // namespace
