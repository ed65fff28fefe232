// PTZ by mouse through the display over the cameras of the real core: what
// the simulated recording server receives (record 24: camera, command and
// six values in thousandths).
#include "KovRegistrations.h"
#include "LayerSite.h"
#include "QActionManager.h"
#include "QVideoButton.h"
#include "QVideoLayerPtz.h"
#include "TestAdminManager.h"
#include "TestCmdLine.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMutexLocker>
#include <QSignalSpy>
#include <QTest>

namespace {

using ovrasim::OvraSimPtzRecord;

// Command numbers as the server logs them: 1 move, 6 zoom, 25 view position, 28 dome zoom. These
// are the same ones the manager tests expect from move, zoom, setViewPos and setDomeZoom.
constexpr int kMove = 1;
constexpr int kZoom = 6;
constexpr int kViewPos = 25;
constexpr int kDomeZoom = 28;

// Only the first two of a record's six values are checked here.
struct Sent
{
    int camera;
    int command;
    double p0;
    double p1;
};

// Unlike expectPtzRecords, the values are compared within a tolerance and the other four values
// are not looked at; a size mismatch ends this helper before any indexing.
void expectSent(const std::vector<Sent>& expected, const std::vector<OvraSimPtzRecord>& got, double tolerance = 1e-9)
{
    ASSERT_EQ(expected.size(), got.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(got[i].describe());
        EXPECT_EQ(expected[i].camera, got[i].camera);
        EXPECT_EQ(expected[i].command, got[i].command);
        EXPECT_NEAR(expected[i].p0, got[i].params[0], tolerance);
        EXPECT_NEAR(expected[i].p1, got[i].params[1], tolerance);
    }
}

// Each test starts with camera 0 current and the display in PTZ input mode.
class PtzLayer : public LayerSite
{
protected:
    void SetUp() override
    {
        LayerSite::SetUp();
        // If the base set-up already failed, there is no usable site to configure.
        if (HasFatalFailure())
            return;
        m_site->current->setVideoChannel(PtzSite::channelName(0));
        setContext(InputContextPtz);
    }

    // A press held past the hold time, the move it starts seen at the server.
    std::vector<OvraSimPtzRecord> hold(const QPoint& pos, size_t records)
    {
        const uint64_t before = m_site->lastSeq();
        // press returns whether the layer took the event; the move record is awaited after it.
        EXPECT_TRUE(press(pos));
        return m_site->ptzRecords(before, records);
    }
};

} // namespace

// The expected speeds fit the offset from (320, 240) over half the cell's size, times 1000, cut
// toward zero, with up positive. For example, x 639 gives 319/320 of 1000, which is 996; y 479
// gives -239/240, which is -995; and (480, 120) gives 500, 500.
TEST(QVideoLayerPtzGeometry, SpeedsFromThePointAndPlacesOfPadAndPanorama)
{
    const QRect cell(0, 0, 640, 480);
    struct Case
    {
        QPoint point;
        int pan;
        int tilt;
    } const cases[] = {
        {{320, 240}, 0, 0},      {{639, 240}, 996, 0},    {{700, 240}, 1000, 0}, // clamped beyond the edge
        {{0, 240}, -1000, 0},    {{320, 0}, 0, 1000},     {{320, 479}, 0, -995},
        {{480, 120}, 500, 500},
    };
    for (const Case& c : cases) {
        // Both start at 7 so an output left unwritten would fail the check.
        int pan = 7;
        int tilt = 7;
        ASSERT_TRUE(QVideoLayerPtz::speedAt(c.point, cell, pan, tilt));
        EXPECT_EQ(c.pan, pan) << c.point.x() << "," << c.point.y();
        EXPECT_EQ(c.tilt, tilt) << c.point.x() << "," << c.point.y();
    }
    int pan = 0;
    int tilt = 0;
    // An empty cell gives no speed.
    EXPECT_FALSE(QVideoLayerPtz::speedAt(QPoint(), QRect(), pan, tilt));

    // Each pair sits on a limit: the pad needs at least 288x252, the strip at least 591x242, and
    // one pixel less on either side hides it.
    struct Area
    {
        QSize cell;
        bool buttons;
        bool panorama;
    } const areas[] = {
        {{591, 242}, false, true}, {{590, 400}, true, false}, {{800, 241}, false, false},
        {{288, 252}, true, false}, {{287, 400}, false, false}, {{400, 251}, false, false},
    };
    for (const Area& a : areas) {
        // The cell is offset by (10, 20) so the areas are seen to follow the cell's origin.
        const QRect r(QPoint(10, 20), a.cell);
        EXPECT_EQ(a.buttons, !QVideoLayerPtz::buttonsArea(r).isEmpty()) << a.cell.width() << "x" << a.cell.height();
        EXPECT_EQ(a.panorama, !QVideoLayerPtz::panoramaArea(r).isEmpty()) << a.cell.width() << "x" << a.cell.height();
    }
    const QRect big(10, 20, 639, 511);
    // In a 639x511 cell the pad is 95x125 in the lower right corner, and the strip is 480x120, 10
    // pixels in from the left and 130 above the bottom.
    EXPECT_EQ(QRect(QPoint(big.right() - 95, big.bottom() - 125), QSize(95, 125)), QVideoLayerPtz::buttonsArea(big));
    EXPECT_EQ(QRect(QPoint(20, big.bottom() - 130), QSize(480, 120)), QVideoLayerPtz::panoramaArea(big));
}

