#pragma once

#include "TestSimHome.h"

#include <QVariantHash>

#include <gtest/gtest.h>

#include <memory>

class KOVViewerControl;
class QGridLayoutView;
class QImage;
class QKov;
class QMainApplicationView;
class QWidget;

// The real control as a container embeds it: a frameless host window of
// 1280 x 800 around it, shown, on a home of the simulated site's. The host
// may leave a line of `hostLine` pixels above and below the control, where
// the host program has its menu and status lines.
class HostedControlTest : public ::testing::Test
{
protected:
    explicit HostedControlTest(int hostLine = 0) : m_hostLine(hostLine) {}
    // On a home with the simulated server given.
    explicit HostedControlTest(const ovrasim::OvraSimConfig& sim) : m_home(sim) {}

public:
    void SetUp() override;
    // The host may go while connected: the control is deleted as one of its
    // children, after Qt has taken the host out of its focus chain.
    void TearDown() override;

    // Connects the local profile and shows, in the first window, the layout
    // "hall" of the simulated site's four cameras in a 2x2 grid (with the
    // given layout parameters set); false when a step failed.
    bool connectAndShowTheHall(const QVariantHash& layoutParams = {});
    static QString camera(int i);

    // The host's part of the X screen.
    QImage screen() const;
    // Grabs the screen into `shot` until each of the grid's four cells shows
    // its camera (camera i in cell i, by its colour below the centre); false
    // when that did not come within 20 s.
    bool cellsShowTheirCameras(QGridLayoutView* grid, QImage& shot);

    TestSimHome m_home;
    std::unique_ptr<QWidget> m_host;
    KOVViewerControl* m_control = nullptr;
    QKov* m_kov = nullptr;
    QMainApplicationView* m_frame = nullptr;

private:
    int m_hostLine = 0;
};
