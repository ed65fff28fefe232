// The tool area: where a dropped action lands on the grid and how big it is,
// the drops it refuses, its administrator-only painting, dragging and menu,
// and its arrangement kept per server.
#include "EditableViewFixture.h"
#include "MetaObjectCheck.h"
#include "ModalDriver.h"
#include "QActionToolButton.h"
#include "QToolAreaView.h"
#include "QWidgetActionShell.h"
#include "TestPixels.h"
#include "TestWait.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <climits>
#include <iterator>

namespace {

// A tool area whose placed objects' drag data a test can take, as a real
// drag of them would carry it.
class ToolArea : public QToolAreaView
{
public:
    using QToolAreaView::QToolAreaView;
    using QToolAreaView::objectMimeData;
};

// Turns a rectangle of grid cells into the pixel geometry a placed object is expected to take.
// Each cell is 36 pixels and the object keeps 2 pixels clear on every side, so cells (2, 1, 3x1)
// give x 74, y 38, 104 x 32, and one cell gives 32 x 32.
QRect pixelsOf(const QRect& cells)
{
    return QRect(cells.x() * 36 + 2, cells.y() * 36 + 2, cells.width() * 36 - 4, cells.height() * 36 - 4);
}

QWidget* onlyObject(const QToolAreaView& area)
{
    // placedObjects is keyed by the object's widget. Anything but exactly one entry, an empty area
    // included, yields null, so the callers' ASSERT_NE stops the test.
    return area.placedObjects().size() == 1 ? area.placedObjects().begin().key() : nullptr;
}

// The arrangement as text, sorted: the stored lists carry no order.
QStringList arrangement(const QToolAreaView& area)
{
    QStringList result;
    for (auto it = area.placedObjects().begin(); it != area.placedObjects().end(); ++it) {
        const QRect& c = it->cells;
        // One line per object, for example "plain 0,0 1x1 style 3", so two areas compare equal
        // exactly when every object has the same action, cells and style.
        result << QString("%1 %2,%3 %4x%5 style %6")
                      .arg(it->actionId)
                      .arg(c.x())
                      .arg(c.y())
                      .arg(c.width())
                      .arg(c.height())
                      .arg(it->buttonStyle);
    }
    std::sort(result.begin(), result.end());
    return result;
}

// Composites a translucent colour over an opaque one, with alpha dropped, to predict a painted
// pixel. Red at alpha 60 over white has a = 60/255 ≈ 0.235 and gives (255, 195, 195).
QColor blend(const QColor& under, const QColor& over)
{
    const double a = over.alphaF();
    return QColor(qRound(under.red() * (1 - a) + over.red() * a), qRound(under.green() * (1 - a) + over.green() * a),
                  qRound(under.blue() * (1 - a) + over.blue() * a));
}

class ToolAreaViewTest : public EditableViewTest
{
protected:
    // Each area reads and writes its arrangement in the given global settings group, so two areas
    // on one group share it.
    std::unique_ptr<ToolArea> makeArea(const QString& globalGroup = "tools")
    {
        auto area = std::make_unique<ToolArea>(&m_kov, "ToolAreaView", nullptr, m_settings.globalSettings(globalGroup),
                                               QVariantHash(), nullptr);
        area->resize(400, 120);
        return area;
    }

    // Shows the area and drops the widget action from an item tree at
    // (100, 40): its 3x1 cells start at cell (2, 1). `data` keeps the drag data.
    static void showWithWidgetOnCell21(ToolArea* area, QMimeData& data)
    {
        area->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(area));
        dropData(data, "widget");
        // The helper asserts, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop when this drop
        // is refused.
        ASSERT_TRUE(drag(area, data, {100, 40}).dropAccepted);
    }