// The cases fit a 480x120 strip mapped linearly onto those ranges, with the point first moved back
// by offset times strip size. With horizontal offset 0.25 (120 pixels), x 240 lands at 120, a
// quarter across, giving -500, and x 0 wraps to 360, giving 500.
TEST(QVideoLayerPtzGeometry, APointOfThePanoramaStripGivesItsDomePosition)
{
    // The server's ranges: pan -1000..1000, tilt -500..0.
    struct Case
    {
        QPoint inStrip;
        double horizontalOffset;
        double verticalOffset;
        QPoint position;
    } const cases[] = {
        {{0, 0}, 0, 0, {-1000, 0}},
        {{240, 60}, 0, 0, {0, -250}},
        {{480, 120}, 0, 0, {1000, -500}},
        // Left of the scene's start the strip continues its right end.
        {{0, 0}, 0.25, 0, {500, 0}},
        {{240, 0}, 0.25, 0, {-500, 0}},
        {{240, 60}, 0, 0.25, {0, -125}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.position, QVideoLayerPtz::domePosition(c.inStrip, c.horizontalOffset, c.verticalOffset, -1000, 1000,
                                                           -500, 0))
            << c.inStrip.x() << "," << c.inStrip.y() << " " << c.horizontalOffset;
}

TEST_F(PtzLayer, AHeldPressMovesTheCameraTheMouseSteersTheReleaseStops)
{
    const QRect c = cell(0);
    int edgePan = 0;
    int edgeTilt = 0;
    // The right edge's own speed is computed first so the sent record can be checked against it
    // exactly.
    ASSERT_TRUE(QVideoLayerPtz::speedAt(QPoint(c.right(), c.center().y()), c, edgePan, edgeTilt));
    expectSent({{0, kMove, edgePan / 1000.0, edgeTilt / 1000.0}}, hold(QPoint(c.right(), c.center().y()), 1));
    EXPECT_GT(edgePan, 990);

    uint64_t before = m_site->lastSeq();
    const QPoint up(c.center().x(), c.top() + c.height() / 4);
    int pan = 0;
    int tilt = 0;
    ASSERT_TRUE(QVideoLayerPtz::speedAt(up, c, pan, tilt));
    // Moving to the upper point while the button is held sends a new speed.
    EXPECT_TRUE(move(up));
    // Over the gap between cells there is no speed: the move goes on.
    EXPECT_TRUE(move(QPoint(c.right() + 1, c.center().y())));
    // The release sends a stop move and a zero zoom, even though no zoom ran.
    EXPECT_TRUE(release(QPoint(c.right() + 1, c.center().y())));
    expectSent({{0, kMove, pan / 1000.0, tilt / 1000.0}, {0, kMove, 0, 0}, {0, kZoom, 0, 0}},
               m_site->ptzRecords(before, 3));
    // A point halfway between the top and the centre gives a tilt of about 0.5.
    EXPECT_NEAR(0.5, tilt / 1000.0, 0.01);

    // Nothing for a short press, a cell that is not the current camera, a
    // camera without PTZ or another mode.
    before = m_site->lastSeq();
    EXPECT_TRUE(press(c.center()));
    // A short press is taken but its release is not, and nothing is sent.
    EXPECT_FALSE(release(c.center()));
    EXPECT_FALSE(press(cell(1).center()));
    m_site->current->setVideoChannel(PtzSite::channelName(3));
    // Camera 3 has no PTZ, so even its own current cell refuses the press.
    EXPECT_FALSE(press(cell(3).center()));
    m_site->current->setVideoChannel(PtzSite::channelName(0));
    setContext(InputContextDefault);
    EXPECT_FALSE(press(c.center()));
    // Waiting first gives any late record from the presses above time to reach the log; ptzRecords
    // with count 0 then adds its own 100 ms.
    QTest::qWait(300);
    EXPECT_TRUE(m_site->ptzRecords(before, 0).empty());
}

TEST_F(PtzLayer, AWheelNotchZoomsForAMoment)
{
    const QPoint centre = cell(0).center();
    const uint64_t before = m_site->lastSeq();
    // One notch zooms at speed/1000, which is 0.4 with the default of 400, then stops by itself
    // with a zero zoom.
    EXPECT_TRUE(wheel(centre, 120));
    // A second notch while the first one zooms is not taken.
    EXPECT_FALSE(wheel(centre, 120));
    expectSent({{0, kZoom, 0.4, 0}, {0, kZoom, 0, 0}}, m_site->ptzRecords(before, 2));
    // Then it zooms out at the speed set.
    m_ptz->setSpeed(200);
    const uint64_t again = m_site->lastSeq();
    EXPECT_TRUE(wheel(centre, -120));
    expectSent({{0, kZoom, -0.2, 0}, {0, kZoom, 0, 0}}, m_site->ptzRecords(again, 2));
}

TEST_F(PtzLayer, ThePadInTheLowerRightCornerMovesAndZooms)
{
    const QRect area = QVideoLayerPtz::buttonsArea(cell(0));
    ASSERT_FALSE(area.isEmpty());
    // Hovering elsewhere in the cell does not show the pad; only the pad's own area does.
    EXPECT_FALSE(move(cell(0).center(), Qt::NoButton));
    EXPECT_FALSE(m_ptzLayer->areButtonsShown());
    move(area.center(), Qt::NoButton);
    ASSERT_TRUE(m_ptzLayer->areButtonsShown());

    struct Case
    {
        int button;
        Sent first;
    } const cases[] = {
        {QVideoLayerPtz::Up, {0, kMove, 0, 0.4}},          {QVideoLayerPtz::Down, {0, kMove, 0, -0.4}},
        {QVideoLayerPtz::Left, {0, kMove, -0.4, 0}},       {QVideoLayerPtz::Right, {0, kMove, 0.4, 0}},
        {QVideoLayerPtz::UpLeft, {0, kMove, -0.4, 0.4}},   {QVideoLayerPtz::UpRight, {0, kMove, 0.4, 0.4}},
        {QVideoLayerPtz::DownLeft, {0, kMove, -0.4, -0.4}}, {QVideoLayerPtz::DownRight, {0, kMove, 0.4, -0.4}},
        {QVideoLayerPtz::ZoomIn, {0, kZoom, 0.4, 0}},      {QVideoLayerPtz::ZoomOut, {0, kZoom, -0.4, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.button);
        // The press point is the button's place inside the pad's 4 pixel margin, plus 12 to land
        // inside the button; the ASSERT checks the button really sits there.
        const QPoint at = area.topLeft() + QPoint(4, 4) + QVideoLayerPtz::buttonPlace(k.button) + QPoint(12, 12);
        ASSERT_EQ(at - QPoint(12, 12), m_ptzLayer->button(k.button)->pos());
        const uint64_t before = m_site->lastSeq();
        EXPECT_TRUE(press(at));
        EXPECT_TRUE(release(at));
        // Every button, the zoom ones too, sends its command at 0.4 and, on release, both a move
        // stop and a zoom stop.
        expectSent({k.first, {0, kMove, 0, 0}, {0, kZoom, 0, 0}}, m_site->ptzRecords(before, 3));
    }

    // Leaving PTZ mode hides the pad at once.
    setContext(InputContextDefault);
    EXPECT_FALSE(m_ptzLayer->areButtonsShown());
    // The Up button is no longer active after the mode change.
    EXPECT_FALSE(m_ptzLayer->button(QVideoLayerPtz::Up)->isActive());
}

TEST_F(PtzLayer, TheAbsoluteCameraTurnsToTheClickedPointAndItsPanoramaIsAskedFor)
{
    m_site->current->setVideoChannel(PtzSite::channelName(1));
    const QRect c = cell(1);
    // A point a quarter in from the left and top, whose speeds (about -500 and 500) are sent as
    // the view position.
    const QPoint point(c.left() + c.width() / 4, c.top() + c.height() / 4);
    int pan = 0;
    int tilt = 0;
    ASSERT_TRUE(QVideoLayerPtz::speedAt(point, c, pan, tilt));
    // The tilt goes negated.
    expectSent({{1, kViewPos, pan / 1000.0, -tilt / 1000.0}}, hold(point, 1));
    // The release of the absolute camera's hold is not taken.
    EXPECT_FALSE(release(point));

    // Over the strip's place: shown with its loading picture while core is
    // asked; core has no panorama yet, so the strip is not valid.
    const QRect strip = QVideoLayerPtz::panoramaArea(c);
    ASSERT_FALSE(strip.isEmpty());
    // Hovering shows the strip, but the event is not taken.
    EXPECT_FALSE(move(strip.center(), Qt::NoButton));
    {
        // The layer's panorama state is read under the display's mutex, as in every check here.
        QMutexLocker lock(m_display->mutex());
        EXPECT_TRUE(m_ptzLayer->isPanoramaShown());
        EXPECT_EQ(strip, m_ptzLayer->panoramaRect());
        const QImage loading = m_ptzLayer->panoramaImage();
        EXPECT_EQ(QColor(Qt::black), loading.pixelColor(5, 5));
        bool yellow = false;
        // Row 60, the strip's middle, is scanned for a strongly red, weakly blue pixel of the
        // loading picture's text.
        for (int x = 0; x < 480 && !yellow; ++x)
            yellow = loading.pixelColor(x, 60).red() > 200 && loading.pixelColor(x, 60).blue() < 60;
        EXPECT_TRUE(yellow);
    }
    // Waits until the answer that core has no panorama arrives and marks the strip invalid.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QMutexLocker lock(m_display->mutex());
            return !m_ptzLayer->isPanoramaValid();
        },
        5000));
    // A click in the strip then turns the camera as anywhere else.
    const QPoint inStrip = strip.center();
    // The speeds of the strip's centre are computed over the whole cell.
    ASSERT_TRUE(QVideoLayerPtz::speedAt(inStrip, c, pan, tilt));
    expectSent({{1, kViewPos, pan / 1000.0, -tilt / 1000.0}}, hold(inStrip, 1));
    release(inStrip);

    // Leaving the strip hides it.
    move(c.center(), Qt::NoButton);
    QMutexLocker lock(m_display->mutex());
    // The lock taken here is held to the end of the test.
    EXPECT_FALSE(m_ptzLayer->isPanoramaShown());
}

