/*
 * Tests QCoreCmdLine, which builds a table of named options from the [CORE] group of core.ini in
 * the given application directory and from the argument list, with arguments winning. The first
 * argument is the program path and is skipped; load() fills the table. Values are read either as
 * QVariant with a default or as wide-character pointers. A last case checks that QApp offers the
 * same table.
 */
#include "IfUnknownObject.h"
#include "QApp.h"
#include "QCoreCmdLine.h"
#include "CoreTestFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cwchar>
#include <map>

namespace {

// What the table of options should hold afterwards: name -> value as text.
using Entries = std::map<QString, QString>;

// One argument case: a label for failures, the arguments after the program path, and the whole
// table expected.
struct ArgumentCase
{
    const char* what;
    QStringList arguments;   // after the program path
    Entries expected;
};

// contains is checked first, so absent names stay out of the map and the default text can show up
// only when a present name gives no value.
Entries entriesOf(QCoreCmdLine& cmdLine, const QStringList& candidates)
{
    Entries found;
    for (const QString& name : candidates) {
        if (cmdLine.contains(name))
            found[name] = cmdLine.value(name, QStringLiteral("<default>")).toString();
    }
    return found;
}

} // namespace

// A word starting with a dash names an option even when it is a number ("-5" names "5"). Only one
// dash is removed ("--x" names "-x"). The next plain word is its value; a plain word with no
// option before it goes to the empty name.
TEST(CmdLine, ArgumentsFormOptionsAndValues)
{
    const ArgumentCase cases[] = {
        {"option and value", {"-log_path", "logs2"}, {{"log_path", "logs2"}}},
        {"option without value before another", {"-a", "-b", "5"}, {{"a", ""}, {"b", "5"}}},
        {"second value goes to the empty name", {"-a", "5", "6"}, {{"a", "5"}, {"", "6"}}},
        {"value before any option", {"7"}, {{"", "7"}}},
        {"negative number names an option", {"-a", "-5"}, {{"a", ""}, {"5", ""}}},
        {"only the first dash goes", {"--x", "y"}, {{"-x", "y"}}},
        {"option as last argument", {"-log_size"}, {{"log_size", ""}}},
        {"later argument replaces earlier", {"-a", "1", "-a", "2"}, {{"a", "2"}}},
        {"lone dash names nothing", {"-", "v"}, {{"", "v"}}},
        {"nothing", {}, {}},
    };
    // The empty name and "-x" are candidates so that values without an option and double-dash
    // names are caught.
    const QStringList candidates = {"log_path", "log_size", "a", "b", "5", "-x", "x", ""};
    for (const ArgumentCase& c : cases) {
        // No core.ini exists under the nonexistent directory, so only the arguments fill the
        // table.
        QCoreCmdLine cmdLine("/nonexistent/app", QStringList{"/opt/kov/host"} + c.arguments);
        cmdLine.load();
        EXPECT_EQ(c.expected, entriesOf(cmdLine, candidates)) << c.what;
    }
}

TEST(CmdLine, ProgramPathIsNeverParsed)
{
    // Here "-a" is the first entry, so it is the program path and is skipped, leaving "b" as a
    // value of the empty name.
    QCoreCmdLine cmdLine("/nonexistent/app", {"-a", "b"});
    cmdLine.load();
    EXPECT_FALSE(cmdLine.contains(QStringLiteral("a")));
    EXPECT_TRUE(cmdLine.contains(QString()));   // "b" is a value without a name
    EXPECT_EQ(QVariant("b"), cmdLine.value(QString(), QVariant()));
}

// A present option with no value gives an empty QString, not the default 2097152, and toInt of
// that is 0.
TEST(CmdLine, EmptyValueIsNotTheDefault)
{
    QCoreCmdLine cmdLine("/nonexistent/app", {"kov", "-log_size"});
    cmdLine.load();
    const QVariant size = cmdLine.value("log_size", 2097152);
    EXPECT_EQ(QMetaType::QString, size.userType());
    EXPECT_EQ(0, size.toInt());
    EXPECT_EQ(QVariant(1), cmdLine.value("absent", 1));
}

