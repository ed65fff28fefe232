#pragma once

#include "LayoutFixture.h"

#include <QString>

#include <memory>

class QGridLayoutSettings;
class TestSimCore;

// A layout fixture whose profile is connected, through the real core, to a
// simulated recording server of two cameras, with a 2x2 layout "Hall" that
// shows them in its first two areas.
class SimSiteLayoutFixture : public LayoutFixture
{
protected:
    SimSiteLayoutFixture();
    ~SimSiteLayoutFixture() override;

    // The live channel of a simulated camera.
    static QString camera(int index);

    // Starts the server, connects, waits until both cameras' channels have
    // their streams, then makes the manager and the layout. Called by a
    // test's SetUp after LayoutFixture::SetUp, with the other parts of m_kov
    // in place.
    void startSite();
    // Drops the manager, then ends the connection and the site; a display the
    // test made must be gone before.
    void TearDown() override;

    // The streams a camera's channel has; 0 while it is not known.
    int streamCount(int camera);

    std::unique_ptr<TestSimCore> site;
    QString layoutId;
    QGridLayoutSettings* layout = nullptr;
};