TEST_F(PtzLayer, TheAdministratorStartsThePanoramaOfTheCellsCamera)
{
    TestAdminManager admin;
    m_site->kov.parts.adminManager = &admin;
    const auto texts = [](const QList<QAction*>& actions) {
        QStringList out;
        for (QAction* action : actions)
            out << action->text();
        return out;
    };
    // The actions are deleted at the end, so the caller owns them.
    QList<QAction*> actions = m_display->contextActions(cell(1).center(), 1);
    ASSERT_EQ((QStringList{"Create PTZ panorama", "Stop creating PTZ panorama"}), texts(actions));
    // Only for the absolute camera, in PTZ mode, for the administrator.
    EXPECT_TRUE(m_display->contextActions(cell(0).center(), 0).isEmpty());
    admin.loggedIn = false;
    EXPECT_TRUE(m_display->contextActions(cell(1).center(), 1).isEmpty());
    admin.loggedIn = true;
    setContext(InputContextDefault);
    EXPECT_TRUE(m_display->contextActions(cell(1).center(), 1).isEmpty());
    setContext(InputContextPtz);

    // Camera 0 is current: the zoom must still reach camera 1.
    QSignalSpy started(actions[0], SIGNAL(panoramaCreationStarted()));
    const uint64_t before = m_site->lastSeq();
    actions[0]->trigger();
    EXPECT_EQ(1, started.count());
    // Starting the panorama makes camera 1 current.
    EXPECT_EQ(PtzSite::channelName(1), m_site->current->videoChannel());
    // Only the first record must be the dome zoom of -1.0 to camera 1; any records that follow are
    // not checked.
    const std::vector<OvraSimPtzRecord> sent = m_site->ptzRecords(before, 1);
    ASSERT_FALSE(sent.empty());
    expectSent({{1, kDomeZoom, -1.0, 0}}, {sent.front()});
    {
        QMutexLocker lock(m_display->mutex());
        // Once started, the panorama counts as valid.
        EXPECT_TRUE(m_ptzLayer->isPanoramaValid());
    }
    // Stops the creation; then the actions are freed and the stack administrator is unhooked
    // before it goes out of scope.
    actions[1]->trigger();
    qDeleteAll(actions);
    m_site->kov.parts.adminManager = nullptr;
}

