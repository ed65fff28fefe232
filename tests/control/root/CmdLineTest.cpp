/*
 * Checks that QCmdLine merges the "KOV" group of kov.ini in the application folder with the
 * command line into one hash of option names and values, and that value() falls back to its
 * default only for absent names. OptionFolder writes that file into a fresh temporary folder and
 * points the application folder at it for one case, so load() has to run while that object lives.
 * The table test checks both options() and value() for each case. The second test covers defaults,
 * empty values for bare options, and skipping the first argument as the program path.
 */
#include "ApplicationFolder.h"
#include "QCmdLine.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The option file's group "KOV" in a temporary application folder, for the
// life of one case.
class OptionFolder
{
public:
    // The ini file is written only when there are options, so the empty case tests a folder with
    // no kov.ini at all. The QSettings object ends with the if block, and its destructor writes
    // the file before any load reads it.
    explicit OptionFolder(const QVariantHash& options)
    {
        if (!options.isEmpty()) {
            QSettings file(m_dir.path() + "/kov.ini", QSettings::IniFormat);
            file.beginGroup("KOV");
            for (auto it = options.constBegin(); it != options.constEnd(); ++it)
                file.setValue(it.key(), it.value());
        }
        setApplicationFolder(m_dir.path());
    }
    // Resetting to an empty folder stops a later case from reading this case's deleted folder.
    ~OptionFolder() { setApplicationFolder(QString()); }

    bool isValid() const { return m_dir.isValid(); }

private:
    QTemporaryDir m_dir;
};

} // namespace

TEST(CmdLine, FileThenArgumentsMakeOneTableOfNamedValues)
{
    // An option given without a value is expected to hold the empty string, so present marks
    // "given, no value".
    const QString present("");
    struct Case
    {
        const char* what;
        QVariantHash file;
        QStringList arguments;
        QVariantHash expected;
    };
    // In the third case "-5" begins with a dash, so it becomes an option named "5" and level stays
    // empty. In the sixth case "--x" loses one dash and becomes the name "-x", while a lone "-"
    // gives the empty name, which then takes "z". Values read from the file are expected back as
    // strings, e.g. 12 as "12".
    const Case cases[] = {
        {"options without and with a value", {}, {"-server", "-settings_path", "D:/x"},
         {{"server", present}, {"settings_path", "D:/x"}}},
        {"the command line wins over the file", {{"refreshInterval", 25}, {"presets", 12}},
         {"-refreshInterval", "40"}, {{"refreshInterval", "40"}, {"presets", "12"}}},
        {"a value cannot begin with a dash", {}, {"-level", "-5"}, {{"level", present}, {"5", present}}},
        {"a value without option lands under the empty name", {}, {"stray", "-a", "1", "loose"},
         {{"", "loose"}, {"a", "1"}}},
        {"an option given twice keeps the last value", {}, {"-a", "1", "-a", "2", "-b", "x", "-b"},
         {{"a", "2"}, {"b", present}}},
        {"one dash is taken off", {}, {"--x", "y", "-", "z"}, {{"-x", "y"}, {"", "z"}}},
        {"names are compared exactly", {{"Server", "file"}}, {"-server"},
         {{"Server", "file"}, {"server", present}}},
        {"nothing at all", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OptionFolder folder(c.file);
        ASSERT_TRUE(folder.isValid());
        QCmdLine cmdLine;
        // The first element is taken as the program path and never parsed, so the case arguments
        // follow it.
        cmdLine.load(QStringList{"/usr/bin/kovhost"} + c.arguments);
        EXPECT_EQ(c.expected, cmdLine.options());
        // Every expected name is present, so value() must return the stored value and never the
        // "default" passed here.
        for (auto it = c.expected.constBegin(); it != c.expected.constEnd(); ++it)
            EXPECT_EQ(it.value(), cmdLine.value(it.key(), "default"));
    }
}

TEST(CmdLine, ReadersGetTheirDefaultsForMissingOptionsButEmptyValuesWhenPresent)
{
    OptionFolder folder({});
    QCmdLine cmdLine;
    cmdLine.load({"/usr/bin/kovhost", "-guitrace"});
    EXPECT_EQ(17, cmdLine.value("refreshInterval", 17).toInt());
    EXPECT_EQ(QVariant(true), cmdLine.value("showInputContexInfo", true));
    // guitrace was given without a value, so value() yields the empty string, not the default.
    EXPECT_EQ(QString(""), cmdLine.value("guitrace", "default").toString());
    EXPECT_TRUE(cmdLine.options().contains("guitrace"));
    EXPECT_FALSE(cmdLine.options().contains("server"));

    // The program's own path is never an option, whatever it looks like.
    QCmdLine dashed;
    // The only element is the program path, so it is skipped even though it begins with a dash.
    dashed.load({"-program"});
    EXPECT_TRUE(dashed.options().isEmpty());
}
