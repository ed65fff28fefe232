#pragma once

#include "HostedControlTest.h"

#include <QEvent>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

class QGridLayoutView;
class QMainViewWidget;
class QToolAreaView;

// Should a loop not end by itself, Escape ends a menu or a drag and the
// dialogs are rejected; the test fails then.
class LoopRescue
{
public:
    explicit LoopRescue(QWidget* host);

    void start() { m_timer.start(); }
    void stop() { m_timer.stop(); }

    bool needed = false;

private:
    QTimer m_timer;
};

// The real control in a 1280 x 800 host window, core connected to the
// simulated recording server: the live tab shows a 2x2 layout of its four
// cameras. Records which view the frame hosts at each connection state.
class ControlOnSim : public HostedControlTest
{
public:
    void SetUp() override;

    // Connects, shows the layout (with the given layout parameters set
    // first) and waits until the grid knows its four areas.
    bool connectAndShowTheCameras(const QVariantHash& layoutParams = {});
    QMainViewWidget* mainView() const;
    QGridLayoutView* grid() const;
    // The centre of an area of the grid, in the grid's coordinates.
    QPoint areaCentre(int area) const;
    // The closing screen was shown when the connection ended, and the
    // connection then ended for good.
    void expectTheClosingScreenAndTheEnd();

    // A mouse event of the left button, sent straight to the widget.
    static void sendMouse(QWidget* target, QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons);
    // Drags the first button placed on a tool area, with the button held
    // throughout; `inside` runs within the drag.
    static void dragPlacedButton(QToolAreaView* area, const std::function<void()>& inside);

    // "state:class of the hosted view" at every state change.
    QStringList m_hosted;
};
