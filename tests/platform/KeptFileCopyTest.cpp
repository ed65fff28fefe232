// Copies of a file as it was: the same bytes kept once, a few kept per file
// and kind, the newest staying.
#include "KeptFileCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray bytesOf(const QString& file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("(missing)");
}

QStringList copiesIn(const QTemporaryDir& dir, const QString& pattern)
{
    return QDir(dir.path()).entryList({pattern}, QDir::Files | QDir::Hidden);
}

TEST(KeptFileCopy, TheSameBytesAreKeptOnceAndOnlyTheNewestFewStay)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("layout.ini");
    QString failure;

    const QString first = KeptFileCopy::keep(file, "damaged 1", "unreadable", &failure);
    ASSERT_FALSE(first.isEmpty()) << failure.toStdString();
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith(".layout.ini.unreadable-"));
    EXPECT_EQ(bytesOf(first), QByteArray("damaged 1"));
    for (int again = 0; again < 3; ++again)
        EXPECT_EQ(KeptFileCopy::keep(file, "damaged 1", "unreadable", &failure), first);
    EXPECT_EQ(copiesIn(dir, ".layout.ini.unreadable-*").size(), 1);

    QStringList made{first};
    for (int n = 2; n <= 20; ++n)
        made << KeptFileCopy::keep(file, QByteArray("damaged ") + QByteArray::number(n), "unreadable", &failure);
    const QStringList left = copiesIn(dir, ".layout.ini.unreadable-*");
    ASSERT_EQ(left.size(), KeptFileCopy::Kept);
    for (int n = 20 - KeptFileCopy::Kept + 1; n <= 20; ++n)
        EXPECT_TRUE(left.contains(QFileInfo(made[n - 1]).fileName())) << "copy " << n << " went";

    // Another kind and another file keep copies of their own.
    EXPECT_FALSE(KeptFileCopy::keep(file, "x", "refused", &failure).isEmpty());
    EXPECT_FALSE(KeptFileCopy::keep(dir.filePath("other.ini"), "x", "unreadable", &failure).isEmpty());
    EXPECT_EQ(copiesIn(dir, ".layout.ini.unreadable-*").size(), KeptFileCopy::Kept);
    EXPECT_EQ(copiesIn(dir, ".layout.ini.refused-*").size(), 1);
    EXPECT_EQ(copiesIn(dir, ".other.ini.unreadable-*").size(), 1);
}

TEST(KeptFileCopy, AFolderThatCannotBeWrittenGivesNoCopyAndSaysWhy)
{
    QString failure;
    EXPECT_TRUE(KeptFileCopy::keep("/proc/no-such-folder/layout.ini", "x", "unreadable", &failure).isEmpty());
    EXPECT_FALSE(failure.isEmpty());
}

} // namespace
