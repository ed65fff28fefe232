// Copies of a file as it was: the same bytes kept once, a few kept per file
// and kind, the newest staying.
#include "KeptFileCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Returns "(missing)" when the file cannot be opened, so a comparison with expected bytes fails
// visibly instead of matching empty content.
QByteArray bytesOf(const QString& file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("(missing)");
}

// QDir::Hidden is needed because every copy's name starts with a dot.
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

    // keep returns the path of the copy for these bytes and kind, or an empty string with the
    // reason written to failure.
    const QString first = KeptFileCopy::keep(file, "damaged 1", "unreadable", &failure);
    ASSERT_FALSE(first.isEmpty()) << failure.toStdString();
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith(".layout.ini.unreadable-"));
    EXPECT_EQ(bytesOf(first), QByteArray("damaged 1"));
    // Keeping the same bytes again returns the first copy's path and writes no new file.
    for (int again = 0; again < 3; ++again)
        EXPECT_EQ(KeptFileCopy::keep(file, "damaged 1", "unreadable", &failure), first);
    EXPECT_EQ(copiesIn(dir, ".layout.ini.unreadable-*").size(), 1);

    QStringList made{first};
    for (int n = 2; n <= 20; ++n)
        made << KeptFileCopy::keep(file, QByteArray("damaged ") + QByteArray::number(n), "unreadable", &failure);
    const QStringList left = copiesIn(dir, ".layout.ini.unreadable-*");
    ASSERT_EQ(left.size(), KeptFileCopy::Kept);
    // With 20 distinct contents only the last Kept stay. If Kept were 5, copies 16 to 20 would
    // remain, found at made[15] to made[19] since made[0] is copy 1.
    for (int n = 20 - KeptFileCopy::Kept + 1; n <= 20; ++n)
        EXPECT_TRUE(left.contains(QFileInfo(made[n - 1]).fileName())) << "copy " << n << " went";

    // Another kind and another file keep copies of their own.
    EXPECT_FALSE(KeptFileCopy::keep(file, "x", "refused", &failure).isEmpty());
    EXPECT_FALSE(KeptFileCopy::keep(dir.filePath("other.ini"), "x", "unreadable", &failure).isEmpty());
    EXPECT_EQ(copiesIn(dir, ".layout.ini.unreadable-*").size(), KeptFileCopy::Kept);
    EXPECT_EQ(copiesIn(dir, ".layout.ini.refused-*").size(), 1);
    EXPECT_EQ(copiesIn(dir, ".other.ini.unreadable-*").size(), 1);
}

// The copies of one file and kind, found by their names as they are.
int copiesOf(const QTemporaryDir& dir, const QString& file, const QString& kind)
{
    // The file name is used literally: for "*.ini" and "refused" the prefix is ".*.ini.refused-",
    // and startsWith compares characters, not wildcards. Names longer than the prefix plus 16
    // characters belong to another file.
    const QString prefix = QString(".%1.%2-").arg(file, kind);
    int count = 0;
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
        count += name.startsWith(prefix) && name.size() == prefix.size() + 16 ? 1 : 0;
    return count;
}

// Core's file names may hold the characters of a wildcard pattern: each
// file keeps its own few copies, and never prunes those of another.
TEST(KeptFileCopy, FileNamesAreMatchedAsTheyAreNotAsPatterns)
{
    const struct
    {
        const char* file;
        const char* neighbour;
    } cases[] = {
        {"Lay?.ini", "LayA.ini"},
        {"[x].ini", "x.ini"},
        {"*.ini", "a.ini"},
        {"Lay[A-Z].ini", "LayB.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QString failure;
        for (int n = 0; n < 2; ++n)
            ASSERT_FALSE(KeptFileCopy::keep(dir.filePath(c.neighbour), QByteArray("neighbour ") + QByteArray::number(n),
                                            "refused", &failure)
                             .isEmpty())
                << failure.toStdString();
        // The neighbour gets two copies first. Then the file gets Kept + 3, so pruning runs and
        // must leave the neighbour's two copies.
        for (int n = 0; n < KeptFileCopy::Kept + 3; ++n)
            ASSERT_FALSE(KeptFileCopy::keep(dir.filePath(c.file), QByteArray("damaged ") + QByteArray::number(n),
                                            "refused", &failure)
                             .isEmpty())
                << failure.toStdString();
        EXPECT_EQ(KeptFileCopy::Kept, copiesOf(dir, c.file, "refused"));
        EXPECT_EQ(2, copiesOf(dir, c.neighbour, "refused"));
    }
}

TEST(KeptFileCopy, AFolderThatCannotBeWrittenGivesNoCopyAndSaysWhy)
{
    QString failure;
    // A folder under /proc cannot be created, so keep fails and must say why.
    EXPECT_TRUE(KeptFileCopy::keep("/proc/no-such-folder/layout.ini", "x", "unreadable", &failure).isEmpty());
    EXPECT_FALSE(failure.isEmpty());
}

} // namespace