    // Fills drag data the way a drag source would, writing each optional part only when given. A
    // null hot spot, an invalid size and the style -2 each mean "leave that format out", so a hot
    // spot of exactly (0, 0) cannot be sent through this helper.
    static void dropData(QMimeData& data, const QString& id, QPoint hotSpot = QPoint(), QSize cells = QSize(),
                         int style = -2)
    {
        textData(data, id);
        if (!hotSpot.isNull()) {
            data.setData("application/x-hotspot-x", QByteArray::number(hotSpot.x()));
            data.setData("application/x-hotspot-y", QByteArray::number(hotSpot.y()));
        }
        if (cells.isValid()) {
            data.setData("application/x-object-width", QByteArray::number(cells.width()));
            data.setData("application/x-object-height", QByteArray::number(cells.height()));
        }
        // -2 marks "no style", which leaves -1, the value a missing style reads as, free to be
        // sent explicitly.
        if (style != -2)
            data.setData("application/x-toolbutton-style", QByteArray::number(style));
    }
};

} // namespace

TEST_F(ToolAreaViewTest, ADropLandsOnTheCellUnderTheObjectsCornerSizedToWholeCells)
{
    auto area = makeArea();
    // The 36-pixel step that pixelsOf and every cell number in these tests assume.
    EXPECT_EQ(area->gridStep(), 36);
    // Each row drops at `at`, and the object's corner is `at` minus the hot spot. (100, 40) with
    // no hot spot gives cell (2, 1). With (30, 10) the corner (70, 30) gives (1, 0). (5, 5) minus
    // (40, 10) gives (-35, -5), still cell (0, 0), whereas minus (41, 5) gives x -36, cell -1.
    const struct
    {
        const char* id;
        QPoint at;
        QPoint hotSpot;
        QSize cellsInData;
        int style;
        QRect cells;
    } rows[] = {
        // Only the id, as from an item tree: the 80x30 widget takes 3x1 cells.
        {"widget", {100, 40}, {}, {}, -2, {2, 1, 3, 1}},
        {"widget", {100, 40}, {30, 10}, {}, -2, {1, 0, 3, 1}},
        // Up to 35 pixels left of or above the surface is still cell 0.
        {"widget", {5, 5}, {40, 10}, {}, -2, {0, 0, 3, 1}},
        {"widget", {5, 5}, {41, 5}, {}, -2, {-1, 0, 3, 1}},
        // A size in the data wins over the widget's own.
        {"widget", {100, 40}, {}, {2, 2}, -2, {2, 1, 2, 2}},
        {"plain", {100, 40}, {}, {1, 1}, 1, {2, 1, 1, 1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(QString("%1 at %2,%3").arg(row.id).arg(row.at.x()).arg(row.at.y()).toStdString());
        // Cleared each round so onlyObject finds just this row's object.
        area->removeAllActions();
        QMimeData data;
        dropData(data, row.id, row.hotSpot, row.cellsInData, row.style);
        const DragResult result = drag(area.get(), data, row.at);
        EXPECT_TRUE(result.entered);
        EXPECT_TRUE(result.dropAccepted);
        EXPECT_NE(result.dropAction, Qt::IgnoreAction);
        QWidget* object = onlyObject(*area);
        ASSERT_NE(object, nullptr);
        const ToolAreaObject& placed = area->placedObjects().value(object);
        EXPECT_EQ(placed.actionId, row.id);
        EXPECT_EQ(placed.cells, row.cells);
        EXPECT_EQ(object->geometry(), pixelsOf(row.cells));
        EXPECT_EQ(placed.buttonStyle, row.style == -2 ? -1 : row.style) << "a missing style reads as -1";
    }
    // After the loop the remaining object is the last row's 1x1 button: one 36-pixel cell less 2
    // pixels of margin on each side.
    EXPECT_EQ(area->placedObjects().begin().key()->geometry().size(), QSize(32, 32));

    // An 80x30 widget is drawn at 104x32; a button without a size in the
    // data takes whole cells of at least 1x1.
    area->removeAllActions();
    QMimeData plain;
    dropData(plain, "plain");
    drag(area.get(), plain, {10, 10});
    auto* button = qobject_cast<QActionToolButton*>(onlyObject(*area));
    ASSERT_NE(button, nullptr);
    const QSize hint = button->sizeHint();
    const QRect cells = area->placedObjects().value(button).cells;
    EXPECT_EQ(cells.topLeft(), QPoint(0, 0));
    // Rounds the size hint up to whole cells. A hint 40 wide gives (40 + 35) / 36 = 2 cells, and a
    // zero side still takes one cell.
    EXPECT_EQ(cells.size(), QSize(qMax(1, (hint.width() + 35) / 36), qMax(1, (hint.height() + 35) / 36)));
    EXPECT_EQ(button->geometry(), pixelsOf(cells));
}

TEST_F(ToolAreaViewTest, ADropOnAnOccupiedCellIsRefusedAndHighlightedRed)
{
    auto area = makeArea();
    QMimeData widget;
    ASSERT_NO_FATAL_FAILURE(showWithWidgetOnCell21(area.get(), widget));
    // Sampled before any hover, inside the free cell (1, 1), which spans pixels 36 to 71. The
    // hovered 3x1 rectangle covers it, while the placed object, starting at pixel 74, does not.
    const QColor background = area->grab().toImage().pixelColor(50, 50);

    // Cells 1 to 3 of row 1 share cells 2 and 3 with the placed object.
    const DragResult hover = drag(area.get(), widget, {40, 40}, false);
    // The entry is accepted, but moved stays false over occupied cells, and the pending rectangle
    // is painted red at alpha 60 over the background.
    EXPECT_TRUE(hover.entered);
    EXPECT_FALSE(hover.moved);
    const QImage picture = area->grab().toImage();
    EXPECT_TRUE(pixelNear(picture, {50, 50}, blend(background, QColor(255, 0, 0, 60)), 3));
    saveTestImageOnFailure(picture, "red-highlight");

    // Passing false left the drag above hovering; this drop finishes it by hand. Refusing it must
    // leave IgnoreAction and also clear the highlight.
    QDropEvent dropped(QPoint(40, 40), Qt::CopyAction | Qt::MoveAction, &widget, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area.get(), &dropped);
    EXPECT_EQ(dropped.dropAction(), Qt::IgnoreAction);
    EXPECT_EQ(area->placedObjects().size(), 1);
    EXPECT_TRUE(pixelNear(area->grab().toImage(), {50, 50}, background, 1)) << "the drop removes the highlight";

    // The adjacent cells 5 to 7 are free.
    EXPECT_TRUE(drag(area.get(), widget, {5 * 36 + 1, 40}).dropAccepted);
    // Pixel 181 lies in cell 5, so the 3x1 object takes cells 5 to 7, beside the one on cells 2 to
    // 4.
    EXPECT_EQ(area->placedObjects().size(), 2);
}

TEST_F(ToolAreaViewTest, AnObjectDraggedOneCellRightOverItsOwnPlaceMayLandThere)
{
    auto area = makeArea();
    QMimeData fromTree;
    ASSERT_NO_FATAL_FAILURE(showWithWidgetOnCell21(area.get(), fromTree));
    QWidget* object = onlyObject(*area);
    ASSERT_NE(object, nullptr);

    // The administrator's press does not reach the widget.
    QTest::mousePress(object, Qt::LeftButton, {}, QPoint(10, 10));
    // The hot spot in this data equals the press point (10, 10) inside the object. The data also
    // carries the 3x1 size and the missing style as -1, so a drop rebuilds the same object.
    std::unique_ptr<QMimeData> data(area->objectMimeData(object));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->text(), "widget");
    const struct
    {
        const char* format;
        const char* value;
    } formats[] = {{"application/x-hotspot-x", "10"},      {"application/x-hotspot-y", "10"},
                   {"application/x-object-width", "3"},    {"application/x-object-height", "1"},
                   {"application/x-toolbutton-style", "-1"}};
    for (const auto& format : formats)
        EXPECT_EQ(data->data(format.format), QByteArray(format.value)) << format.format;

    // The drag hides the object, so it never blocks its own move.
    object->hide();
    // With the hot spot at (10, 10), dropping 36 pixels right of the pressed point puts the corner
    // one cell right, on cells (3, 1). These overlap the object's old cells 3 and 4.
    const QPoint pressed = object->pos() + QPoint(10, 10);
    const DragResult moved = drag(area.get(), *data, pressed + QPoint(36, 0));
    EXPECT_TRUE(moved.moved);
    EXPECT_TRUE(moved.dropAccepted);
    // The original stays placed here, so the drop adds a second object. The loop checks the
    // newcomer, which is the key that is not `object`.
    ASSERT_EQ(area->placedObjects().size(), 2);
    for (auto it = area->placedObjects().begin(); it != area->placedObjects().end(); ++it) {
        if (it.key() != object) {
            EXPECT_EQ(it->cells, QRect(3, 1, 3, 1));
        }
    }
    // Dropped where its drag began, an object lands on its own cells.
    area->placedObjects().begin().key()->hide();
    std::next(area->placedObjects().begin()).key()->hide();
    ASSERT_TRUE(drag(area.get(), *data, pressed).dropAccepted);
    // Counts the objects on (2, 1, 3x1): the original and the copy just dropped, but not the one
    // on (3, 1).
    int onOwnCells = 0;
    for (const ToolAreaObject& placed : area->placedObjects())
        onOwnCells += placed.cells == QRect(2, 1, 3, 1);
    EXPECT_EQ(onOwnCells, 2);
}

TEST_F(ToolAreaViewTest, OnlyTheAdministratorSeesTheGridAndEditsWhileTheOperatorClicks)
{
    logIn(false);
    auto area = makeArea();
    area->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(area.get()));
    QImage picture = area->grab().toImage();
    // Pixel (5, 5) stands for the background. In operator mode every pixel must match it exactly,
    // so neither grid dots nor the hint are drawn.
    const QColor background = picture.pixelColor(5, 5);
    int differing = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            differing += picture.pixelColor(x, y) != background;
    }
    EXPECT_EQ(differing, 0) << "no dots and no hint outside administrator mode";
    saveTestImageOnFailure(picture, "operator");

    QMimeData plain;
    dropData(plain, "plain");
    const DragResult refused = drag(area.get(), plain, {10, 10});
    // In operator mode the area refuses even the drag's entry, so nothing is highlighted or
    // placed.
    EXPECT_FALSE(refused.entered);
    EXPECT_EQ(refused.dropAction, Qt::IgnoreAction);
    EXPECT_TRUE(area->placedObjects().isEmpty());

    logIn(true);
    picture = area->grab().toImage();
    // Grid dots sit on cell corners. (36, 36) is black at alpha 150 over the background, while
    // (37, 37), inside a cell, stays exactly background.
    EXPECT_TRUE(pixelNear(picture, {36, 36}, blend(background, QColor(0, 0, 0, 150)), 3)) << "a grid dot";
    EXPECT_TRUE(pixelNear(picture, {37, 37}, background, 0));
    // The hint is sought in the band of rows from height/2 - 6 to height/2 + 6.
    EXPECT_GT(darkPixels(picture, picture.height() / 2 - 6, picture.height() / 2 + 6, background), 20)
        << "the hint \"Drag actions here ...\"";
    saveTestImageOnFailure(picture, "administrator");

    // The administrator's click only picks the button up; the operator's
    // triggers its action.
    ASSERT_TRUE(area->placeAction(QRect(1, 1, 2, 1), "plain", -1));
    auto* button = qobject_cast<QActionToolButton*>(area->placedObjects().begin().key());
    ASSERT_NE(button, nullptr);
    // Watches the button's action so each click can be checked for whether it fired.
    QSignalSpy triggered(button->defaultAction(), &QAction::triggered);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    // Still in administrator mode here, so the click does not trigger.
    EXPECT_EQ(triggered.count(), 0);
    logIn(false);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(triggered.count(), 1);

    EXPECT_FALSE(area->placeAction(QRect(0, 0, 1, 1), "none", -1)) << "a factory that makes nothing places nothing";
    EXPECT_FALSE(area->placeAction(QRect(0, 0, 1, 1), "unknown", -1));
    // Neither failed call added anything; the one button remains.
    EXPECT_EQ(area->placedObjects().size(), 1);
}

