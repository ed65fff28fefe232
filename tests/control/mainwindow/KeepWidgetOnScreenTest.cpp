// Bringing a top-level widget back onto its screen, on the test display's
// one screen.
#include "KeepWidgetOnScreen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

TEST(KeepWidgetOnScreen, MovesAWidgetBackByAsFarAsItSticksOut)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QSize size(200, 100);
    struct Case
    {
        const char* what;
        QPoint at;
        QPoint expected;
    };
    // Each case moves a 200x100 widget; at right+1-170 it sticks out 30 pixels, so it goes back 30
    // to right+1-200.
    const Case cases[] = {
        {"wholly on the screen", QPoint(100, 80), QPoint(100, 80)},
        {"30 px beyond the right edge", QPoint(screen.right() + 1 - 170, 80), QPoint(screen.right() + 1 - 200, 80)},
        {"40 px beyond the bottom edge", QPoint(100, screen.bottom() + 1 - 60), QPoint(100, screen.bottom() + 1 - 100)},
        {"30 px before the left and 20 px above the top edge", QPoint(screen.left() - 30, screen.top() - 20),
         screen.topLeft()},
        {"wholly beyond the right edge", QPoint(screen.right() + 500, 80), QPoint(screen.right() + 1 - 200, 80)},
    };
    // A widget wholly off the screen comes back only to the edge, and one off two edges is moved
    // on both.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget widget;
        widget.setGeometry(QRect(c.at, size));
        widget.show();
        // Frame and widget geometry must match for pos() to be compared with the expected points
        // exactly.
        ASSERT_EQ(widget.frameGeometry(), QRect(c.at, size)) << "the test display has no window frames";
        keepWidgetOnScreen(&widget);
        EXPECT_EQ(widget.pos(), c.expected);
    }
    // A null widget is passed as well; the test only needs the call to return.
    keepWidgetOnScreen(nullptr);
}