// Names are matched exactly. A null or absent name gives nullptr, while a present option without a
// value gives an empty, non-null string.
TEST(CmdLine, WideNamesAndTexts)
{
    QCoreCmdLine cmdLine("/nonexistent/app", {"kov", "-log_size", "-path", "/d\u00e4ta/\U0001F600"});
    cmdLine.load();
    EXPECT_TRUE(cmdLine.contains(L"path"));
    EXPECT_FALSE(cmdLine.contains(L"PATH"));
    EXPECT_FALSE(cmdLine.contains(static_cast<const wchar_t*>(nullptr)));
    EXPECT_EQ(nullptr, cmdLine.value(L"absent"));
    EXPECT_EQ(nullptr, cmdLine.value(static_cast<const wchar_t*>(nullptr)));
    const wchar_t* empty = cmdLine.value(L"log_size");
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0u, std::wcslen(empty));
    const wchar_t* path = cmdLine.value(L"path");
    ASSERT_NE(nullptr, path);
    EXPECT_EQ(std::wstring(L"/d\u00e4ta/\U0001F600"), std::wstring(path));
    // The pointer stays put for as long as the command line lives.
    cmdLine.value(QStringLiteral("path"), QVariant());
    EXPECT_EQ(path, cmdLine.value(L"path"));
}

// Arguments override the file: log_path takes the argument's text, and a valueless
// -threadPoolThreads turns the file's 4 into an empty string.
TEST(CmdLine, FileGroupCoreIsReadAndArgumentsWin)
{
    QTemporaryDir appDir;
    ASSERT_TRUE(appDir.isValid());
    coretest::writeFile(appDir.path() + "/core.ini",
              "[CORE]\n"
              "log_path=/from/file\n"
              "LOG_SIZE=1000\n"
              "threadPoolThreads=4\n"
              "list=a, b, c\n"
              "nested\\key=1\n"
              "[OTHER]\n"
              "other=1\n");
    QCoreCmdLine cmdLine(appDir.path(), {"kov", "-log_path", "/from/arguments", "-threadPoolThreads"});
    cmdLine.load();

    EXPECT_EQ(QVariant("/from/arguments"), cmdLine.value("log_path", QVariant()));
    EXPECT_EQ(QVariant(""), cmdLine.value("threadPoolThreads", 16));
    // Names are exact: the upper-case key answers only to itself.
    EXPECT_FALSE(cmdLine.contains(QStringLiteral("log_size")));
    EXPECT_EQ(1000, cmdLine.value("LOG_SIZE", 0).toInt());
    // A list value keeps its list form; its text joins the parts.
    EXPECT_EQ(QStringList({"a", "b", "c"}), cmdLine.value("list", QVariant()).toStringList());
    EXPECT_EQ(std::wstring(L"a,b,c"), std::wstring(cmdLine.value(L"list")));
    // Neither nested keys nor other groups are options.
    for (const char* name : {"nested/key", "nested", "key", "other"})
        EXPECT_FALSE(cmdLine.contains(QString(name))) << name;
}

// query answers IfCmdLine, with the IfCmdLine base address, and IfUnknownInterface, but not
// IfUnknownObject, for which it writes null into out.
TEST(CmdLine, MissingFileAndNoArgumentsGiveAnEmptyTable)
{
    QCoreCmdLine cmdLine("/nonexistent/app", {"kov"});
    cmdLine.load();
    EXPECT_FALSE(cmdLine.contains(QString()));
    EXPECT_EQ(QVariant(17), cmdLine.value("refreshInterval", 17));

    void* out = nullptr;
    EXPECT_TRUE(cmdLine.query(IfCmdLine::IID, &out));
    EXPECT_EQ(static_cast<void*>(static_cast<IfCmdLine*>(&cmdLine)), out);
    EXPECT_TRUE(cmdLine.query(IfUnknownInterface::IID, &out));
    EXPECT_FALSE(cmdLine.query(IfUnknownObject::IID, &out));
    EXPECT_EQ(nullptr, out);
}

TEST(CmdLine, AppOffersItsOptions)
{
    QTemporaryDir appDir;
    ASSERT_TRUE(appDir.isValid());
    // QApp builds its own command line from the directory and arguments given here, so
    // archiveReadersCount reads 3 instead of the default 1.
    QApp app(appDir.path(), {"kov", "-archiveReadersCount", "3", "-log_path", appDir.filePath("logs")}, 0);
    IfCmdLine* cmdLine = app.cmdLine();
    ASSERT_NE(nullptr, cmdLine);
    EXPECT_EQ(3, cmdLine->value("archiveReadersCount", 1).toInt());
}
