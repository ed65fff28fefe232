// The zoom layer's mouse handling in zoom mode, through the display, over
// the cameras of the real core: what ends up in the layout settings.
#include "LayerSite.h"
#include "QVideoLayerZoom.h"

#include <QMutexLocker>
#include <QTest>

namespace {

const QRect kFull(0, 0, 10000, 10000);

class ZoomLayer : public LayerSite
{
protected:
    void SetUp() override
    {
        LayerSite::SetUp();
        if (!HasFatalFailure())
            setContext(InputContextZoom);
    }

    // A left drag from one point to another.
    void drag(const QPoint& from, const QPoint& to)
    {
        press(from);
        move(to);
        release(to);
    }
};

} // namespace

TEST(QVideoLayerZoomUnits, ConvertBetweenPixelsAndUnitsOfACell)
{
    const QRect cell(100, 50, 201, 101); // right 300, bottom 150
    struct Case
    {
        QPoint pixel;
        QPoint units;
    } const points[] = {
        {{100, 50}, {0, 0}}, {{300, 150}, {10000, 10000}}, {{200, 100}, {5000, 5000}}, {{99, 49}, {-50, -100}},
    };
    for (const Case& c : points)
        EXPECT_EQ(c.units, QVideoLayerZoom::toUnits(c.pixel, cell)) << c.pixel.x();
    // A cell of one pixel has no span to divide by.
    EXPECT_EQ(QPoint(0, 0), QVideoLayerZoom::toUnits(QPoint(5, 5), QRect(5, 5, 1, 1)));
    EXPECT_EQ(QRect(QPoint(150, 75), QPoint(250, 125)),
              QVideoLayerZoom::toPixels(QRect(QPoint(2500, 2500), QPoint(7500, 7500)), cell));

    // The navigator: 256 x 196 at most, 0.3 of the cell at most, none when
    // it would be 32 x 24 or smaller; its corner 5 pixels in from the cell's.
    struct Nav
    {
        QRect cell;
        QSize size;
    } const navigators[] = {
        {QRect(0, 0, 1280, 980), QSize(256, 196)},
        {QRect(10, 10, 639, 511), QSize(191, 153)}, // limited by 0.3 of the cell
        {QRect(0, 0, 120, 90), QSize(36, 27)},
        {QRect(0, 0, 110, 82), QSize()},           // 32 x 24: too small
    };
    for (const Nav& n : navigators) {
        const QRect nav = QVideoLayerZoom::navigatorRect(n.cell);
        if (!n.size.isValid()) {
            EXPECT_TRUE(nav.isNull()) << n.cell.width();
            continue;
        }
        EXPECT_EQ(n.size, nav.size()) << n.cell.width();
        EXPECT_EQ(n.cell.bottomRight() - QPoint(n.size.width() + 5, n.size.height() + 5), nav.topLeft());
    }
}