namespace {

// A server-built panorama of two small pictures, taken quickly.
class PanoramaLayer : public PtzLayer
{
protected:
    // Core options for two vertical steps and one horizontal at 128x32 with 300 ms waits, so the
    // server's panorama finishes well within the test's minute.
    QStringList coreArguments() const override
    {
        return {"-ptzPanoramaCreator.verticalSteps", "2", "-ptzPanoramaCreator.horizontalSteps", "1",
                "-ptzPanoramaCreator.cx", "128", "-ptzPanoramaCreator.cy", "32",
                "-ptzPanoramaCreator.firstWait", "300", "-ptzPanoramaCreator.nextWait", "300"};
    }
};

} // namespace

TEST_F(PanoramaLayer, TheBuiltPanoramaShowsInTheStripAndAHoldThereSetsTheDomePosition)
{
    TestAdminManager admin;
    m_site->kov.parts.adminManager = &admin;
    m_site->current->setVideoChannel(PtzSite::channelName(1));
    QList<QAction*> actions = m_display->contextActions(cell(1).center(), 1);
    ASSERT_EQ(2, actions.size());
    // Triggers the first action, the one that creates the panorama in the test above, then frees
    // the actions.
    actions[0]->trigger();
    qDeleteAll(actions);
    m_site->kov.parts.adminManager = nullptr;

    // Each visit of the strip asks again until the server says it is complete.
    const QRect c = cell(1);
    const QRect strip = QVideoLayerPtz::panoramaArea(c);
    const auto finished = [&] {
        QMutexLocker lock(m_display->mutex());
        return m_ptzLayer->isPanoramaFinished() && m_ptzLayer->isPanoramaValid();
    };
    // Each round leaves and re-enters the strip so the layer asks again, then gives it 500 ms to
    // be finished and valid, for up to 60 s in all.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            move(c.center(), Qt::NoButton);
            move(strip.center(), Qt::NoButton);
            return QTest::qWaitFor(finished, 500);
        },
        60000));
    {
        QMutexLocker lock(m_display->mutex());
        // The server's picture replaced the loading picture with its text.
        const QImage picture = m_ptzLayer->panoramaImage().copy(0, 0, 480, 120);
        int yellow = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor p = picture.pixelColor(x, y);
                yellow += p.red() > 150 && p.green() > 150 && p.blue() < 80;
            }
        EXPECT_EQ(0, yellow);
    }

    const uint64_t before = m_site->lastSeq();
    EXPECT_TRUE(press(strip.center()));
    // The record is read before the release; the exact position depends on the built picture, so
    // only the ranges are checked.
    const std::vector<OvraSimPtzRecord> sent = m_site->ptzRecords(before, 1);
    release(strip.center());
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(1, sent[0].camera);
    // 24 is the dome position command, as setDomePos sends in the manager tests.
    EXPECT_EQ(24, sent[0].command);
    // Pan must lie within -1..1 and tilt within -0.5..0, the server's ranges in thousandths.
    EXPECT_GE(sent[0].params[0], -1.0);
    EXPECT_LE(sent[0].params[0], 1.0);
    EXPECT_GE(sent[0].params[1], -0.5);
    EXPECT_LE(sent[0].params[1], 0.0);
}

