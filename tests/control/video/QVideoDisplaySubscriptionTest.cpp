// The sizes a display's cells ask of their streams, with the areas' digital
// zoom, over a real layout of simulated cameras through the real core.
#include "IfApp.h"
#include "IfObjectManager.h"
#include "IfVideoChannel.h"
#include "IfVideoStream.h"
#include "QCoreTaskScheduler.h"
#include "QGridLayoutSettings.h"
#include "QIfPtr.h"
#include "QVideoDisplay.h"
#include "SimSiteLayoutFixture.h"
#include "TestCoreApp.h"
#include "TestRenderer.h"
#include "TestSimCore.h"
#include "TestVideoLayer.h"

#include <QMutexLocker>
#include <QSize>
#include <QTest>
#include <QWidget>

#include <array>

namespace {

// Counts the display's rebuilds (under the display's mutex).
class SubscriptionRebuilds : public TestVideoLayer
{
public:
    void rebuild() override { ++rebuilds; }

    int rebuilds = 0;
};

class DisplaySubscription : public SimSiteLayoutFixture
{
protected:
    void SetUp() override
    {
        LayoutFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(startSite());
        thread.start();
        // The display thread must be running before the display is made, and the display is sized
        // before start so its first layout already has the 640 x 480 cells the tests check.
        display = std::make_unique<QVideoDisplay>(&m_kov, &thread, new TestRenderer, layout, &widget, QVariantHash());
        rebuilds = new SubscriptionRebuilds;
        display->addLayer(rebuilds);
        display->setSize(QSize(1283, 963));
        ASSERT_TRUE(display->start());
        // Start returns before the layout is read, so this waits until the four areas exist and
        // area 1 shows camera 1; only then are requested sizes meaningful.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            QMutexLocker lock(display->mutex());
            return display->itemCount() == 4 && display->itemView(1) == camera(1);
        }, 10000));
    }

    void TearDown() override
    {
        // The display goes before its thread stops and before the channels are let go, so it no
        // longer uses either of them.
        display.reset();
        thread.stop();
        for (QIfPtr<IfVideoChannel>& channel : channels)
            channel.reset();
        SimSiteLayoutFixture::TearDown();
    }

    // The stream the display's cells show of a camera (one reference kept).
    IfVideoStream* stream(int index)
    {
        // at() bounds the index: only cameras 0 and 1 have a slot.
        QIfPtr<IfVideoChannel>& channel = channels.at(size_t(index));
        if (!channel) {
            void* out = nullptr;
            // The channel is queried only once; a failed query returns null and leaves the slot
            // empty, so a later call queries again.
            if (!site->app()->objectManager()->queryObject(camera(index), IfVideoChannel::IID, &out) || !out)
                return nullptr;
            channel.adopt(static_cast<IfVideoChannel*>(out));
        }
        // Without a layout, stream 0 of the channel is used.
        return channel->stream(layout ? layout->stream(index) : 0);
    }

    QSize requested(int camera)
    {
        int width = 0;
        int height = 0;
        stream(camera)->requestedSize(&width, &height);
        return QSize(width, height);
    }

    QSize cell(int item)
    {
        // Cell rectangles change in the display thread, so they are read under its mutex.
        QMutexLocker lock(display->mutex());
        return display->itemRect(item).size();
    }

    std::array<QIfPtr<IfVideoChannel>, 2> channels;
    QCoreTaskScheduler thread;
    QWidget widget;
    SubscriptionRebuilds* rebuilds = nullptr;
    std::unique_ptr<QVideoDisplay> display;
};

} // namespace

TEST_F(DisplaySubscription, AZoomedCellAsksItsStreamForThePictureEnlargedByTheZoom)
{
    const QSize cell0 = cell(0);
    const QSize cell1 = cell(1);
    // With a 2 x 2 grid and one-pixel gaps, each side is (1283 - 3) / 2 = 640 and (963 - 3) / 2 =
    // 480.
    ASSERT_EQ(QSize(640, 480), cell1);
    // Without any zoom, each stream asks for exactly its cell's size.
    EXPECT_TRUE(QTest::qWaitFor([&] { return requested(0) == cell0 && requested(1) == cell1; }, 5000))
        << requested(0).width() << "x" << requested(0).height();

    // Zoom rectangles are in ten-thousandths of the picture. The request is the cell divided by
    // the zoomed fraction: 640 * 10000 / 5000 = 1280 and 480 * 10000 / 4000 = 1200; 640 * 10000 /
    // 3333 is about 1920.2, rounded up to 1921; one unit would exceed 65535 and is capped there.
    const struct
    {
        const char* name;
        QRect zoom;
        QSize expected;
    } cases[] = {
        {"half by two fifths", QRect(2500, 2000, 5000, 4000), QSize(1280, 1200)},
        {"a third, rounded up", QRect(0, 0, 3333, 10000), QSize(1921, 480)},
        {"the whole picture", QRect(0, 0, 10000, 10000), QSize(640, 480)},
        {"one unit, capped", QRect(100, 100, 1, 2), QSize(65535, 65535)},
        {"an eighth", QRect(0, 0, 1250, 1250), QSize(5120, 3840)},
        {"empty: no zoom", QRect(), QSize(640, 480)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        layout->setZoom(1, c.zoom);
        EXPECT_TRUE(QTest::qWaitFor([&] { return requested(1) == c.expected; }, 5000))
            << requested(1).width() << "x" << requested(1).height();
        // The cell beside it keeps asking for its own size.
        EXPECT_EQ(cell0, requested(0));
    }
}

TEST_F(DisplaySubscription, ARebuiltOrResizedGridAsksWithTheStoredZoom)
{
    // Half of each side doubles the request.
    layout->setZoom(0, QRect(0, 0, 5000, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return requested(0) == cell(0) * 2; }, 5000));
    // A rebuild subscribes anew, with the zoom, before its layers rebuild.
    int before = 0;
    {
        QMutexLocker lock(display->mutex());
        before = rebuilds->rebuilds;
        // Rebuild and subscription happen later in the display thread, after this lock is
        // released.
        display->onGridChanged();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QMutexLocker lock(display->mutex());
        return rebuilds->rebuilds > before;
    }, 5000));
    EXPECT_EQ(cell(0) * 2, requested(0));
    // A new size of the display: each cell's new size, zoomed.
    display->setSize(QSize(643, 483));
    // (643 - 3) / 2 = 320 and (483 - 3) / 2 = 240; cell 0's stored half zoom doubles this to 640 x
    // 480.
    EXPECT_TRUE(QTest::qWaitFor([&] { return cell(0) == QSize(320, 240) && requested(0) == QSize(640, 480); }, 5000))
        << requested(0).width() << "x" << requested(0).height();
    // Cell 1 has no zoom, so it asks for its plain size.
    EXPECT_EQ(QSize(320, 240), requested(1));
}
