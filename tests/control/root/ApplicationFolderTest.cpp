#include "ApplicationFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Linked into a test program, the control's objects were loaded with the
// program itself, so their folder is the program's.
TEST(ApplicationFolder, IsTheFolderTheCodeWasLoadedFromUnlessATestSetsIt)
{
    setApplicationFolder(QString());
    EXPECT_EQ(QCoreApplication::applicationDirPath(), applicationFolder());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    setApplicationFolder(dir.path() + "/./");
    EXPECT_EQ(QDir(dir.path()).absolutePath(), QDir(applicationFolder()).absolutePath());

    setApplicationFolder(QString());
    EXPECT_EQ(QCoreApplication::applicationDirPath(), applicationFolder());
}
