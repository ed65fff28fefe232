#pragma once

#include "LoadedCore.h"
#include "OvraSimServer.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A temporary HOME for a real root: the simulated recording server (four
// cameras unless told otherwise) on loopback, listed in core's server list of
// the profile "default" in that home, and core's libraries copied into the
// application folder for the root to load. The old HOME comes back when the pair goes; the root must
// go first.
class TestSimHome
{
    Q_DISABLE_COPY(TestSimHome)

public:
    // Four cameras (TestSimCore::fourMixedCameras), or the server given.
    TestSimHome();
    explicit TestSimHome(const ovrasim::OvraSimConfig& config);
    ~TestSimHome();

    // Points HOME here, starts the server and prepares core's folder; false
    // when the folder or core's copies could not be made.
    bool prepare();

    QString path() const { return m_home.path(); }
    ovrasim::OvraSimServer& sim() { return m_sim; }

private:
    QTemporaryDir m_home;
    QByteArray m_oldHome;
    bool m_homeSet = false;
    ovrasim::OvraSimServer m_sim;
    LoadedCore m_core;
};
