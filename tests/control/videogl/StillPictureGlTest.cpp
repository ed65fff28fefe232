// A display whose picture stands still stops drawing and presenting, and
// the screen keeps showing its last picture; the next change draws the
// whole picture anew. What the screen shows is read from the X server.
#include "QVideoDisplay.h"
#include "QVideoDisplayFactory.h"
#include "QVideoRendererGlFactory.h"
#include "TestDisplayTicks.h"
#include "TestGlHost.h"
#include "TestGrid2x2.h"
#include "TestKov.h"
#include "TestPixels.h"
#include "TestVideoLayer.h"
#include "VideoRendererInterface.h"

#include <QGuiApplication>
#include <QMutexLocker>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QSize kStillPictureViewSize(320, 240);

// Fills every cell with the colour the test gives it.
class CellColourLayer : public TestVideoLayer
{
public:
    explicit CellColourLayer(VideoDisplayInterfaceEx* display) : m_display(display) {}

    void paint() override
    {
        VideoRendererInterface* renderer = m_display->renderer();
        for (int i = 0; i < m_display->itemCount() && i < 4; ++i)
            renderer->fillRect(m_display->itemRect(i), colours[i]);
    }

    // Under the display mutex.
    QColor colours[4] = {Qt::red, Qt::red, Qt::red, Qt::red};

private:
    VideoDisplayInterfaceEx* m_display;
};

class StillPictureGl : public ::testing::TestWithParam<const char*>
{
protected:
    // The display goes before the widget whose context it holds.
    void TearDown() override
    {
        m_display.reset();
        m_host.reset();
    }

    void start()
    {
        m_host = std::make_unique<TestGlHost>(kStillPictureViewSize);
        m_host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_host.get()));
        TestGlHost* host = m_host.get();
        qputenv("KOV_GL_CAPS", GetParam());
        m_factory.addRenderer(new QVideoRendererGlFactory);
        qunsetenv("KOV_GL_CAPS");
        m_display = std::make_unique<QVideoDisplay>(&m_kov, m_factory.displayThread(),
                                                    m_factory.createRenderer(0, host), &m_layout, host, QVariantHash());
        ASSERT_NE(nullptr, m_display->renderer());
        m_cells = new CellColourLayer(m_display.get());
        m_display->addLayer(m_cells);
        m_display->setSize(kStillPictureViewSize);
        ASSERT_TRUE(m_display->start());
    }

    qint64 drawn() { return TestDisplayTicks::drawn(*m_display); }
    bool waitTicks(qint64 ticks) { return TestDisplayTicks::waitTicks(*m_display, ticks, 5000); }
    bool waitIdle() { return TestDisplayTicks::waitIdle(*m_display, 10000); }

    static QImage screen(const QWidget& host)
    {
        const QPoint at = host.mapToGlobal(QPoint(0, 0));
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, at.x(), at.y(), kStillPictureViewSize.width(), kStillPictureViewSize.height())
            .toImage();
    }

    TestKov m_kov;
    TestGrid2x2 m_layout;
    QVideoDisplayFactory m_factory;
    std::unique_ptr<TestGlHost> m_host;
    std::unique_ptr<QVideoDisplay> m_display;
    CellColourLayer* m_cells = nullptr;
};

} // namespace

TEST_P(StillPictureGl, TheScreenKeepsTheLastPictureWhileTicksSkipAndTheNextChangeDrawsItWhole)
{
    start();
    const TestGlHost& host = *m_host;
    ASSERT_TRUE(waitIdle());
    const QList<QRect> cells = m_display->areaRects();
    ASSERT_EQ(4, cells.size());
    const auto shows = [&](const QImage& image, const QColor (&colours)[4]) {
        bool all = true;
        for (int i = 0; i < 4; ++i)
            for (const QPoint& at : {cells[i].center(), cells[i].topLeft() + QPoint(2, 2),
                                     cells[i].bottomRight() - QPoint(2, 2)})
                all = pixelNear(image, at, colours[i], 4) && all;
        return all;
    };

    // The idle ticks present nothing: what the screen shows is the picture
    // drawn last, also after many skipped ticks.
    const QColor red[4] = {Qt::red, Qt::red, Qt::red, Qt::red};
    QImage shot = screen(host);
    EXPECT_TRUE(shows(shot, red));
    saveTestImageOnFailure(shot, "still");
    const qint64 before = drawn();
    ASSERT_TRUE(waitTicks(30));
    shot = screen(host);
    EXPECT_EQ(before, drawn());
    EXPECT_TRUE(shows(shot, red));
    saveTestImageOnFailure(shot, "after-skipped-ticks");

    // One cell changes, as with a new picture: the next drawing is shown
    // whole, the cells that did not change included.
    const QColor next[4] = {Qt::red, Qt::blue, Qt::red, Qt::red};
    {
        QMutexLocker lock(m_display->mutex());
        m_cells->colours[1] = Qt::blue;
    }
    m_display->redraw();
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawn() > before; }, 10000));
    // Presented at the tick after the drawing.
    ASSERT_TRUE(waitTicks(3));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shows(screen(host), next); }, 10000));
    shot = screen(host);
    EXPECT_TRUE(shows(shot, next));
    saveTestImageOnFailure(shot, "changed");
    EXPECT_TRUE(waitIdle());
}

INSTANTIATE_TEST_SUITE_P(Paths, StillPictureGl, ::testing::Values("", "noshader"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(*info.param ? info.param : "shader");
                         });
