// The write counter the load tests rely on: every write QSettings makes
// counts, the first one too, also when the counter is not read between them.
#include "FileWriteCounter.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(FileWriteCounterTest, CountsTheFirstWriteAndEachWriteAfterIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("window1.ini");
    FileWriteCounter writes(file);
    ASSERT_TRUE(writes.isWatching());
    for (int round = 1; round <= 3; ++round) {
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue("round", round);
        settings.sync();
    }
    // An unrelated file in the same folder does not count.
    QSettings(dir.filePath("window2.ini"), QSettings::IniFormat).setValue("x", 1);
    EXPECT_EQ(3, writes.count());
}