TEST_F(ToolAreaViewTest, TheObjectMenuRestylesAButtonAndRemovesAfterAsking)
{
    auto area = makeArea();
    area->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(area.get()));
    // The button at cell (0, 0) and the shell on cells 6 to 8 are far apart, so restyling can
    // widen the button without meeting the shell.
    ASSERT_TRUE(area->placeAction(QRect(0, 0, 1, 1), "plain", -1));
    ASSERT_TRUE(area->placeAction(QRect(6, 0, 3, 1), "widget", -1));
    QWidget* button = nullptr;
    QWidget* shell = nullptr;
    for (auto it = area->placedObjects().begin(); it != area->placedObjects().end(); ++it)
        (it->actionId == "plain" ? button : shell) = it.key();
    ASSERT_TRUE(qobject_cast<QActionToolButton*>(button));
    ASSERT_TRUE(qobject_cast<QWidgetActionShell*>(shell));
    // The size hint at style -1, which the menu shows as "Icon only".
    const QSize iconOnly = button->sizeHint();

    bool picked = false;
    QStringList entries;
    pickMenuEntry("Icon and text", &picked, &entries);
    QTest::mousePress(button, Qt::RightButton, {}, QPoint(4, 4));
    ASSERT_SOON(picked, 5000);
    // The star marks the current style, and "-" stands for the separator before the removal entry.
    EXPECT_EQ(entries, QStringList({"Icon only*", "Text only", "Icon and text", "-", "Remove this action"}));
    // Style 2 equals Qt::ToolButtonTextBesideIcon, the button style checked next.
    ASSERT_EQ_SOON(2, area->placedObjects().value(button).buttonStyle, 5000);
    EXPECT_EQ(qobject_cast<QToolButton*>(button)->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    const QRect cells = area->placedObjects().value(button).cells;
    EXPECT_GT(button->sizeHint().width(), iconOnly.width());
    EXPECT_EQ(cells.topLeft(), QPoint(0, 0));
    // After restyling, the cells follow the wider size hint, rounded up to whole cells, while the
    // corner stays put.
    EXPECT_EQ(cells.width(), (button->sizeHint().width() + 35) / 36);
    EXPECT_EQ(button->geometry(), pixelsOf(cells));

    // A shell offers only the removal; Cancel keeps it, OK removes it.
    for (const auto answer : {QMessageBox::Cancel, QMessageBox::Ok}) {
        // QPointer turns null when the shell is deleted, which is how the OK round sees the
        // removal.
        QPointer<QWidget> guard(shell);
        picked = false;
        pickMenuEntry("Remove this action", &picked, &entries);
        // Answers the confirmation box once its title, text and stay-on-top flag are checked; seen
        // counts the boxes handled.
        ModalDriver<QMessageBox> driver([answer](QMessageBox* box) {
            EXPECT_EQ(box->windowTitle(), "Remove action");
            EXPECT_EQ(box->text(), "Do you really want to delete this action?");
            EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint);
            box->button(answer)->click();
        });
        QTest::mousePress(shell, Qt::RightButton, {}, QPoint(4, 4));
        ASSERT_SOON(picked && driver.seen == 1, 5000);
        EXPECT_EQ(entries, QStringList({"Remove this action"}));
        if (answer == QMessageBox::Cancel) {
            // A short wait gives a deferred removal time to happen before checking that Cancel
            // kept the shell.
            QTest::qWait(50);
            EXPECT_TRUE(area->placedObjects().contains(shell));
        } else {
            EXPECT_SOON(guard.isNull(), 5000);
            // Only the restyled button remains.
            EXPECT_EQ(area->placedObjects().size(), 1);
        }
    }
}

