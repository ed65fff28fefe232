// The settings files Qt itself reads: which they are, where Qt looks for
// them, and each through the check: what Qt and KDE write in them taken as
// it is, a damaged value taken out with a log line, and a file that cannot
// be mended named once more, since Qt reads it as it is.
#include "IniValueScan.h"
#include "NestedSettingsValue.h"
#include "QtOwnSettingsFiles.h"
#include "SettingsTestFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An environment variable set for a test and put back after it.
class ScopedVariable
{
public:
    ScopedVariable(const char* name, const QByteArray& value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedVariable()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

class QtOwnSettingsFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        for (const char* folder : {"config", "system", "program", "icons", "more-icons"})
            ASSERT_TRUE(QDir(m_dir.path()).mkpath(folder));
        m_log = [this](const QString& line) { m_lines << line; };
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    static void put(const QString& file, const QByteArray& text) { ASSERT_TRUE(writeSettingsTestFile(file, text)); }
    static QByteArray bytes(const QString& file) { return settingsTestFileBytes(file); }

    QTemporaryDir m_dir;
    ScopedVariable m_configHome{"XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("config"))};
    ScopedVariable m_configDirs{"XDG_CONFIG_DIRS", QFile::encodeName(m_dir.filePath("system"))};
    QStringList m_lines;
    SettingsFileCheck::Log m_log;
};

// QtProject.conf as Qt's file and colour dialogs leave it, written by Qt's
// own writer with the same keys and kinds of value.
QByteArray qtProjectAsQtWritesIt(const QString& file)
{
    {
        QSettings settings(file, QSettings::IniFormat);
        settings.beginGroup("FileDialog");
        settings.setValue("history", QStringList{"file:///home/op", "file:///home/op/plans"});
        settings.setValue("lastVisited", "file:///home/op/plans");
        settings.setValue("qtVersion", "5.15.8");
        settings.setValue("shortcuts", QStringList{"file:", "file:///home/op"});
        settings.setValue("sidebarWidth", 110);
        settings.setValue("treeViewHeader", QByteArray::fromHex("000000ff00000000000000010000000000000000"));
        settings.setValue("viewMode", "Detail");
        settings.endGroup();
        settings.setValue("Qt/filedialog", QByteArray::fromHex("000000ff00000001"));
        for (int i = 0; i < 16; ++i)
            settings.setValue(QString("Qt/customColors/%1").arg(i), 0xffffffffu - uint(i));
    }
    return settingsTestFileBytes(file);
}

} // namespace

TEST_F(QtOwnSettingsFilesTest, TheFilesAreThoseQtReadsWhereItLooksForThem)
{
    const QString program = path("program");
    {
        const ScopedVariable session("KDE_SESSION_VERSION", QByteArray());
        EXPECT_EQ(QStringList{program + "/qt.conf"}, QtOwnSettingsFiles::readAtStart(program));
    }
    {
        // KDE 4 keeps the file under other folders.
        const ScopedVariable session("KDE_SESSION_VERSION", "4");
        EXPECT_EQ(QStringList{program + "/qt.conf"}, QtOwnSettingsFiles::readAtStart(program));
    }
    {
        const ScopedVariable session("KDE_SESSION_VERSION", "5");
        EXPECT_EQ((QStringList{program + "/qt.conf", path("config/kdeglobals"), path("system/kdeglobals")}),
                  QtOwnSettingsFiles::readAtStart(program));
    }

    put(path("icons/hicolor/index.theme"), "[Icon Theme]\nName=Hicolor\n");
    ASSERT_TRUE(QDir().mkpath(path("icons/breeze")));
    put(path("more-icons/Adwaita/index.theme"), "[Icon Theme]\nName=Adwaita\n");
    EXPECT_EQ((QStringList{path("config/QtProject.conf"), path("system/QtProject.conf"),
                           path("icons/breeze/index.theme"), path("icons/hicolor/index.theme"),
                           path("more-icons/Adwaita/index.theme")}),
              QtOwnSettingsFiles::readByWidgets({path("icons"), ":/icons", path("more-icons"), path("none")}));

    // Where Qt's settings reader itself takes the dialogs' file from.
    EXPECT_EQ(path("config/QtProject.conf"),
              QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName());
}

// What Qt, KDE and icon themes write is taken as it is; a damaged value is
// taken out of each with one log line, the other keys staying.
TEST_F(QtOwnSettingsFilesTest, WhatTheyHoldIsTakenAndADamagedValueIsTakenOut)
{
    const QByteArray qtProject = qtProjectAsQtWritesIt(path("written.conf"));
    const struct
    {
        const char* file;
        QByteArray text;
        const char* section;
    } cases[] = {
        {"config/QtProject.conf", qtProject, "FileDialog"},
        {"system/QtProject.conf", qtProject, "Qt"},
        {"program/qt.conf", "[Paths]\nPrefix=/opt/kov\nPlugins=plugins\nTranslations=translations\n", "Paths"},
        {"config/kdeglobals",
         "[$Version]\nupdate_info=fonts_global.upd:Fonts_Global\n\n[Colors:Button]\nBackgroundNormal=239,240,241\n"
         "ForegroundNormal=35,38,39\n\n[General]\nColorScheme=Breeze\nName[de]=Brise\n"
         "font=Noto Sans,10,-1,5,50,0,0,0,0,0\nfixed=Hack,10,-1,5,50,0,0,0,0,0\n\n[Icons]\nTheme=breeze\n\n"
         "[KDE]\nSingleClick=false\nwidgetStyle=Breeze\nLookAndFeelPackage[$e]=org.kde.breeze.desktop\n",
         "KDE"},
        {"icons/hicolor/index.theme",
         "[Icon Theme]\nName=Hicolor\nComment=Fallback icon theme\nHidden=true\n"
         "Directories=16x16/actions,scalable/apps\n\n[16x16/actions]\nSize=16\nContext=Actions\nType=Threshold\n\n"
         "[scalable/apps]\nMinSize=1\nSize=128\nMaxSize=256\nContext=Applications\nType=Scalable\n",
         "16x16/actions"},
    };
    QStringList files;
    for (const auto& c : cases) {
        put(path(c.file), c.text);
        files << path(c.file);
    }
    QtOwnSettingsFiles::check(files, m_log);
    EXPECT_TRUE(m_lines.isEmpty()) << qPrintable(m_lines.join('\n'));
    for (const auto& c : cases)
        EXPECT_EQ(c.text, bytes(path(c.file))) << c.file;

    // The icon themes of this system, as they are.
    for (const QFileInfo& theme : QDir("/usr/share/icons").entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString index = theme.filePath() + "/index.theme";
        if (QFileInfo(index).isFile()) {
            EXPECT_TRUE(IniValueScan::refusals(bytes(index), index).isEmpty()) << qPrintable(index);
        }
    }

    const QByteArray deep = nestedSettingsValue(40000);
    for (const auto& c : cases) {
        QByteArray damaged = c.text;
        damaged.replace(QByteArray("[") + c.section + "]\n", QByteArray("[") + c.section + "]\nbroken=" + deep + "\n");
        ASSERT_NE(c.text, damaged) << c.file;
        put(path(c.file), damaged);
    }
    QtOwnSettingsFiles::check(files, m_log);
    ASSERT_EQ(int(std::size(cases)), m_lines.size()) << qPrintable(m_lines.join('\n'));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].file);
        EXPECT_TRUE(m_lines[i].contains(QDir::toNativeSeparators(path(cases[i].file)))) << qPrintable(m_lines[i]);
        EXPECT_TRUE(m_lines[i].contains("broken")) << qPrintable(m_lines[i]);
        EXPECT_TRUE(m_lines[i].contains("taken out of the file")) << qPrintable(m_lines[i]);
        EXPECT_EQ(cases[i].text, bytes(path(cases[i].file)));
    }
}

