// A recorded camera in a 1x1 display, end to end: archive player 0 of the
// real core connected to the simulated recording server steps the recording
// into the archive channel the display shows; the back buffer is read in the
// display thread.
#include "ArchivePlayerInterface.h"
#include "IfApp.h"
#include "IfConnectionManager.h"
#include "OvraSimPicture.h"
#include "OvraSimRecording.h"
#include "OvraSimServer.h"
#include "QKovArchive.h"
#include "QKovTaskScheduler.h"
#include "QVideoDisplay.h"
#include "QVideoDisplayFactory.h"
#include "QVideoLayerBackground.h"
#include "QVideoLayerCamera.h"
#include "QVideoRendererGlFactory.h"
#include "SimCameraColour.h"
#include "TestCoreApp.h"
#include "TestGlHost.h"
#include "TestKov.h"
#include "TestLayoutSettings.h"
#include "TestPixels.h"
#include "TestReadbackLayer.h"
#include "TestSimCore.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using ovrasim::OvraSimRecording;

// The host, display and readback layer share this size; the one cell lies inside it at 1, 1, 351 x
// 287, leaving a pixel all round.
const QSize kArchiveCellViewSize(353, 289);

} // namespace

TEST(ArchiveCellGl, TheCellShowsTheRecordedPictureThePlayerSteps)
{
    // 352 x 288 pictures; the band height below is computed from the same size.
    ovrasim::OvraSimConfig config = ovrasim::OvraSimConfig::standard(1);
    config.width = 352;
    config.height = 288;
    QTemporaryDir dir;
    TestSimCore site(config, dir.path());
    TestCoreApp& core = site.core();
    ASSERT_NE(nullptr, core.app()) << qPrintable(core.error());
    ASSERT_TRUE(site.connect());

    QKovTaskScheduler gui;
    TestKov kov;
    // The app and GUI scheduler are set on kov before the archive is made and started.
    kov.parts.app = core.app();
    kov.parts.guiThread = &gui;
    QKovArchive archive(&kov, nullptr);
    archive.start();
    ArchivePlayerInterface* player = archive.player(0);
    ASSERT_TRUE(player);

    TestLayoutSettings layout(1);
    layout.setView(0, QStringLiteral("video.arch.0.ovra.001.0"));
    TestGlHost host(kArchiveCellViewSize);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QVideoDisplayFactory factory;
    factory.addRenderer(new QVideoRendererGlFactory);
    auto* display =
        new QVideoDisplay(&kov, factory.displayThread(), factory.createRenderer(0, &host), &layout, &host, QVariantHash());
    ASSERT_NE(nullptr, display->renderer());
    display->addLayer(new QVideoLayerBackground(&kov, &host, display));
    display->addLayer(new QVideoLayerCamera(&kov, &host, display));
    auto* readback = new TestReadbackLayer(kArchiveCellViewSize);
    display->addLayer(readback);
    display->setSize(kArchiveCellViewSize);
    ASSERT_TRUE(display->start());

    const auto grab = [&] { return readback->grab(display); };
    // Worked example: 353 - 2 = 351 and 289 - 2 = 287. Its centre is (176, 144), so the camera
    // probe sits at (176, 204).
    const QRect cell(1, 1, 351, 287);
    const auto showsCamera = [&](const QImage& image) {
        // A null grab counts as not showing. The pixel must be within 8 levels of camera 0's
        // background after the studio-range conversion.
        return !image.isNull() &&
               bool(pixelNear(image, cell.center() + QPoint(0, 60), studioRgb(ovrasim::OvraSimPicture::background(0)), 8));
    };

    // A seek 2 s in: the recorded picture fills the cell.
    player->setMapRange(OvraSimRecording::kBegin - 10000, OvraSimRecording::kEnd + 10000);
    ASSERT_TRUE(player->seek(OvraSimRecording::kBegin + 2000));
    QImage first;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            first = grab();
            // Both conditions are needed: a picture may show before the seek's sync ends. The
            // timeout is 20 s.
            return !player->isSyncing() && showsCamera(first);
        },
        20000));
    saveTestImageOnFailure(first, "archive-first");

    // Playing moves the clip's marker along its band.
    ASSERT_TRUE(player->playX1());
    // A strip along the top of the cell, the picture's band height less 2 pixels, holds the moving
    // marker. A changed strip means a new frame was drawn.
    const QRect band(cell.x(), cell.y(), cell.width(), ovrasim::OvraSimPicture::bandHeight(352, 288) - 2);
    QImage later;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            later = grab();
            // Needs the position at least 400 ms past the 2 s seek point. The camera must still
            // show, and the marker band must differ from the paused picture.
            return player->position() > OvraSimRecording::kBegin + 2400 && showsCamera(later) &&
                   later.copy(band) != first.copy(band);
        },
        5000));
    saveTestImageOnFailure(later, "archive-playing");

    delete display;
    archive.stop();
    core.app()->connectionManager()->disconnect();
}