TEST_F(ToolAreaViewTest, TheArrangementComesBackInANewViewOnTheSameSettings)
{
    QStringList placed;
    {
        // Built in an inner scope, so this view is destroyed before the next one is made on the
        // same "tools" group; only the settings carry the arrangement across.
        auto area = makeView<QToolAreaView>("ToolAreaView", "", "tools");
        ASSERT_TRUE(area);
        QMimeData plain;
        // Plain with a 2x1 size and style 1 in the data. The widget at (150, 40) lands on cells 4
        // to 6 of row 1, clear of the button on cells 0 and 1.
        dropData(plain, "plain", {}, {2, 1}, 1);
        ASSERT_TRUE(drag(area.get(), plain, {10, 10}).dropAccepted);
        QMimeData widget;
        dropData(widget, "widget");
        ASSERT_TRUE(drag(area.get(), widget, {150, 40}).dropAccepted);
        placed = arrangement(*area);
        ASSERT_EQ(placed.size(), 2);
    }
    auto again = makeView<QToolAreaView>("ToolAreaView", "", "tools");
    ASSERT_TRUE(again);
    EXPECT_EQ(arrangement(*again), placed);
    int buttons = 0;
    for (auto it = again->placedObjects().begin(); it != again->placedObjects().end(); ++it)
        buttons += qobject_cast<QActionToolButton*>(it.key()) != nullptr;
    EXPECT_EQ(buttons, 1) << "the plain action is a button again, the widget action a shell";

    // Lists of lengths 3, 2 and 3: the first two objects.
    writeGlobal("short", {{"types", QStringList({"plain", "widget", "plain"})},
                          {"rects", QVariantList({QRect(0, 0, 1, 1), QRect(2, 0, 3, 1)})},
                          {"styles", QVariantList({3, 0, 1})}});
    auto restored = makeView<QToolAreaView>("ToolAreaView", "", "short");
    ASSERT_TRUE(restored);
    // The styles are taken by position, so the third style, 1, is dropped along with the third
    // type.
    EXPECT_EQ(arrangement(*restored), QStringList({"plain 0,0 1x1 style 3", "widget 2,0 3x1 style 0"}));
}

