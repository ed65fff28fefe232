// The archive timeline against the real core connected to the simulated
// recording server: the shown archive channel's bar paints the server's map
// colours where their times fall, a click seeks there and makes the channel
// current, a drag sets a range, the wheel moves it.
#include "ArchivePlayerInterface.h"
#include "ArchiveTestSupport.h"
#include "IfApp.h"
#include "IfConnectionManager.h"
#include "IfObjectManager.h"
#include "IfVideoChannel.h"
#include "IfVideoStream.h"
#include "OvraSimRecording.h"
#include "OvraSimServer.h"
#include "QArchMapBar.h"
#include "QArchMapBarWidget.h"
#include "QArchMapFullWidget.h"
#include "QArchMapScaleWidget.h"
#include "QCurrentItem.h"
#include "QIfPtr.h"
#include "QKovArchive.h"
#include "QKovTaskScheduler.h"
#include "TestCoreApp.h"
#include "TestKov.h"
#include "TestSimCore.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

using ovrasim::OvraSimRecording;

constexpr qint64 kMapBarBegin = OvraSimRecording::kBegin;
constexpr qint64 kMapBarEnd = OvraSimRecording::kEnd;

void saveOnFailure(const QImage& image, const char* name)
{
    if (::testing::Test::HasFailure())
        image.save(QDir(KOV_TEST_LOG_DIR).filePath(QString::fromLatin1(name) + ".png"));
}

} // namespace

