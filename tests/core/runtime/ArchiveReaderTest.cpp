/*
 * Tests of QCoreArchive and its readers using a ManualTaskScheduler, so queued work runs only when
 * a test calls runAll. A reader keeps a map range, notifies its change notifier when that range
 * changes, and owns a primary and a secondary composite stream to which member streams are added.
 * FakeArchiveConnection plays a server connection that joins when the range opens and leaves when
 * it closes. Player records each next time the composite reports to its observer.
 */
#include "FakeMediaStream.h"
#include "IfArchiveReader.h"
#include "IfNotify.h"
#include "ManualTaskScheduler.h"
#include "QCoreArchive.h"
#include "QCoreArchiveMediaStream.h"
#include "QCoreCallback.h"
#include "StubApp.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Delivery = FakeMediaStream::Delivery;

// What a server plug-in's archive connection does with a reader: it watches
// the map range and offers its stream as a primary member while a range is
// set. Its callback is direct, so it runs under the reader's notifier mutex
// and calls into the composite from there.
class FakeArchiveConnection
{
public:
    FakeArchiveConnection(IfArchiveReader* reader, FakeMediaStream* stream) : m_reader(reader), m_stream(stream)
    {
        m_callbacks.connect(reader->changeNotify(), this, &FakeArchiveConnection::onRangeChanged);
    }

    void onRangeChanged()
    {
        ++notified;
        // The range counts as open when either end is non-zero, so 0..0 means the range is
        // cleared.
        const bool open = m_reader->mapBegin() != 0 || m_reader->mapEnd() != 0;
        if (open && !isOpen)
            isOpen = m_reader->addPrimary(m_stream);
        else if (!open && isOpen)
            isOpen = !m_reader->removePrimary(m_stream);
    }

    int notified = 0;
    bool isOpen = false;

private:
    IfArchiveReader* m_reader;
    FakeMediaStream* m_stream;
    QCoreCallback m_callbacks;
};

class Player final : public IfMediaStreamObserver
{
public:
    bool onStreamChanged(IfMediaStream*, qint64 nextTime) override
    {
        heard.push_back(nextTime);
        return true;
    }
    std::vector<qint64> heard;
};

} // namespace

TEST(Archive, KeepsItsReaders)
{
    ManualTaskScheduler scheduler;
    StubApp app(&scheduler);
    QCoreArchive archive(&app, 3);
    EXPECT_EQ(3, archive.readerCount());
    // Indexes below zero or equal to the count give null.
    EXPECT_EQ(nullptr, archive.reader(-1));
    EXPECT_EQ(nullptr, archive.reader(3));
    for (int i = 0; i < 3; ++i) {
        IfArchiveReader* reader = archive.reader(i);
        ASSERT_NE(nullptr, reader);
        EXPECT_NE(reader, archive.reader((i + 1) % 3));
        EXPECT_EQ(0, reader->mapBegin());
        EXPECT_EQ(0, reader->mapEnd());
        EXPECT_NE(nullptr, reader->primaryStream());
        EXPECT_NE(reader->primaryStream(), reader->secondaryStream());
        // A fresh composite with no members reports -1, whereas after the range is cleared the
        // test below sees -2.
        EXPECT_EQ(-1, reader->primaryStream()->nextTime());
    }

    void* out = nullptr;
    EXPECT_TRUE(archive.query(IfArchive::IID, &out));
    EXPECT_EQ(static_cast<void*>(static_cast<IfArchive*>(&archive)), out);
    EXPECT_TRUE(archive.query(IfUnknownInterface::IID, &out));
    EXPECT_FALSE(archive.query(IfUnknownObject::IID, &out));
    EXPECT_EQ(nullptr, out);
    IfArchiveReader* reader = archive.reader(1);
    EXPECT_TRUE(reader->query(IfArchiveReader::IID, &out));
    EXPECT_EQ(static_cast<void*>(reader), out);
    EXPECT_TRUE(reader->query(IfUnknownInterface::IID, &out));
    // A reader answers its own interface and the unknown-interface id, but not the archive's.
    EXPECT_FALSE(reader->query(IfArchive::IID, &out));

    // A count of zero or below gives an archive with no readers.
    EXPECT_EQ(0, QCoreArchive(&app, 0).readerCount());
    EXPECT_EQ(nullptr, QCoreArchive(&app, 0).reader(0));
    EXPECT_EQ(0, QCoreArchive(&app, -2).readerCount());
}