// Whether the cells' pixels fit in int and the widget stands on them; wide
// arithmetic, as the cells may be anything when the check fails.
::testing::AssertionResult standsWithinReach(const QRect& cells, QWidget* widget)
{
    // Pixel edges in 64 bits: a left of 2147483000 times 36 would overflow int.
    const qint64 left = qint64(cells.left()) * 36;
    const qint64 top = qint64(cells.top()) * 36;
    const qint64 right = (qint64(cells.left()) + cells.width()) * 36;
    const qint64 bottom = (qint64(cells.top()) + cells.height()) * 36;
    for (qint64 value : {left, top, right, bottom})
        if (value < INT_MIN || value > INT_MAX)
            return ::testing::AssertionFailure() << "cells beyond int: " << value;
    const QRect geometry = widget->geometry();
    // Mirrors pixelsOf on the 64-bit edges. w cells give w * 36 - 4 pixels, so QRect::right() is
    // the right edge minus 3, and likewise the bottom.
    if (geometry.left() != left + 2 || geometry.top() != top + 2 || geometry.right() != right - 3
        || geometry.bottom() != bottom - 3)
        return ::testing::AssertionFailure() << "the widget does not stand on its cells";
    return ::testing::AssertionSuccess();
}

TEST_F(ToolAreaViewTest, NumbersFromAnyDragSourceOrStoredFileStayWithinAWidgetsReach)
{
    // Any application may start a drag with any numbers in it.
    auto area = makeArea();
    // QWIDGETSIZE_MAX, 16777215, is Qt's largest widget side, so at most 466033 cells fit along a
    // side; larger sizes in the data must come down to that.
    const int limit = QWIDGETSIZE_MAX / 36;
    const struct
    {
        const char* name;
        const char* hotSpotX;
        const char* hotSpotY;
        const char* width;
        const char* height;
        QRect expected;
    } rows[] = {
        {"a width of 100000000", nullptr, nullptr, "100000000", "1", QRect(2, 1, limit, 1)},
        {"sides at the end of int", nullptr, nullptr, "2147483647", "2147483647", QRect(2, 1, limit, limit)},
        {"hot spots at both ends of int", "-2147483648", "2147483647", nullptr, nullptr, QRect()},
    };
    // For the extreme hot spots no cells are prescribed. The area may refuse the drop, leaving
    // nothing placed, or place the object wherever its widget can still stand.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        area->removeAllActions();
        QMimeData data;
        textData(data, "widget");
        if (row.hotSpotX) {
            data.setData("application/x-hotspot-x", row.hotSpotX);
            data.setData("application/x-hotspot-y", row.hotSpotY);
        }
        if (row.width) {
            data.setData("application/x-object-width", row.width);
            data.setData("application/x-object-height", row.height);
        }
        const DragResult result = drag(area.get(), data, {100, 40});
        if (!result.dropAccepted) {
            EXPECT_TRUE(area->placedObjects().isEmpty()) << "refused";
            continue;
        }
        QWidget* object = onlyObject(*area);
        ASSERT_NE(object, nullptr);
        const QRect cells = area->placedObjects().value(object).cells;
        // A null expected rectangle marks a row without prescribed cells.
        if (!row.expected.isNull())
            EXPECT_EQ(cells, row.expected);
        EXPECT_TRUE(standsWithinReach(cells, object));
    }

    // Corners at the ends of int, built from points: no arithmetic here.
    writeGlobal("hostile", {{"types", QStringList({"plain", "widget"})},
                            {"rects", QVariantList({QRect(QPoint(2147483000, 0), QPoint(2147483646, 0)),
                                                    QRect(QPoint(-2147483647 - 1, 5), QPoint(-2147483000, 5))})},
                            {"styles", QVariantList({0, 0})}});
    // Both stored rects lie where cells times 36 overflow int: one spans x 2147483000 to
    // 2147483646, the other starts at INT_MIN. INT_MIN is written -2147483647 - 1 because
    // 2147483648 does not fit in int. The restored objects must still fit.
    auto restored = makeView<QToolAreaView>("ToolAreaView", "", "hostile");
    ASSERT_TRUE(restored);
    // Neither stored object is dropped; both come back, and each must stand on its cells.
    ASSERT_EQ(restored->placedObjects().size(), 2);
    for (auto it = restored->placedObjects().begin(); it != restored->placedObjects().end(); ++it) {
        SCOPED_TRACE(it->actionId.toStdString());
        EXPECT_TRUE(standsWithinReach(it->cells, it.key()));
    }
}

TEST(ToolAreaViewMetaObject, ItsTwoSlotsAreInTheirPublishedOrder)
{
    // Compares the class's own slots, in declaration order, by kind, access, signature, parameter
    // names and return type, so a change to either slot shows here.
    expectOwnMethods(QToolAreaView::staticMetaObject,
                     {
                         {QMetaMethod::Slot, QMetaMethod::Public, "displayObjectContextMenu(QWidget*,QPoint)",
                          {"object", "pos"}, "void"},
                         {QMetaMethod::Slot, QMetaMethod::Public, "setPaintGrid(bool)", {"paintGrid"}, "void"},
                     });
    // The direct base class must be QViewWidget.
    EXPECT_EQ(QToolAreaView::staticMetaObject.superClass(), &QViewWidget::staticMetaObject);
}
