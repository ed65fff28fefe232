// The grid editor over a real layout's settings and a hand-made display
// model that follows the layout's grid.
#include "TestAdminManager.h"
#include "LayoutFixture.h"
#include "QGridLayoutSettings.h"
#include "QVideoLayerGridEditor.h"
#include "TestRenderer.h"
#include "TestVideoDisplay.h"

#include <QMouseEvent>
#include <QWidget>

namespace {

// Fixture that drives the grid editor directly over a real layout on a 1200 x 900 display model.
// The tests treat areas as 300 x 225 cells in a 4 x 4 grid, numbered row by row from 0 to 15.
class GridEditor : public LayoutFixture
{
protected:
    void SetUp() override
    {
        LayoutFixture::SetUp();
        m_kov.parts.adminManager = &admin;
        startManager();
        // addLayout returns an id that layout() turns into the settings. A null result stops the
        // test here.
        layout = m_manager->layout(m_manager->addLayout("u1", "layout.grid4x4c16", "Hall", 0, ""));
        ASSERT_NE(nullptr, layout);
        display.rendererPtr = &renderer;
        display.layout = layout;
        display.displaySize = QSize(1200, 900);
        // The items are built only after the display has its layout and size.
        followLayout();
        editor = std::make_unique<QVideoLayerGridEditor>(&m_kov, &widget, &display);
        editor->initialize(nullptr);
    }

    // The display's items as the layout's grid has them now.
    void followLayout()
    {
        QSize size;
        QList<QRect> rects;
        // gridData fills the grid size and one rectangle per area, in grid cells, with a null
        // rectangle for an area another covers.
        layout->gridData(size, rects);
        display.grid = size;
        display.items.clear();
        for (const QRect& rect : rects) {
            TestVideoDisplay::Item item;
            item.gridRect = rect;
            // The item's pixel rectangle comes from the display model's cellRect for its grid
            // rectangle.
            item.rect = display.cellRect(rect);
            display.items << item;
        }
    }

    QList<QRect> grid()
    {
        QSize size;
        QList<QRect> rects;
        layout->gridData(size, rects);
        return rects;
    }

