#pragma once

#include "TestSimHome.h"

#include <QPointer>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

class KOVViewerControl;
class QGridLayoutView;
class QKov;
class QMainApplicationView;
class QMainViewWidget;
class QWidget;

// The real control in a 1280 x 800 host window, core connected to the
// simulated recording server: the live tab shows a 2x2 layout of its four
// cameras. Records which view the frame hosts at each connection state.
class ControlOnSim : public ::testing::Test
{
public:
    void SetUp() override;
    void TearDown() override;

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

    static QString camera(int i);

    TestSimHome m_home;
    std::unique_ptr<QWidget> m_host;
    KOVViewerControl* m_control = nullptr;
    QKov* m_kov = nullptr;
    QMainApplicationView* m_frame = nullptr;
    // "state:class of the hosted view" at every state change.
    QStringList m_hosted;
};
