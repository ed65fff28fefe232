/*
 * Helpers for tests that run the control against a simulated connection: a one-shot rescue that
 * breaks a stuck nested loop, and fixture methods that connect, reach the live grid through the
 * hosted view, and send raw mouse events. SetUp logs every connection state change into m_hosted,
 * and expectTheClosingScreenAndTheEnd checks that log. grid() returns null until the hosted view,
 * its first page and that page's central view all exist, so callers wait on it after connecting.
 */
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
#include "QToolAreaView.h"
#include "QWindowManager.h"
#include "QWindowState.h"
#include "TestWait.h"

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

LoopRescue::LoopRescue(QWidget* host)
{
    m_timer.setSingleShot(true);
    // Fires once, 15 s after start(), unless stop() comes first.
    m_timer.setInterval(15000);
    // Sets needed so the test can fail, then closes the active popup, rejects the modal dialog and
    // sends Escape to the host, so menus, dialogs and drags all get a way out.
    QObject::connect(&m_timer, &QTimer::timeout, [this, host] {
        needed = true;
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
        QTest::keyClick(host, Qt::Key_Escape);
    });
}

void ControlOnSim::SetUp()
{
    HostedControlTest::SetUp();
    if (HasFatalFailure())
        return;
    QObject::connect(m_kov->connection(), QOverload<ConnectionState>::of(&QConnectionManager::connectionStateChanged),
                     m_frame, [this](ConnectionState state) {
                         QWidget* view = m_frame->hostedView();
                         // Each entry reads "state:class", with "-" when no hosted view exists or
                         // it is hidden.
                         m_hosted << QString("%1:%2").arg(int(state)).arg(
                             view && view->isVisible() ? view->metaObject()->className() : "-");
                     });
}

bool ControlOnSim::connectAndShowTheCameras(const QVariantHash& layoutParams)
{
    if (!connectAndShowTheHall(layoutParams))
        return false;
    // Four rects mean the 2x2 layout is laid out; waits up to 10 s.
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
    // An out-of-range area yields the centre of an empty QRect rather than failing.
    return grid()->areaRects().value(area).center();
}

void ControlOnSim::expectTheClosingScreenAndTheEnd()
{
    EXPECT_TRUE(m_hosted.contains("3:QConnectionEndView")) << m_hosted.join(", ").toStdString();
    EXPECT_SOON(m_kov->connection()->state() == int(ConnectionState::Disconnected), 10000);
    // The last recorded change must be exactly "0:-".
    EXPECT_TRUE(m_hosted.endsWith("0:-")) << m_hosted.join(", ").toStdString();
}

void ControlOnSim::sendMouse(QWidget* target, QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons)
{
    // Moves carry no changed button; the held state comes from buttons.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, target->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void ControlOnSim::dragPlacedButton(QToolAreaView* area, const std::function<void()>& inside)
{
    QToolButton* button = nullptr;
    for (QToolButton* placed : area->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (placed->isVisible()) {
            button = placed;
            break;
        }
    }
    // This returns only from this helper, so the caller keeps running.
    ASSERT_NE(button, nullptr);
    const QPoint from = button->rect().center();
    sendMouse(button, QEvent::MouseButtonPress, from, Qt::LeftButton);
    // Queued so that inside runs within the loop the following move starts.
    QTimer::singleShot(0, inside);
    // The button stays held: nothing but the window's end stops the drag.
    sendMouse(area, QEvent::MouseMove, button->mapTo(area, from) + QPoint(30, 0), Qt::LeftButton);
}