    bool mouse(QEvent::Type type, const QPoint& pos)
    {
        // A release reports no button held, while a press or move keeps the left button held.
        QMouseEvent event(type, pos, Qt::LeftButton, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        return editor->event(&event);
    }

    // The highlight's fill at that tick; null when none is drawn.
    QRectF highlightAt(qint64 tick)
    {
        // The tick sets where the highlight animation is painted. Clearing the log first leaves
        // only this paint's operations, and the first fill is taken as the highlight.
        display.ticks = tick;
        renderer.ops.clear();
        editor->paint();
        const auto fills = renderer.of(TestDrawOp::Fill);
        return fills.isEmpty() ? QRectF() : fills[0].rect;
    }

    TestAdminManager admin;
    QGridLayoutSettings* layout = nullptr;
    TestRenderer renderer;
    TestVideoDisplay display;
    QWidget widget;
    std::unique_ptr<QVideoLayerGridEditor> editor;
};

} // namespace

// With right 299 and bottom 199, the cases show these zones. The corner takes x 297 to 306 and y
// 197 to 206. The right edge takes x 297 to 301 from the top down to y 196. The bottom edge takes
// y 197 to 201 from the left across to x 296.
TEST(GridEditorHandles, ZonesAroundTheBottomRightOfACell)
{
    using H = QVideoLayerGridEditor;
    // right = 299, bottom = 199
    const QRect rect(100, 100, 200, 100);
    struct Case
    {
        QPoint point;
        H::Handle handle;
    };
    const Case cases[] = {
        {{299, 199}, H::Corner},     {{297, 197}, H::Corner},     {{306, 206}, H::Corner},
        {{307, 206}, H::NoHandle},   {{306, 207}, H::NoHandle},   {{296, 197}, H::BottomEdge},
        {{297, 196}, H::RightEdge},  {{301, 100}, H::RightEdge},  {{302, 150}, H::NoHandle},
        {{297, 99}, H::NoHandle},    {{296, 150}, H::NoHandle},   {{100, 201}, H::BottomEdge},
        {{99, 199}, H::NoHandle},    {{150, 202}, H::NoHandle},   {{150, 196}, H::NoHandle},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.handle, H::handleAt(rect, c.point)) << c.point.x() << "," << c.point.y();
    // An empty rectangle has no handle at any point.
    EXPECT_EQ(H::NoHandle, H::handleAt(QRect(), QPoint(0, 0)));
    EXPECT_EQ(Qt::SizeFDiagCursor, H::cursorFor(H::Corner));
    EXPECT_EQ(Qt::SizeHorCursor, H::cursorFor(H::RightEdge));
    EXPECT_EQ(Qt::SizeVerCursor, H::cursorFor(H::BottomEdge));
}

TEST_F(GridEditor, CornerDraggedTwoLinesRightAndOneDownMakesAThreeByTwoAreaOnRelease)
{
    const QList<QRect> before = grid();
    // Cells of 300 x 225; area 0's corner is at (299, 224).
    EXPECT_TRUE(mouse(QEvent::MouseMove, QPoint(300, 225)));
    EXPECT_EQ(Qt::SizeFDiagCursor, widget.cursor().shape());
    display.ticks = 100;
    EXPECT_TRUE(mouse(QEvent::MouseButtonPress, QPoint(300, 225)));
    EXPECT_EQ(QRectF(0, 0, 300, 225), highlightAt(100));
    // Snapped to the nearest grid line; the layout is not touched yet.
    EXPECT_TRUE(mouse(QEvent::MouseMove, QPoint(880, 470)));
    EXPECT_EQ(before, grid());
    // The press was at tick 100 and the full size shows at tick 110, so tick 105 falls between 300
    // and 900 wide.
    const QRectF halfway = highlightAt(105);
    EXPECT_GT(halfway.width(), 300);
    EXPECT_LT(halfway.width(), 900);
    EXPECT_EQ(QRectF(0, 0, 900, 450), highlightAt(110));
    // Border three pixels wide.
    const auto outlines = renderer.of(TestDrawOp::Outline);
    ASSERT_EQ(3, outlines.size());
    // The second outline is one pixel inside and the third one pixel outside, around a first one
    // between them.
    EXPECT_EQ(QRectF(1, 1, 898, 448), outlines[1].rect);
    EXPECT_EQ(QRectF(-1, -1, 902, 452), outlines[2].rect);

    EXPECT_TRUE(mouse(QEvent::MouseButtonRelease, QPoint(880, 470)));
    const QList<QRect> after = grid();
    EXPECT_EQ(QRect(0, 0, 3, 2), after.value(0));
    // The new area covers columns 0 to 2 in rows 0 and 1, so areas 1, 2, 4, 5 and 6 become null
    // while areas outside it keep their cells.
    for (int covered : {1, 2, 4, 5, 6})
        EXPECT_TRUE(after.value(covered).isNull()) << covered;
    for (int kept : {3, 7, 8, 15})
        EXPECT_EQ(before.value(kept), after.value(kept)) << kept;
    EXPECT_EQ(Qt::ArrowCursor, widget.cursor().shape());
    EXPECT_TRUE(highlightAt(120).isNull());
    // A second release has no resize to end, so it is not taken.
    EXPECT_FALSE(mouse(QEvent::MouseButtonRelease, QPoint(880, 470)));
}

TEST_F(GridEditor, LeavingOrAnEdgeDraggedPastItsAreaKeepsTheLayout)
{
    const QList<QRect> before = grid();
    // Leaving the widget abandons the resize.
    ASSERT_TRUE(mouse(QEvent::MouseButtonPress, QPoint(300, 225)));
    ASSERT_TRUE(mouse(QEvent::MouseMove, QPoint(880, 470)));
    QEvent leave(QEvent::Leave);
    // Leave is taken and drops the resize, so the following release finds nothing to apply.
    EXPECT_TRUE(editor->event(&leave));
    EXPECT_FALSE(mouse(QEvent::MouseButtonRelease, QPoint(880, 470)));
    EXPECT_EQ(before, grid());
    EXPECT_EQ(Qt::ArrowCursor, widget.cursor().shape());

    // Area 5's right edge (x 599) dragged left of its own column.
    ASSERT_TRUE(mouse(QEvent::MouseButtonPress, QPoint(599, 300)));
    EXPECT_EQ(Qt::SizeHorCursor, widget.cursor().shape());
    EXPECT_TRUE(mouse(QEvent::MouseMove, QPoint(100, 300)));
    EXPECT_TRUE(mouse(QEvent::MouseButtonRelease, QPoint(100, 300)));
    EXPECT_EQ(before, grid());
}

TEST_F(GridEditor, WithoutTheAdministratorEdgesChangeNothing)
{
    admin.loggedIn = false;
    const QList<QRect> before = grid();
    // Area 0's corner, area 5's right edge and area 5's bottom edge (y 449); none of them is taken
    // without the administrator.
    for (const QPoint& edge : {QPoint(300, 225), QPoint(599, 300), QPoint(450, 449)}) {
        EXPECT_FALSE(mouse(QEvent::MouseMove, edge));
        EXPECT_FALSE(mouse(QEvent::MouseButtonPress, edge));
        EXPECT_FALSE(mouse(QEvent::MouseMove, edge + QPoint(300, 300)));
        EXPECT_FALSE(mouse(QEvent::MouseButtonRelease, edge));
    }
    EXPECT_EQ(Qt::ArrowCursor, widget.cursor().shape());
    EXPECT_EQ(before, grid());
}
