/*
 * Builds the hosted control for each test and drives it. SetUp prepares the home, embeds the
 * control in a shown frameless host, and picks out the core app and the main view.
 * connectAndShowTheHall connects and puts a four-camera layout in the first window, and
 * cellsShowTheirCameras checks the result on screen by colour. TearDown deletes only the host,
 * which takes the control with it as a child.
 */
#include "HostedControlTest.h"

#include "KOVViewerControl.h"
#include "OvraSimPicture.h"
#include "QConnectionManager.h"
#include "QGridLayoutManager.h"
#include "QGridLayoutSettings.h"
#include "QGridLayoutView.h"
#include "QKov.h"
#include "QMainApplicationView.h"
#include "QWindowManager.h"
#include "QWindowState.h"
#include "SimCameraColour.h"
#include "TestPixels.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

void HostedControlTest::SetUp()
{
    // A home that fails to prepare stops the test here, before any widget exists.
    ASSERT_TRUE(m_home.prepare());
    m_host = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
    m_host->setGeometry(0, 0, 1280, 800);
    auto* layout = new QVBoxLayout(m_host.get());
    // The top and bottom margins of m_hostLine leave room for the host's menu and status lines;
    // with the default of 0 the control fills all 800 pixels.
    layout->setContentsMargins(0, m_hostLine, 0, m_hostLine);
    m_control = new KOVViewerControl(m_host.get());
    layout->addWidget(m_control);
    m_host->show();
    // Waiting for exposure lets later screen grabs see the control drawn rather than an unmapped
    // window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_host.get()));
    m_kov = m_control->app();
    ASSERT_NE(m_kov->app(), nullptr);
    // The main view is found by object name, so renaming that object makes the test fail here.
    m_frame = m_control->findChild<QMainApplicationView*>("MainApplicationWindow");
    ASSERT_NE(m_frame, nullptr);
}

void HostedControlTest::TearDown()
{
    m_host.reset();
}

bool HostedControlTest::connectAndShowTheHall(const QVariantHash& layoutParams)
{
    // Both a refused connect call and no connected state within 10 s give false.
    if (!m_kov->connection()->connect(QString(), "Here", QString(), 0, "op", "pw"))
        return false;
    if (!QTest::qWaitFor([this] { return m_kov->connection()->isConnected(); }, 10000))
        return false;
    QGridLayoutManager* layouts = m_kov->layouts();
    // An empty id means the layout was not added. Otherwise cells 0 to 3 get camera(0) to
    // camera(3) by index.
    const QString hall = layouts->addLayout("hall", "layout.grid2x2c4", "Hall", 0, "");
    if (hall.isEmpty())
        return false;
    for (int i = 0; i < 4; ++i)
        layouts->layout(hall)->setView(i, camera(i));
    // Parameters are set after the views, each key once, in the hash's own order.
    for (auto it = layoutParams.cbegin(); it != layoutParams.cend(); ++it)
        layouts->layout(hall)->setParam(it.key(), it.value());
    m_kov->windows()->windowState("window1")->setView(hall);
    return true;
}

QString HostedControlTest::camera(int i)
{
    // camera(2), for example, is the fixed prefix with 2 appended.
    return QStringLiteral("video.live.0.ovra.001.%1").arg(i);
}

QImage HostedControlTest::screen() const
{
    // Window id 0 grabs from the screen itself, so the rectangle at 0,0 matches the host only
    // because SetUp placed the host at the origin.
    return QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, m_host->width(), m_host->height()).toImage();
}

bool HostedControlTest::cellsShowTheirCameras(QGridLayoutView* grid, QImage& shot)
{
    // The grid must first report four cell rectangles; a null grid, or fewer cells within 10 s,
    // gives false.
    if (!grid || !QTest::qWaitFor([grid] { return grid->areaRects().size() == 4; }, 10000))
        return false;
    return QTest::qWaitFor(
        [&] {
            // The grab is retaken on each try, so afterwards shot holds the last grab, whether it
            // matched or not.
            shot = screen();
            const QList<QRect> cells = grid->areaRects();
            if (cells.size() != 4)
                return false;
            for (int i = 0; i < 4; ++i) {
                // Each cell is probed 40 pixels below its centre, mapped from grid to host
                // coordinates, and compared with pixelNear at a tolerance of 8.
                const QPoint at = grid->mapTo(m_host.get(), cells.at(i).center() + QPoint(0, 40));
                if (!pixelNear(shot, at, studioRgb(ovrasim::OvraSimPicture::background(i)), 8))
                    return false;
            }
            return true;
        },
        20000);
}
