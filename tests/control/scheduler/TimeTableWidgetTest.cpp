// The weekly time table's paint rules, driven with mouse and Ctrl key
// events, and what a grab of it shows.
#include "QTimeTableWidget.h"
#include "TestPixels.h"
#include "TimeTablePoints.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Quarters per day: a cell's bit index is day * Quarters + quarter, so the cases' Sunday's last
// quarter, day 6 quarter 95, is bit 6 * Quarters + 95.
constexpr int Quarters = QTimeTableWidget::Quarters;

// One synthetic input step: Press and RightPress differ only in the button, and the Ctrl steps
// ignore their point.
enum class Do { Press, RightPress, Move, Release, CtrlDown, CtrlUp };

struct Step
{
    Do what;
    QPoint at;
};

// Days d0..d1 by quarters q0..q1, all inclusive.
struct Block
{
    int d0, d1, q0, q1;
};

// Builds an expected week. Every cell starts at the opposite of value, and only the listed blocks
// get value. So blocks({}, true) is an empty week, and blocks({{0, 2, 32, 40}}, false) is a full
// week with quarters 32 to 40 of days 0 to 2 cleared.
QBitArray blocks(const std::vector<Block>& list, bool value)
{
    QBitArray week(QTimeTableWidget::Cells, !value);
    for (const Block& b : list)
        for (int d = b.d0; d <= b.d1; ++d)
            for (int q = b.q0; q <= b.q1; ++q)
                week.setBit(d * Quarters + q, value);
    return week;
}

// "d0:32-40 d1:32-40": the set runs of each day, for readable failures.
QString describe(const QBitArray& week)
{
    // A run grows while the next quarter of the same day is set, and q then jumps past it. So a
    // run never crosses into the next day, even when the bits are contiguous across the day
    // boundary.
    QStringList runs;
    for (int d = 0; d < QTimeTableWidget::Days; ++d) {
        for (int q = 0; q < Quarters; ++q) {
            if (!week.testBit(d * Quarters + q))
                continue;
            int end = q;
            while (end + 1 < Quarters && week.testBit(d * Quarters + end + 1))
                ++end;
            runs << QStringLiteral("d%1:%2-%3").arg(d).arg(q).arg(end);
            q = end;
        }
    }
    return runs.join(QLatin1Char(' '));
}

// Mouse steps go straight to the widget with sendEvent, so the paint cases run on a widget that is
// never shown.
void perform(QTimeTableWidget& widget, const Step& step)
{
    switch (step.what) {
    case Do::Press:
    case Do::RightPress: {
        const Qt::MouseButton button = step.what == Do::Press ? Qt::LeftButton : Qt::RightButton;
        QMouseEvent event(QEvent::MouseButtonPress, step.at, button, button, Qt::NoModifier);
        QApplication::sendEvent(&widget, &event);
        break;
    }
    case Do::Move: {
        // Every move reports the left button held, even after a right press or a release. The
        // cases that expect nothing there therefore depend on the widget's own drag state, not on
        // this button mask.
        QMouseEvent event(QEvent::MouseMove, step.at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &event);
        break;
    }
    case Do::Release: {
        QMouseEvent event(QEvent::MouseButtonRelease, step.at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &event);
        break;
    }
    case Do::CtrlDown:
        QTest::keyPress(&widget, Qt::Key_Control);
        break;
    case Do::CtrlUp:
        QTest::keyRelease(&widget, Qt::Key_Control);
        break;
    }
}

struct PaintCase
{
    const char* name;
    bool startFull; // every quarter marked before the steps
    std::vector<Step> steps;
    QBitArray expected;
};

} // namespace

