// Keeping a top-level widget on its screen: the least move that puts it
// wholly on the screen, and none for a widget already there.
#include "KeepWidgetOnScreen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<QWidget> window(const QRect& geometry)
{
    auto widget = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    widget->setGeometry(geometry);
    return widget;
}

} // namespace

TEST(KeepWidgetOnScreen, MovesByTheOverhangOnly)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QSize size(200, 100);
    struct Case
    {
        const char* what;
        QPoint from;
        QPoint to;
    };
    const Case cases[] = {
        {"on the screen", {100, 100}, {100, 100}},
        {"touching the bottom right corner", {screen.right() - 199, screen.bottom() - 99},
         {screen.right() - 199, screen.bottom() - 99}},
        {"30 beyond the right edge", {screen.right() - 169, 100}, {screen.right() - 199, 100}},
        {"20 above and 10 left of the screen", {screen.left() - 10, screen.top() - 20}, screen.topLeft()},
        {"below the bottom edge", {300, screen.bottom() - 49}, {300, screen.bottom() - 99}},
        {"off every screen", {screen.right() + 3000, screen.bottom() + 2000},
         {screen.right() - 199, screen.bottom() - 99}},
        {"far to the left", {-5000, 100}, {screen.left(), 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto widget = window(QRect(c.from, size));
        keepWidgetOnScreen(widget.get());
        EXPECT_EQ(c.to, widget->pos());
    }
    keepWidgetOnScreen(nullptr);
}

TEST(KeepWidgetOnScreen, AShownWindowMovesBackOnItsScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    auto widget = window(QRect(screen.right() - 169, 200, 200, 100));
    widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return widget->frameGeometry().right() == screen.right() + 30; }, 2000));
    keepWidgetOnScreen(widget.get());
    EXPECT_TRUE(QTest::qWaitFor([&] { return widget->frameGeometry() == QRect(screen.right() - 199, 200, 200, 100); },
                                2000));
}
