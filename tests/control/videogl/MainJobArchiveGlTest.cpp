// The archive as a new user tries it in the main job: the control in a host
// window against the simulated recording server started from scripts/run's
// own options file, and the calls scripts/run makes. "Browse archive" shows
// where the server has recorded, and Play plays a recorded picture of each
// camera.
#include "ArchiveInterface.h"
#include "ArchivePlayerInterface.h"
#include "HostedControlTest.h"
#include "MSecsTime.h"
#include "OvraSimCommandLine.h"
#include "OvraSimRecording.h"
#include "QArchMapBar.h"
#include "QArchMapBarWidget.h"
#include "QArchMapFullWidget.h"
#include "QConnectionManager.h"
#include "QGridLayoutManager.h"
#include "QGridLayoutView.h"
#include "QKov.h"
#include "QKovArchivePlayerView.h"
#include "QMainApplicationView.h"
#include "QMainArchView.h"
#include "QMainViewWidget.h"
#include "QWindowManager.h"
#include "QWindowState.h"
#include "TestPixels.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using ovrasim::OvraSimRecording;

ovrasim::OvraSimCommandLine::Result runOptions()
{
    return ovrasim::OvraSimCommandLine::parse({"--options", KOV_SOURCE_DIR "/tests/peers/ovra/run.options"});
}

class MainJobArchiveGl : public HostedControlTest
{
protected:
    MainJobArchiveGl() : HostedControlTest(runOptions().config) {}
};

// The map colours of the recording's four quarters, and of the hour before.
struct MapColour
{
    qint64 time;
    QRgb colour;
};

} // namespace

TEST_F(MainJobArchiveGl, BrowseArchiveShowsTheRecordingAndPlayPlaysARecordedPictureOfEachCamera)
{
    ASSERT_EQ("", runOptions().error);
    const OvraSimRecording& recording = m_home.sim().recording();
    const qint64 begin = recording.begin();
    const qint64 quarter = recording.segmentMsecs();
    // The hour before the server started.
    ASSERT_EQ(3600000, recording.end() - begin);

    // What scripts/run asks of the control: connect the local profile, make
    // the layout "Lobby" of the four cameras and show it in the window (its
    // action shows it in the current window, and the host's window is the
    // current one there).
    ASSERT_TRUE(m_kov->connection()->connect(QString(), QString(), QString(), 0, QString(), QString()));
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_kov->connection()->isConnected(); }, 20000));
    const QString lobby = m_kov->layouts()->addLayout("lobby", "layout.grid2x2c4", "Lobby", 5, "layoutGroup.root");
    ASSERT_EQ("layout.lobby", lobby);
    m_kov->windows()->windowState("window1")->setView(lobby);

    // "Browse archive".
    auto* main = qobject_cast<QMainViewWidget*>(m_frame->hostedView());
    ASSERT_TRUE(main);
    ASSERT_EQ("Browse archive", m_frame->tabList().value(1));
    m_frame->setCurrTab(1);
    auto* archive = qobject_cast<QMainArchView*>(main->pages()->currentWidget());
    ASSERT_TRUE(archive);
    auto* grid = qobject_cast<QGridLayoutView*>(archive->centralView());
    auto* playerView = archive->findChild<QKovArchivePlayerView*>();
    ASSERT_TRUE(grid && playerView);
    QArchMapBarWidget* bar = playerView->mapWidget()->bar();
    QLabel* line = playerView->findChild<QLabel*>("archiveMessageLabel");
    ArchivePlayerInterface* player = m_kov->archiveInterface()->player(0);
    ASSERT_TRUE(line && player);

    // Each camera's bar shows the server's map: recorded, motion, nothing,
    // alarm in the recording's quarters, nothing in the hour before.
    const MapColour expected[] = {
        {begin - 1800000, 0xFF0000FF},         {begin + quarter / 2, 0xFF00FF00},
        {begin + 3 * quarter / 2, 0xFFFFFF00}, {begin + 5 * quarter / 2, 0xFF0000FF},
        {begin + 7 * quarter / 2, 0xFFFF0000},
    };
    QImage map;
    QStringList mismatches;
    const auto mapShowsTheRecording = [&] {
        map = bar->grab().toImage();
        mismatches.clear();
        int cameras = 0;
        for (const QArchMapBar* one : bar->bars()) {
            if (one->objectName.isEmpty() || one->rect.isNull())
                continue;
            ++cameras;
            for (const MapColour& e : expected) {
                const QRgb colour = map.pixel(int(bar->timeToX(e.time)), one->rect.center().y()) | 0xFF000000u;
                if (colour != e.colour)
                    mismatches << QString("%1 at %2 min: %3").arg(one->objectName).arg((e.time - begin) / 60000)
                                      .arg(colour, 8, 16);
            }
        }
        if (cameras != 4)
            mismatches << QString("%1 of %2 bars shown").arg(cameras).arg(bar->bars().size());
        return mismatches.isEmpty();
    };
    EXPECT_TRUE(QTest::qWaitFor(mapShowsTheRecording, 20000)) << qPrintable(mismatches.join("; "));
    saveTestImageOnFailure(map, "MainJobArchiveGl-map");
    // The archive connections know the recorded period: the operator may play.
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->minTime() == begin; }, 20000)) << player->minTime() - begin;

    QToolButton* play = playerView->findChild<QToolButton*>("playX1Button");
    ASSERT_TRUE(play);
    QTest::mouseClick(play, Qt::LeftButton);

    // A recorded picture of each camera in its cell, and the time played in
    // the line.
    QImage shot;
    const bool shown = cellsShowTheirCameras(grid, shot);
    EXPECT_TRUE(shown) << "the line says \"" << qPrintable(line->text()) << "\"";
    saveTestImageOnFailure(shot, "MainJobArchiveGl-cells");
    EXPECT_EQ(PlayX1, player->state());
    EXPECT_GE(player->position(), begin);
    EXPECT_LT(player->position(), recording.end());
    EXPECT_TRUE(QTest::qWaitFor([&] { return line->text() == msecsToTimeString(bar->position()); }, 10000))
        << qPrintable(line->text());
}