TEST_F(ZoomLayer, ADraggedRectangleZoomsWithTheCellsAspectRatio)
{
    const QRect c = cell(0);
    const auto units = [&](int x, int y) { return QVideoLayerZoom::toUnits(c.topLeft() + QPoint(x, y), c); };
    struct Case
    {
        const char* what;
        QPoint from;
        QPoint to;
        bool zooms;
    } const cases[] = {
        // 320 x 100 dragged: widened to the cell's shape, 320 wide.
        {"down and right", {100, 100}, {420, 200}, true},
        {"up and left", {300, 300}, {200, 200}, false},
        {"too small", {300, 300}, {310, 308}, false},
        // Beyond the cell's corner: the largest of its shape that fits.
        {"past the corner", {400, 100}, {900, 900}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        m_layout.setZoom(0, QRect());
        drag(c.topLeft() + k.from, c.topLeft() + k.to);
        const QRect zoom = m_layout.zoom(0);
        if (!k.zooms) {
            EXPECT_EQ(kFull, zoom);
            continue;
        }
        EXPECT_EQ(units(k.from.x(), k.from.y()), zoom.topLeft());
        // The cell's shape is a square in units of the picture.
        EXPECT_NEAR(zoom.width(), zoom.height(), 30);
        EXPECT_LE(zoom.right(), 10000);
        EXPECT_LE(zoom.bottom(), 10000);
    }
    // The first case is 320 pixels wide; the last one reaches the cell's right edge.
    m_layout.setZoom(0, QRect());
    drag(c.topLeft() + QPoint(100, 100), c.topLeft() + QPoint(420, 200));
    EXPECT_NEAR(units(420, 0).x() - units(100, 0).x(), m_layout.zoom(0).width(), 30);
    m_layout.setZoom(0, QRect());
    drag(c.topLeft() + QPoint(400, 100), c.topLeft() + QPoint(900, 900));
    EXPECT_NEAR(10000, m_layout.zoom(0).right(), 30);
    // The selection made the camera current.
    EXPECT_EQ(PtzSite::channelName(0), m_site->current->videoChannel());
}

TEST_F(ZoomLayer, WheelRightButtonAndPanChangeTheZoom)
{
    const QPoint centre = cell(0).center();
    EXPECT_TRUE(wheel(centre, 120));
    EXPECT_EQ(QRect(600, 600, 8800, 8800), m_layout.zoom(0));
    EXPECT_TRUE(wheel(centre, -120));
    EXPECT_EQ(QRect(72, 72, 9856, 9856), m_layout.zoom(0));

    // Zooming in stops before a tenth of the picture.
    for (int i = 0; i < 60; ++i)
        wheel(centre, 120);
    const QRect deepest = m_layout.zoom(0);
    EXPECT_GT(deepest.width(), 1000);
    EXPECT_LT(deepest.width(), 1200);
    EXPECT_TRUE(wheel(centre, 120));
    EXPECT_EQ(deepest, m_layout.zoom(0));

    // A right click shows the whole picture again.
    EXPECT_TRUE(press(centre, Qt::RightButton));
    EXPECT_EQ(kFull, m_layout.zoom(0));

    // Dragging a zoomed cell to the right moves its window to the left.
    m_layout.setZoom(0, QRect(2500, 2500, 5000, 5000));
    EXPECT_TRUE(press(centre));
    EXPECT_TRUE(move(centre + QPoint(100, 0)));
    EXPECT_TRUE(release(centre + QPoint(100, 0)));
    const QRect panned = m_layout.zoom(0);
    const int moved = QVideoLayerZoom::toUnits(centre + QPoint(100, 0), cell(0)).x()
                      - QVideoLayerZoom::toUnits(centre, cell(0)).x();
    EXPECT_NEAR(2500 - moved / 2, panned.left(), 2);
    EXPECT_EQ(2500, panned.top());
    EXPECT_EQ(QSize(5000, 5000), panned.size());

    // Outside zoom mode nothing is taken.
    setContext(InputContextDefault);
    EXPECT_FALSE(press(centre, Qt::RightButton));
    EXPECT_FALSE(wheel(centre, 120));
    EXPECT_EQ(panned, m_layout.zoom(0));
}

TEST_F(ZoomLayer, AMarkInTheOtherCellOfTheCameraMovesTheZoomedWindow)
{
    // Cells 0 and 2 show camera 0; zooming cell 0 marks its window in cell 2.
    m_layout.setZoom(0, QRect(1000, 1000, 2000, 2000));
    const QRect other = cell(2);
    const QPoint onMark = QVideoLayerZoom::toPixels(QRect(1900, 1900, 200, 200), other).center();
    // The press on the mark passes on to the layers below.
    EXPECT_FALSE(press(onMark));
    const QPoint target = other.center();
    EXPECT_TRUE(move(target));
    EXPECT_TRUE(release(target));
    EXPECT_EQ(QSize(2000, 2000), m_layout.zoom(0).size());
    EXPECT_EQ(QVideoLayerZoom::toUnits(target, other), m_layout.zoom(0).center());
    EXPECT_EQ(kFull, m_layout.zoom(2));

    // Away from the mark a press there starts a selection.
    EXPECT_TRUE(press(other.topLeft() + QPoint(20, 20)));
    EXPECT_TRUE(release(other.topLeft() + QPoint(20, 20)));
    EXPECT_EQ(kFull, m_layout.zoom(2));
}

TEST_F(ZoomLayer, TheNavigatorOfAZoomedCellMovesTheWindowToTheClickedPoint)
{
    const QRect c = cell(0);
    const QRect nav = QVideoLayerZoom::navigatorRect(c);
    ASSERT_FALSE(nav.isNull());
    // Over a cell that is not zoomed the navigator stays away.
    EXPECT_FALSE(move(nav.center(), Qt::NoButton));
    m_layout.setZoom(0, QRect(1000, 1000, 2000, 2000));
    EXPECT_TRUE(move(nav.center(), Qt::NoButton));
    // It fades in over 50 ticks; until then a press there pans.
    ASSERT_TRUE(waitTicks(55));
    const QPoint point = nav.topLeft() + QPoint(nav.width() / 4, nav.height() * 3 / 4);
    EXPECT_TRUE(press(point));
    EXPECT_TRUE(release(point));
    const QRect zoom = m_layout.zoom(0);
    EXPECT_EQ(QSize(2000, 2000), zoom.size());
    EXPECT_EQ(QVideoLayerZoom::toUnits(point, nav), zoom.center());
}