// A file the check may not change (its mode lets no one write it, root or
// not) is read by Qt itself as it is: the log says so.
TEST_F(QtOwnSettingsFilesTest, AFileThatCannotBeMendedIsNamedAsReadByQtAsItIs)
{
    const QString file = path("config/QtProject.conf");
    const QByteArray damaged = "[FileDialog]\nviewMode=Detail\nhistory=" + nestedSettingsValue(40000) + "\n";
    put(file, damaged);
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QtOwnSettingsFiles::check({file}, m_log);
    EXPECT_EQ(damaged, bytes(file));
    ASSERT_EQ(2, m_lines.size()) << qPrintable(m_lines.join('\n'));
    EXPECT_TRUE(m_lines[0].contains("[FileDialog] history")) << qPrintable(m_lines[0]);
    EXPECT_TRUE(m_lines[1].contains("is read by Qt itself, as it is")) << qPrintable(m_lines[1]);

    // A sound file that may not be changed is no matter: Qt reads it whole.
    m_lines.clear();
    const QString sound = path("system/QtProject.conf");
    put(sound, "[FileDialog]\nviewMode=Detail\n");
    ASSERT_TRUE(QFile::setPermissions(sound, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QtOwnSettingsFiles::check({sound}, m_log);
    EXPECT_TRUE(m_lines.isEmpty()) << qPrintable(m_lines.join('\n'));
}
