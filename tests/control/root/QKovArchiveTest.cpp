/*
 * Checks the archive object: start launches its archive thread once however often it is called,
 * posted work runs on a thread other than the caller's, and stop is idempotent or done by
 * destruction. One start line and one exit line are logged either way. Player lookups outside the
 * list return null, both with a core application set to three readers and with no core. The class
 * info must carry three distinct brace-wrapped uppercase GUIDs, and playerCount and playerObject
 * must be callable by name through the meta-object.
 */
#include "QKovArchive.h"

#include "IfApp.h"
#include "IfArchive.h"
#include "TestCoreApp.h"
#include "TestCoreAppLog.h"
#include "TestKov.h"
#include "TestThreadCall.h"

#include <QMetaClassInfo>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

TEST(QKovArchive, RunsItsArchiveThreadOverCoresReadersAndLogsItsStartAndEndOnce)
{
    // The assertion shows the reader option reached core before the archive is built.
    TestCoreApp core({QStringLiteral("-archiveReadersCount"), QStringLiteral("3")});
    ASSERT_NE(nullptr, core.app()) << core.error().toStdString();
    ASSERT_EQ(3, core.app()->archive()->readerCount());
    TestCoreAppLog log(core.app()->log());
    TestKov kov;
    kov.parts.app = core.app();
    kov.parts.appLog = &log;
    {
        QKovArchive archive(&kov, nullptr);
        archive.start();
        archive.start();   // once only
        QThread* ran = nullptr;
        ASSERT_TRUE(runInThread(archive.archiveThread(), [&] { ran = QThread::currentThread(); }));
        EXPECT_NE(nullptr, ran);
        EXPECT_NE(QThread::currentThread(), ran);

        // Numbers outside the list give null, never a failure.
        const int count = archive.playerCount();
        EXPECT_EQ(nullptr, archive.player(-1));
        EXPECT_EQ(nullptr, archive.player(count));
        EXPECT_EQ(nullptr, archive.playerObject(-1));
        EXPECT_EQ(nullptr, archive.playerObject(count));

        archive.stop();
        archive.stop();
    }
    // Two starts and two stops still log each line once.
    EXPECT_EQ(1, log.count(QStringLiteral("Archive thread initialized")));
    EXPECT_EQ(1, log.count(QStringLiteral("Archive thread exit")));
}

TEST(QKovArchive, WithoutCoreHasNoPlayersAndStillStopsCleanly)
{
    TestKov kov;
    // Built on the heap so its deletion, with no stop call, is the step that ends the thread.
    auto* archive = new QKovArchive(&kov, nullptr);
    archive->start();
    EXPECT_EQ(0, archive->playerCount());
    EXPECT_EQ(nullptr, archive->player(0));
    // Its end stops the thread when nobody did.
    delete archive;
    EXPECT_EQ(1, kov.testLog.count(QStringLiteral("Archive thread initialized")));
    EXPECT_EQ(1, kov.testLog.count(QStringLiteral("Archive thread exit")));
}

TEST(QKovArchive, CarriesItsComIdentityAndScriptableMethods)
{
    TestKov kov;
    QKovArchive archive(&kov, nullptr);
    const QMetaObject* meta = archive.metaObject();
    const QRegularExpression guid(QStringLiteral("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$"));
    QStringList ids;
    for (const char* name : {"ClassID", "InterfaceID", "EventsID"}) {
        const int index = meta->indexOfClassInfo(name);
        ASSERT_GE(index, 0) << name;
        const QString id = QString::fromLatin1(meta->classInfo(index).value());
        EXPECT_TRUE(guid.match(id).hasMatch()) << name << " " << id.toStdString();
        ids << id;
    }
    // Three ids left after removing duplicates means the three are distinct.
    ids.removeDuplicates();
    EXPECT_EQ(3, ids.size());
    EXPECT_STREQ("QKovArchive", meta->classInfo(meta->indexOfClassInfo("ToSuperClass")).value());

    int count = -1;
    ASSERT_TRUE(QMetaObject::invokeMethod(&archive, "playerCount", Q_RETURN_ARG(int, count)));
    EXPECT_EQ(0, count);
    // Starting from a non-null pointer shows that the call itself wrote null.
    QObject* player = &archive;
    ASSERT_TRUE(QMetaObject::invokeMethod(&archive, "playerObject", Q_RETURN_ARG(QObject*, player), Q_ARG(int, 0)));
    EXPECT_EQ(nullptr, player);
    EXPECT_EQ(static_cast<ArchiveInterface*>(&archive), qobject_cast<ArchiveInterface*>(&archive));
}
