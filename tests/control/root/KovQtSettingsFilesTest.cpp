// Qt's own settings file for its dialogs, QtProject.conf, which Qt reads
// without the program's settings objects: a damaged value there is taken
// out with a log line as the control is made, before any dialog of it
// opens, and the profile editor's file dialog then opens with the file's
// other keys and closes.
#include "KovRootFixture.h"
#include "ModalDriver.h"
#include "NestedSettingsValue.h"
#include "QConnectionEditWidget.h"
#include "QKov.h"
#include "QtOwnSettingsFiles.h"
#include "SettingsTestFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QSettings>

#include <gtest/gtest.h>

TEST_F(KovRootTest, QtsOwnDialogSettingsAreCheckedBeforeTheControlsFileDialogReadsThem)
{
    // A configuration folder of the test's own: what the dialog writes as it
    // closes stays out of the display's home.
    const QString config = m_home.filePath("config");
    ASSERT_TRUE(QDir().mkpath(config));
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    const QString file = config + "/QtProject.conf";
    ASSERT_TRUE(
        writeSettingsTestFile(file, "[FileDialog]\nviewMode=List\nhistory=" + nestedSettingsValue(40000) + "\n"));

    {
        QKov kov(QCoreApplication::instance());
        const QStringList lines = coreLines(kov).filter("QtProject.conf");
        ASSERT_EQ(1, lines.size()) << qPrintable(coreLines(kov).join('\n'));
        EXPECT_TRUE(lines.first().contains("[FileDialog] history")) << qPrintable(lines.first());
        EXPECT_TRUE(lines.first().contains("taken out of the file")) << qPrintable(lines.first());
        EXPECT_FALSE(settingsTestFileBytes(file).contains("history"));
        // Where Qt's reader takes the dialog's settings from.
        EXPECT_EQ(file, QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName());

        QConnectionEditWidget editor(nullptr);
        QFileDialog::ViewMode shown = QFileDialog::Detail;
        ModalDriver<QFileDialog> driver([&shown](QFileDialog* dialog) {
            shown = dialog->viewMode();
            dialog->reject();
        });
        ASSERT_TRUE(QMetaObject::invokeMethod(&editor, "chooseImagePath"));
        EXPECT_EQ(1, driver.seen);
        EXPECT_EQ(QFileDialog::List, shown);
    }

    // What the dialog wrote as it closed passes the check as it is.
    const QByteArray written = settingsTestFileBytes(file);
    EXPECT_TRUE(written.contains("viewMode=List")) << written.constData();
    QStringList lines;
    QtOwnSettingsFiles::check({file}, [&lines](const QString& line) { lines << line; });
    EXPECT_TRUE(lines.isEmpty()) << qPrintable(lines.join('\n'));
    EXPECT_EQ(written, settingsTestFileBytes(file));
    qputenv("XDG_CONFIG_HOME", oldConfig);
}