TEST(TimeTableWidgetTest, PaintRules)
{
    // In the union case the first move spans days 1 to 3, quarters 32 to 40, and the second
    // shrinks to day 3, quarters 28 to 32, yet the first rectangle stays marked. In the Ctrl-up
    // case the final corner press would clear Monday 00:00 if erasing lasted, and the expected
    // week keeps it set.
    const PaintCase cases[] = {
        {"a click at the grid's corner marks Monday 00:00", false, {{Do::Press, {20, 20}}, {Do::Release, {20, 20}}},
         blocks({{0, 0, 0, 0}}, true)},
        {"the grid's last pixel column and row mark Sunday's last quarter", false,
         {{Do::Press, {595, 299}}, {Do::Release, {595, 299}}}, blocks({{6, 6, 95, 95}}, true)},
        {"clicks on the margins and the labels mark nothing", false,
         {{Do::Press, {19, 20}},
          {Do::Release, {19, 20}},
          {Do::Press, {20, 19}},
          {Do::Release, {20, 19}},
          {Do::Press, {596, 100}},
          {Do::Release, {596, 100}},
          {Do::Press, {100, 300}},
          {Do::Release, {100, 300}},
          {Do::Press, {5, 5}}},
         blocks({}, true)},
        {"the right button marks nothing", false, {{Do::RightPress, Mon0800}, {Do::Move, Wed1000}}, blocks({}, true)},
        {"a drag from Monday 08:00 to Wednesday 10:00 marks 08:00 to 10:15 of three days", false,
         {{Do::Press, Mon0800}, {Do::Move, Wed1000}, {Do::Release, Wed1000}}, blocks({{0, 2, 32, 40}}, true)},
        {"a drag marks the union of its rectangles and restores nothing", false,
         {{Do::Press, {214, 140}}, {Do::Move, {262, 60}}, {Do::Move, {190, 140}}, {Do::Release, {190, 140}}},
         blocks({{1, 3, 32, 40}, {3, 3, 28, 32}}, true)},
        {"leaving the grid ends the drag for good", false,
         {{Do::Press, Mon0800}, {Do::Move, {600, 40}}, {Do::Move, Wed1000}, {Do::Release, Wed1000}},
         blocks({{0, 0, 32, 32}}, true)},
        {"moves after the release mark nothing", false,
         {{Do::Press, Mon0800}, {Do::Release, Mon0800}, {Do::Move, Wed1000}}, blocks({{0, 0, 32, 32}}, true)},
        {"Ctrl held before the press erases", true,
         {{Do::CtrlDown, {}}, {Do::Press, Mon0800}, {Do::Move, Wed1000}, {Do::Release, Wed1000}},
         blocks({{0, 2, 32, 40}}, false)},
        {"erasing lasts over several drags while Ctrl is held", true,
         {{Do::CtrlDown, {}},
          {Do::Press, Mon0800},
          {Do::Release, Mon0800},
          {Do::Press, {20, 299}},
          {Do::Release, {20, 299}}},
         blocks({{0, 0, 32, 32}, {6, 6, 0, 0}}, false)},
        {"releasing Ctrl ends the drag and the erasing", true,
         {{Do::CtrlDown, {}},
          {Do::Press, Mon0800},
          {Do::CtrlUp, {}},
          {Do::Move, Wed1000},
          {Do::Press, {20, 20}}},
         blocks({{0, 0, 32, 32}}, false)},
        {"Ctrl pressed during a drag does not erase", false,
         {{Do::Press, Mon0800}, {Do::CtrlDown, {}}, {Do::Move, Wed1000}, {Do::Release, Wed1000}},
         blocks({{0, 2, 32, 40}}, true)},
    };
    for (const PaintCase& c : cases) {
        // A fresh widget per case, so no drag or Ctrl state carries from one case to the next. The
        // unreleased final presses of some cases rely on this.
        QTimeTableWidget widget;
        if (c.startFull)
            widget.setWeek(QBitArray(QTimeTableWidget::Cells, true));
        for (const Step& step : c.steps)
            perform(widget, step);
        // The run strings are compared first so that a failure names the differing quarters. The
        // bit arrays are compared as well to catch a difference, such as in size, that describe
        // does not show.
        EXPECT_EQ(describe(c.expected), describe(widget.week())) << c.name;
        EXPECT_EQ(c.expected, widget.week()) << c.name;
    }
}

// What the operator sees: dark green in the marked quarters, the
// background colour in every other one.
TEST(TimeTableWidgetTest, GrabShowsTheMarks)
{
    QTimeTableWidget widget;
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    perform(widget, {Do::Press, Mon0800});
    perform(widget, {Do::Move, Wed1000});
    perform(widget, {Do::Release, Wed1000});

    const QImage image = widget.grab().toImage();
    const QColor background = widget.palette().color(widget.backgroundRole());
    const QBitArray expected = blocks({{0, 2, 32, 40}}, true);
    // Counts every mismatching cell but reports only the first five, so a wholly wrong grab does
    // not add a failure per cell.
    int wrong = 0;
    for (int i = 0; i < QTimeTableWidget::Cells; ++i) {
        // Below the day names, clear of the cell outlines and hour lines.
        const QRect cell = widget.cellRect(i);
        const QPoint at(cell.x() + 3, cell.y() + 30);
        // Marked quarters must show Qt::darkGreen, and unmarked ones the palette's colour for the
        // widget's background role, so the check follows whatever palette the widget has.
        const QColor colour = expected.testBit(i) ? QColor(Qt::darkGreen) : background;
        const ::testing::AssertionResult near = pixelNear(image, at, colour, 8);
        if (!near && ++wrong <= 5)
            ADD_FAILURE() << "cell " << i << ": " << near.message();
    }
    EXPECT_EQ(0, wrong);
    saveTestImageOnFailure(image, "timetable");
}
