// The root's own windows that reopen where they were last (the log window,
// the toolbox and the PTZ window), stored on this machine at places beyond
// the screen's edges and corners, far off it and where a second screen
// stood: opened by their actions on a real root connected to the simulated
// server, each lies wholly on the screen, and one stored on it stays put.
#include "QActionManager.h"
#include "QAdminManager.h"
#include "QConnectionManager.h"
#include "QKov.h"
#include "QPtzControlView.h"
#include "TestSimHome.h"
#include "TestWait.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// What saveGeometry() writes for a window at that place.
QByteArray storedGeometry(const QRect& rect)
{
    QWidget probe;
    probe.setGeometry(rect);
    return probe.saveGeometry();
}

std::string describe(const QRect& rect)
{
    return QString("%1x%2 at %3,%4").arg(rect.width()).arg(rect.height()).arg(rect.x()).arg(rect.y()).toStdString();
}

class WindowsOnScreenTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_home.prepare()); }

    // The local settings of the three windows, as they leave them.
    void storePlaces(const QPoint& at)
    {
        QSettings file(m_home.path() + "/KOV/gui/kov.ini", QSettings::IniFormat);
        file.setValue("logview/geometry", storedGeometry(QRect(at, QSize(700, 300))));
        file.setValue("Toolbox/geometry", storedGeometry(QRect(at, QSize(281, 467))));
        file.setValue("PtzControlView/x", at.x());
        file.setValue("PtzControlView/y", at.y());
    }

    TestSimHome m_home;
};

} // namespace

TEST_F(WindowsOnScreenTest, AWindowStoredOffTheScreenOpensWhollyOnIt)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const int right = screen.right();
    const int bottom = screen.bottom();
    const QPoint onScreen = screen.topLeft() + QPoint(100, 80);
    const struct
    {
        const char* where;
        QPoint at;
    } cases[] = {
        {"wholly on the screen", onScreen},
        {"one pixel in at the bottom right corner", {right, bottom}},
        {"beyond the right edge", {right + 200, screen.top() + 100}},
        {"beyond the bottom edge", {screen.left() + 100, bottom + 200}},
        {"far before the left edge", {screen.left() - 5000, screen.top() + 100}},
        {"far above the top edge", {screen.left() + 100, screen.top() - 5000}},
        {"half over the top left corner", screen.topLeft() - QPoint(50, 40)},
        {"beyond the top right corner", {right + 50, screen.top() - 600}},
        {"beyond the bottom left corner", {screen.left() - 600, bottom + 50}},
        {"where a second screen to the right stood", {right + 1 + screen.width() + 300, screen.top() + 400}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        storePlaces(c.at);
        QKov kov(QCoreApplication::instance());
        ASSERT_NE(kov.app(), nullptr);
        ASSERT_TRUE(kov.connection()->connect(QString(), "Here", QString(), 0, "op", "pw"));
        ASSERT_SOON(kov.connection()->isConnected() && kov.ptzControlView() && kov.toolboxWindow(), 10000);
        // The toolbox opens only to an administrator.
        ASSERT_TRUE(kov.admin()->logIn(QString()));
        for (const char* id : {"logViewAction", "ToolboxViewAction", "PtzControlViewAction"}) {
            std::unique_ptr<QAction> action(kov.actions()->createAction(nullptr, id, {}));
            ASSERT_NE(action, nullptr) << id;
            action->trigger();
        }
        for (QWidget* window : {kov.logWindow(), kov.toolboxWindow(), static_cast<QWidget*>(kov.ptzControlView())}) {
            SCOPED_TRACE(window->windowTitle().toStdString());
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
            EXPECT_TRUE(screen.contains(window->frameGeometry())) << describe(window->frameGeometry());
            if (c.at == onScreen)
                EXPECT_EQ(window->pos(), onScreen);
        }
        kov.connection()->disconnectImmediately();
    }
}
