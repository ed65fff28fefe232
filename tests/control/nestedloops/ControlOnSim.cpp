#include "ControlOnSim.h"

#include "KOVViewerControl.h"
#include "QConnectionManager.h"
#include "QGridLayoutManager.h"
#include "QGridLayoutSettings.h"
#include "QGridLayoutView.h"
#include "QKov.h"
#include "QMainApplicationView.h"
#include "QMainLiveView.h"
#include "QMainViewWidget.h"
#include "QWindowManager.h"
#include "QWindowState.h"
#include "TestWait.h"

#include <QStackedWidget>
#include <QVBoxLayout>

void ControlOnSim::SetUp()
{
    HostedControlTest::SetUp();
    if (HasFatalFailure())
        return;
    QObject::connect(m_kov->connection(), QOverload<ConnectionState>::of(&QConnectionManager::connectionStateChanged),
                     m_frame, [this](ConnectionState state) {
                         QWidget* view = m_frame->hostedView();
                         m_hosted << QString("%1:%2").arg(int(state)).arg(
                             view && view->isVisible() ? view->metaObject()->className() : "-");
                     });
}

bool ControlOnSim::connectAndShowTheCameras(const QVariantHash& layoutParams)
{
    if (!connectAndShowTheHall(layoutParams))
        return false;
    return QTest::qWaitFor([this] { return grid() && grid()->isVisible() && grid()->areaRects().size() == 4; },
                           10000);
}

QMainViewWidget* ControlOnSim::mainView() const
{
    return qobject_cast<QMainViewWidget*>(m_frame->hostedView());
}

QGridLayoutView* ControlOnSim::grid() const
{
    QMainViewWidget* main = mainView();
    auto* live = main ? qobject_cast<QMainLiveView*>(main->pages()->widget(0)) : nullptr;
    return live ? qobject_cast<QGridLayoutView*>(live->centralView()) : nullptr;
}

QPoint ControlOnSim::areaCentre(int area) const
{
    return grid()->areaRects().value(area).center();
}

void ControlOnSim::expectTheClosingScreenAndTheEnd()
{
    EXPECT_TRUE(m_hosted.contains("3:QConnectionEndView")) << m_hosted.join(", ").toStdString();
    EXPECT_SOON(m_kov->connection()->state() == int(ConnectionState::Disconnected), 10000);
    EXPECT_TRUE(m_hosted.endsWith("0:-")) << m_hosted.join(", ").toStdString();
}
