// The single channel view end to end: core connected to the simulated
// recording server over loopback, the view made by name through the view
// registry, its pictures read back from the widget.
#include "IfApp.h"
#include "IfConnectionManager.h"
#include "IfObjectManager.h"
#include "IfVideoChannel.h"
#include "IfVideoStream.h"
#include "KovRegistrations.h"
#include "LocalSettingsFile.h"
#include "OvraSimPicture.h"
#include "QCurrentItem.h"
#include "QIfPtr.h"
#include "QSettingsManager.h"
#include "QVideoChannelView.h"
#include "QViewManager.h"
#include "SimCameraColour.h"
#include "TestKov.h"
#include "TestPixels.h"
#include "TestSimCore.h"
#include "TestWait.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString Camera0 = QStringLiteral("video.live.0.ovra.001.0");
constexpr int kPictureTimeoutMs = 10000;

// Every sampled pixel of the lower half shows the colour.
bool lowerHalfShows(const QImage& image, const QColor& colour)
{
    if (image.isNull())
        return false;
    // Above the picture's caption band, its bottom eighth.
    for (int y = image.height() / 2 + 10; y < image.height() * 7 / 8 - 20; y += 40) {
        for (int x = 10; x < image.width() - 10; x += 60) {
            if (!pixelNear(image, QPoint(x, y), colour, 14))
                return false;
        }
    }
    return true;
}

// A row across the middle has text-green pixels; the corners stay black.
bool showsStatusText(const QImage& image)
{
    if (image.isNull() || image.pixelColor(2, 2) != QColor(0, 0, 0))
        return false;
    for (int y = image.height() / 2 - 6; y <= image.height() / 2 + 6; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.green() > 60 && pixel.red() < 30 && pixel.blue() < 30)
                return true;
        }
    }
    return false;
}

} // namespace

TEST(ChannelViewSim, LivePicturesStreamChoiceAndReconnect)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TestSimCore live(ovrasim::OvraSimConfig::standard(2), dir.path());
    ASSERT_NE(nullptr, live.app()) << qPrintable(live.core().error());
    IfApp* app = live.app();
    ASSERT_TRUE(app->connectionManager()->connect("site", "op", "pw"));

    setLocalSettingsFile(dir.path());
    QSettingsManager settings;
    settings.setSettingsPath(dir.path() + "/gui");
    ASSERT_TRUE(settings.connectServer("c1"));
    TestKov kov;
    kov.parts.app = app;
    kov.parts.settings = &settings;
    kov.parts.settingsManager = &settings;
    QCurrentItem current(&kov);
    kov.parts.current = &current;
    kov.parts.currentItem = &current;
    QViewManager views;
    views.init();
    kov.parts.views = &views;
    registerViews(&kov);

    std::unique_ptr<QWidget> made(
        views.createView(nullptr, Camera0, nullptr, settings.globalSettings("videoview"), QVariantHash()));
    auto* view = qobject_cast<QVideoChannelView*>(made.get());
    ASSERT_NE(nullptr, view);
    view->resize(641, 481);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));

    QIfPtr<IfVideoChannel> channel;
    void* out = nullptr;
    ASSERT_TRUE(app->objectManager()->queryObject(Camera0, IfVideoChannel::IID, &out));
    channel.adopt(static_cast<IfVideoChannel*>(out));
    int wantedWidth = 0;
    int wantedHeight = 0;
    channel->stream(2)->requestedSize(&wantedWidth, &wantedHeight);
    EXPECT_EQ(QSize(640, 480), QSize(wantedWidth, wantedHeight));

    const QColor background = studioRgb(ovrasim::OvraSimPicture::background(0));
    QImage grabbed;
    const bool pictured = KOV_WAIT_FOR(
        (grabbed = view->grab().toImage(), view->picture().size() == QSize(640, 480) &&
                                               lowerHalfShows(grabbed, background)),
        kPictureTimeoutMs);
    saveTestImageOnFailure(grabbed, "camera0");
    ASSERT_TRUE(pictured) << "camera 0's background in the lower half";

    int width = 0;
    int height = 0;
    int codec = 0;
    channel->stream(2)->info(&width, &height, &codec, nullptr, nullptr);
    EXPECT_EQ(QSize(352, 288), QSize(width, height));
    EXPECT_EQ(5, codec);
    EXPECT_TRUE(QVideoChannelView::infoText(width, height, codec, 25, 0).startsWith("H264, size: 352x288, "));

    // "Stream 1" from the menu: the view moves to stream 0, and the
    // per-server group holds the choice once the deferred save has run.
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(nullptr, menu);
        EXPECT_EQ(3, menu->actions().size());
        menu->setActiveAction(menu->actions().first());
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), view->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(view, &event);
    EXPECT_EQ(0, view->stream());
    EXPECT_FALSE(channel->stream(2)->hasLiveSubscribers());
    EXPECT_TRUE(channel->stream(0)->hasLiveSubscribers());
    const auto savedGroup = [&] {
        QFile file(dir.path() + "/gui/c1/videoview.ini");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    EXPECT_SOON(savedGroup().contains("stream=0"), 6000);

    // The server drops its clients: the status text shows; once core is
    // back, the attach notice resubscribes and the pictures return.
    live.sim().closeLink(0);
    live.sim().closeLink(1);
    EXPECT_SOON((grabbed = view->grab().toImage(), showsStatusText(grabbed)), kPictureTimeoutMs);
    saveTestImageOnFailure(grabbed, "status");
    EXPECT_SOON((grabbed = view->grab().toImage(), lowerHalfShows(grabbed, background)), 30000);
    saveTestImageOnFailure(grabbed, "reconnected");

    made.reset();
    app->connectionManager()->disconnect();
}
