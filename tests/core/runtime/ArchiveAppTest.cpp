/*
 * Tests of the archive as QApp builds it. They check how many readers the -archiveReadersCount
 * option gives. With core running, they also check that the object manager creates an archive map
 * on its first query and hands the same object back later, and that a reader's primary stream
 * follows a member's time through the scheduler thread.
 */
#include "FakeMediaStream.h"
#include "IfArchive.h"
#include "IfArchiveMapEx.h"
#include "IfArchiveReader.h"
#include "IfObjectManager.h"
#include "QApp.h"
#include "QIfPtr.h"
#include "CoreTestWait.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

TEST(ArchiveApp, ReaderCountComesFromTheOption)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString logs = dir.filePath("logs");
    struct Case
    {
        QStringList extra;
        int readers;
    };
    // With no option there is one reader, a number gives that many readers, and text that is not a
    // number gives none.
    const Case cases[] = {{{}, 1}, {{"-archiveReadersCount", "3"}, 3}, {{"-archiveReadersCount", "none"}, 0}};
    for (const Case& c : cases) {
        // All cases share one folder and one log path, and each QApp is destroyed at the end of
        // its loop turn before the next one is built.
        QApp app(dir.path(), QStringList{"kov", "-log_path", logs} + c.extra, 0);
        IfArchive* archive = app.archive();
        ASSERT_NE(nullptr, archive);
        EXPECT_EQ(c.readers, archive->readerCount()) << c.extra.join(' ').toStdString();
        // The index equal to the count is one past the last reader, so it yields null.
        EXPECT_EQ(nullptr, archive->reader(c.readers));
    }
}

// Once core runs, a map is built on first demand and then found again, and
// member notifications of a reader's stream are served by the core
// task-scheduler thread.
TEST(ArchiveApp, MapsOnDemandAndReaderStreamsRunWithCore)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QApp app(dir.path(), {"kov", "-log_path", dir.filePath("logs")}, 0);
    app.taskSchedulerThread()->start(QThread::InheritPriority);
    ASSERT_TRUE(coretest::waitUntil([&] { return app.isStarted(); }));

    const QString name = "map.arch.0.srv.local.2";
    void* out = nullptr;
    ASSERT_TRUE(app.objectManager()->queryObject(name, IfArchiveMapEx::IID, &out));
    QIfPtr<IfArchiveMapEx> map;
    // adopt takes over the reference the query returned without adding another.
    map.adopt(static_cast<IfArchiveMapEx*>(out));
    EXPECT_TRUE(app.objectManager()->contains(name));
    const int value = 9;
    map->update(0, 1500, 0, 1500, &value, 1);
    ASSERT_TRUE(app.objectManager()->queryObject(name, IfArchiveMap::IID, &out));
    QIfPtr<IfArchiveMap> again;
    again.adopt(static_cast<IfArchiveMap*>(out));
    // A second query by the same name returns the object made by the first query, so the value
    // written through the first query is read back here.
    EXPECT_EQ(static_cast<IfArchiveMap*>(map.get()), again.get());
    int first = 0;
    again->resample(&first, 1);
    EXPECT_EQ(9, first);

    IfArchiveReader* reader = app.archive()->reader(0);
    FakeMediaStream member(1, {4000});
    ASSERT_TRUE(reader->addPrimary(&member));
    member.setNextTime(4000);
    // The stream's nextTime changes only after the scheduler thread has handled the member's
    // notification, so the test waits instead of checking at once.
    EXPECT_TRUE(coretest::waitUntil([&] { return reader->primaryStream()->nextTime() == 4000; }));
    EXPECT_TRUE(reader->removePrimary(&member));

    app.stopTaskScheduler();
}