TEST(ArchMapBarCore, TheBarPaintsTheServersMapAndTheMouseSeeksAndMovesTheRange)
{
    QTemporaryDir dir;
    TestSimCore site(ovrasim::OvraSimConfig::standard(1), dir.path());
    TestCoreApp& core = site.core();
    ASSERT_NE(nullptr, core.app()) << qPrintable(core.error());
    ASSERT_TRUE(site.connect());
    const QString name = QStringLiteral("video.arch.0.ovra.001.0");
    QIfPtr<IfVideoChannel> channel = waitForVideoChannel(core.app(), name);
    ASSERT_TRUE(channel);
    // A display shows the archive channel: its bar is shown.
    int subscriber = 0;
    ASSERT_TRUE(channel->stream(0)->subscribeLive(&subscriber, 352, 288));

    QKovTaskScheduler gui;
    TestKov kov;
    kov.parts.app = core.app();
    kov.parts.guiThread = &gui;
    QCurrentItem current(&kov);
    kov.parts.currentItem = &current;
    kov.parts.current = &current;
    QKovArchive archive(&kov, nullptr);
    archive.start();
    ArchivePlayerInterface* player = archive.player(0);
    ASSERT_TRUE(player);
    player->setMapRange(kMapBarBegin - 10000, kMapBarEnd + 10000);

    QArchMapFullWidget full;
    full.init(&kov, core.app()->deviceManager(), core.app()->objectManager(), &archive, 0);
    full.resize(900, 200);
    full.show();
    QArchMapBarWidget* bar = full.bar();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return bar->bars().size() == 2 && !bar->bars()[1]->rect.isNull() && bar->bars()[1]->mapEnd() != 0 &&
                   bar->xToTime(bar->logicalRect().right()) > kMapBarEnd;
        },
        20000));
    // A header with the device's name over the channel's bar.
    EXPECT_FALSE(bar->bars()[0]->title.isEmpty());
    EXPECT_EQ(name, bar->bars()[1]->objectName);
    const QRect row = bar->bars()[1]->rect;
    EXPECT_EQ(10, row.height());
    const int y = row.center().y();

    // The server's colours where their times fall; blue outside the recording.
    // (The channel's name covers the bar's first 150 px.)
    const struct
    {
        qint64 time;
        QRgb colour;
    } expected[] = {
        {kMapBarBegin + 5000, 0xFF00FF00}, {kMapBarBegin + 15000, 0xFFFFFF00},
        {kMapBarBegin + 25000, 0xFF0000FF}, {kMapBarBegin + 35000, 0xFFFF0000}, {kMapBarEnd + 5000, 0xFF0000FF},
    };
    QImage image;
    const auto colourAt = [&](qint64 time) {
        return image.pixel(int(bar->timeToX(time)), y) | 0xFF000000u;
    };
    const bool painted = QTest::qWaitFor(
        [&] {
            image = bar->grab().toImage();
            for (const auto& e : expected)
                if (colourAt(e.time) != e.colour)
                    return false;
            return true;
        },
        10000);
    for (const auto& e : expected)
        EXPECT_EQ(e.colour, colourAt(e.time)) << (e.time - kMapBarBegin) / 1000 << " s";
    EXPECT_TRUE(painted);
    saveOnFailure(image, "ArchMapBarCore-colours");

    // The scale follows the range.
    EXPECT_TRUE(QTest::qWaitFor([&] { return full.scale()->shownBegin() == kMapBarBegin - 10000; }, 10000));
    EXPECT_EQ(35, full.scale()->height());

    // A click seeks to its time and makes the channel current.
    const int x = int(bar->timeToX(kMapBarBegin + 2000));
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    // The player stands at the click's time until the server answered the
    // seek, then at the first recorded frame after it: a frame exactly at
    // the click's time goes to the decoders together with the next one.
    const qint64 clicked = bar->xToTime(x);
    const qint64 frameMs = 1000 / ovrasim::OvraSimConfig().frameRate;
    EXPECT_GE(player->position(), clicked);
    EXPECT_TRUE(QTest::qWaitFor([&] { return player->position() > clicked; }, 10000));
    EXPECT_LE(player->position(), clicked + frameMs) << "clicked " << clicked - kMapBarBegin << " ms in";
    EXPECT_EQ(name, current.videoChannel());
    // The current channel's bar is the selected one: 20 px high.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->bars()[1]->rect.height() == 20; }, 10000));

    // The marker is white where the position is.
    ASSERT_TRUE(player->playX1());
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->position() > kMapBarBegin + 2500; }, 10000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            image = bar->grab().toImage();
            const int at = int(bar->timeToX(bar->position()));
            for (int dx = -1; dx <= 1; ++dx)
                if (image.pixel(at + dx, bar->bars()[1]->rect.center().y()) == qRgb(255, 255, 255))
                    return true;
            return false;
        },
        10000));
    saveOnFailure(image, "ArchMapBarCore-marker");
    ASSERT_TRUE(player->stop());
    // Once the bar has the final position, ranges without it stay as set.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->position() == player->position(); }, 10000));

    // A short drag does nothing; a longer one sets its range, either way.
    const auto drag = [&](qint64 from, qint64 to) {
        const QPoint a(int(bar->timeToX(from)), y);
        const QPoint b(int(bar->timeToX(to)), y);
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, a);
        QMouseEvent move(QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, b);
        return std::make_pair(bar->xToTime(a.x()), bar->xToTime(b.x()));
    };
    const qint64 oldBegin = player->mapRangeBegin();
    drag(kMapBarBegin + 10000, kMapBarBegin + 10000 + 700);
    EXPECT_EQ(oldBegin, player->mapRangeBegin());
    const auto range = drag(kMapBarBegin + 30000, kMapBarBegin + 20000);
    EXPECT_EQ(range.second, player->mapRangeBegin());
    EXPECT_EQ(range.first, player->mapRangeEnd());

    // A wheel notch moves the range by a tenth of its length, later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->xToTime(bar->logicalRect().left()) == range.second; }, 10000));
    const qint64 length = player->mapRangeEnd() - player->mapRangeBegin();
    QWheelEvent wheel(QPointF(x, y), bar->mapToGlobal(QPoint(x, y)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar, &wheel);
    EXPECT_EQ(range.second + length / 10, player->mapRangeBegin());

    // The line says why the stream cannot deliver: the server's archive
    // streams play forwards only, and the archive connections went while
    // the channel was played.
    ASSERT_TRUE(player->playBack());
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->message() == "Error ! Cannot play backwards"; }, 10000))
        << qPrintable(bar->message());
    ASSERT_TRUE(player->seek(kMapBarBegin + 2000));
    ASSERT_TRUE(player->playX1());
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->position() > kMapBarBegin + 2200; }, 10000));
    for (const ovrasim::OvraSimLogEntry& start : site.sim().log().records(1, 1000))
        site.sim().closeConnection(start.connection);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->message() == "Error ! No archive connection"; }, 10000))
        << qPrintable(bar->message());

    full.hide();
    channel->stream(0)->unsubscribeLive(&subscriber);
    archive.stop();
    core.app()->connectionManager()->disconnect();
}