// A player and two archive connections on one reader: the range opens the
// connections, the player seeks and steps across both, a new range keeps
// them open, and clearing the range closes them.
TEST(ArchiveReader, SeekStepRangeChangeAndClear)
{
    ManualTaskScheduler scheduler;
    StubApp app(&scheduler);
    QCoreArchive archive(&app, 1);
    IfArchiveReader* reader = archive.reader(0);
    std::vector<Delivery> journal;
    FakeMediaStream a(1, {1000, 3000, 5000}, &journal);
    FakeMediaStream b(2, {2000, 2500, 6000}, &journal);
    FakeArchiveConnection connA(reader, &a);
    FakeArchiveConnection connB(reader, &b);
    Player player;
    IfMediaStream* stream = reader->primaryStream();
    ASSERT_TRUE(stream->setObserver(&player));

    reader->setMapRange(1000, 7000);
    EXPECT_EQ(1000, reader->mapBegin());
    EXPECT_EQ(7000, reader->mapEnd());
    // setMapRange notifies synchronously, so both connections have joined before it returns.
    EXPECT_EQ(1, connA.notified);
    EXPECT_TRUE(connA.isOpen);
    EXPECT_TRUE(connB.isOpen);
    // Adding a stream as a member makes the reader's composite that stream's observer.
    EXPECT_EQ(stream, static_cast<IfMediaStream*>(dynamic_cast<QCoreArchiveMediaStream*>(a.observer())));
    reader->setMapRange(1000, 7000);
    EXPECT_EQ(1, connA.notified) << "the same range is no change";

    stream->seek(1500);
    // After a seek the composite reports 0 while it waits on its members. Once runAll has run the
    // queued work it reports the earliest next time: 2000 from b, since a's next time after 1500
    // is 3000.
    EXPECT_EQ(0, stream->nextTime());
    a.arrive();
    b.arrive();
    scheduler.runAll();
    EXPECT_EQ(2000, stream->nextTime());
    ASSERT_TRUE(stream->step());
    ASSERT_TRUE(stream->step());
    // Each step delivers the member with the earliest next time, which here is b's 2000 and then
    // b's 2500.
    EXPECT_EQ(2500, stream->currentTime());

    // A new range: the connections stay open, playback goes on.
    reader->setMapRange(2000, 8000);
    EXPECT_EQ(2, connA.notified);
    EXPECT_TRUE(connA.isOpen);
    ASSERT_TRUE(stream->step());
    EXPECT_EQ(3000, stream->currentTime());
    // The journal lists the member id and time of every delivery, in order across both members.
    EXPECT_EQ(std::vector<Delivery>({{2, 2000}, {2, 2500}, {1, 3000}}), journal);

    // Cleared: the connections leave and the player hears that the stream
    // cannot deliver.
    reader->setMapRange(0, 0);
    EXPECT_EQ(3, connA.notified);
    EXPECT_FALSE(connA.isOpen);
    EXPECT_FALSE(connB.isOpen);
    EXPECT_EQ(nullptr, a.observer());
    EXPECT_EQ(nullptr, b.observer());
    // With no members left the composite reports -2 and refuses to step.
    EXPECT_EQ(-2, stream->nextTime());
    EXPECT_FALSE(stream->step());
    // After the seek's 0 and the members' 2000, the player's last report is the -2 from clearing.
    EXPECT_EQ(std::vector<qint64>({-2, 0, 2000, -2}), player.heard);
    // Running the queue after clearing does not bring a time back.
    scheduler.runAll();
    EXPECT_EQ(-2, stream->nextTime());
}

TEST(ArchiveReader, MembersGoToTheirOwnComposite)
{
    ManualTaskScheduler scheduler;
    StubApp app(&scheduler);
    QCoreArchive archive(&app, 1);
    IfArchiveReader* reader = archive.reader(0);
    FakeMediaStream primary(1, {1000});
    FakeMediaStream secondary(2, {2000});
    primary.setNextTime(1000);
    secondary.setNextTime(2000);

    EXPECT_TRUE(reader->addMember(&primary));
    // addMember put this stream in the primary composite, so adding it there a second time is
    // refused.
    EXPECT_FALSE(reader->addPrimary(&primary));
    EXPECT_TRUE(reader->addSecondary(&secondary));
    EXPECT_EQ(1000, reader->primaryStream()->nextTime());
    EXPECT_EQ(2000, reader->secondaryStream()->nextTime());
    // Removing a stream from a composite it is not in fails and leaves the stream where it was.
    EXPECT_FALSE(reader->removeSecondary(&primary));
    EXPECT_FALSE(reader->removePrimary(&secondary));
    EXPECT_TRUE(reader->removeMember(&primary));
    // A second removal of the same stream fails.
    EXPECT_FALSE(reader->removeMember(&primary));
    EXPECT_TRUE(reader->removeSecondary(&secondary));
    EXPECT_EQ(-2, reader->primaryStream()->nextTime());
    EXPECT_EQ(-2, reader->secondaryStream()->nextTime());
}