TEST_F(PtzLayer, ThePresetsMenuListsTheCamerasPresetsOrTheConfiguredCount)
{
    QStringList ten;
    for (int i = 0; i < 10; ++i)
        ten << QStringLiteral("PtzPreset.recall.%1").arg(i);
    // Without a setting, there are ten recall ids numbered from 0.
    EXPECT_EQ(ten, m_ptzLayer->presetActionIds());
    TestCmdLine cmdLine;
    // The presets value of the command line limits the list to 3.
    cmdLine.values.insert("presets", 3);
    m_site->kov.parts.cmdLine = &cmdLine;
    EXPECT_EQ((QStringList{"PtzPreset.recall.0", "PtzPreset.recall.1", "PtzPreset.recall.2"}),
              m_ptzLayer->presetActionIds());
    m_site->kov.parts.cmdLine = nullptr;
    m_site->current->setVideoChannel(QString());
    // With no current channel there are no presets.
    EXPECT_TRUE(m_ptzLayer->presetActionIds().isEmpty());
}

TEST_F(PtzLayer, ThePresetsButtonOffersTheRegisteredPresetActions)
{
    TestCmdLine cmdLine;
    cmdLine.values.insert("presets", 3);
    m_site->kov.parts.cmdLine = &cmdLine;
    // A real action manager is used, so registerActions creates the preset actions the menu
    // offers.
    QActionManager actions;
    actions.init();
    m_site->kov.parts.actions = &actions;
    m_site->kov.parts.actionManager = &actions;
    registerActions(&m_site->kov);

    const QRect area = QVideoLayerPtz::buttonsArea(cell(0));
    move(area.center(), Qt::NoButton);
    ASSERT_TRUE(m_ptzLayer->areButtonsShown());
    const QPoint at =
        area.topLeft() + QPoint(4, 4) + QVideoLayerPtz::buttonPlace(QVideoLayerPtz::Presets) + QPoint(12, 12);
    const uint64_t before = m_site->lastSeq();
    EXPECT_TRUE(press(at));
    EXPECT_TRUE(release(at));
    // The pad's presets button opens its menu as the active popup.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(nullptr, menu);
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << action->text();
    // This server names no presets: the numbers stand for them.
    EXPECT_EQ(texts, QStringList({"preset 0", "preset 1", "preset 2"}));
    // Triggering the third entry recalls preset 2 (command 11); the move and zoom stops before it
    // come from the button's release.
    menu->actions().at(2)->trigger();
    menu->close();
    expectSent({{0, kMove, 0, 0}, {0, kZoom, 0, 0}, {0, 11, 2, 0}}, m_site->ptzRecords(before, 3));

    // Parts are cleared before the stack objects they point to are destroyed.
    m_site->kov.parts.actionManager = nullptr;
    m_site->kov.parts.actions = nullptr;
    m_site->kov.parts.cmdLine = nullptr;
}
