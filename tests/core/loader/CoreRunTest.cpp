// kov-corerun asked for help or given an option it does not know: it says
// how to use it and starts nothing, so no core touches the home folder.
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct RunCase
{
    const char* name;
    QStringList arguments;
    int exitCode;
    const char* error; // on standard error before the usage; null: none
};

void PrintTo(const RunCase& c, std::ostream* out)
{
    *out << c.name;
}

class CoreRunOptions : public ::testing::TestWithParam<RunCase>
{
};

} // namespace

TEST_P(CoreRunOptions, PrintsTheUsageAndStartsNothing)
{
    const RunCase& c = GetParam();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    run.setProcessEnvironment(environment);
    run.start(QString(KOV_APP_DIR) + "/kov-corerun", c.arguments);
    ASSERT_TRUE(run.waitForFinished(10000)) << qPrintable(run.errorString());
    EXPECT_EQ(QProcess::NormalExit, run.exitStatus());
    EXPECT_EQ(c.exitCode, run.exitCode());

    const QString out = QString::fromLocal8Bit(run.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(run.readAllStandardError());
    const QString& usage = c.error ? err : out;
    EXPECT_TRUE(usage.startsWith(c.error ? QString("kov-corerun: %1\nusage: kov-corerun ").arg(c.error)
                                         : QString("usage: kov-corerun ")))
        << qPrintable(usage);
    EXPECT_TRUE(usage.contains("--ovra-port PORT"));
    EXPECT_TRUE((c.error ? out : err).isEmpty()) << qPrintable(c.error ? out : err);
    // Core never ran: no log, no settings, nothing in the home folder.
    EXPECT_TRUE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CoreRunOptions,
    ::testing::Values(RunCase{"Help", {"--help"}, 0, nullptr},
                      RunCase{"ShortHelpAfterOtherOptions", {"--seconds", "1", "-log_path", "/tmp", "-h"}, 0, nullptr},
                      RunCase{"UnknownOption", {"--sekonds", "1"}, 2, "unknown option --sekonds"},
                      RunCase{"MissingValue", {"--seconds"}, 2, "--seconds needs a value"},
                      RunCase{"PortOutOfRange", {"--ovra-port", "70000"}, 2,
                              "--ovra-port needs a number from 1 to 65535, not \"70000\""},
                      RunCase{"NotANumber", {"--ovra-cameras", "four"}, 2,
                              "--ovra-cameras needs a number from 0 to 32, not \"four\""}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });
