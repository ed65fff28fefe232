#pragma once

#include "OvraSimServer.h"
#include "TestCoreApp.h"

#include <QString>
#include <QStringList>

#include <memory>

// The simulated recording server on loopback and the real core with that
// server in its server list (profile "site"), not yet connected; core goes
// first when the pair goes.
class TestSimCore
{
    Q_DISABLE_COPY(TestSimCore)

public:
    // Core's settings and logs go below the folder; extra arguments are
    // added to core's command line.
    TestSimCore(const ovrasim::OvraSimConfig& config, const QString& folder, const QStringList& extraArgs = {});

    // Four 640x480 cameras, H.264 and MPEG-4 by turns.
    static ovrasim::OvraSimConfig fourMixedCameras();

    // Connects core to the profile "site"; false when core did not start
    // or refused the connection.
    bool connect();

    ovrasim::OvraSimServer& sim() { return m_sim; }
    TestCoreApp& core() { return *m_core; }
    // Null when core did not start (core().error() says why).
    IfApp* app() const { return m_core->app(); }

private:
    ovrasim::OvraSimServer m_sim;
    std::unique_ptr<TestCoreApp> m_core;
};
