#pragma once

#include "OvraServerList.h"
#include "OvraSimServer.h"
#include "QAdminManager.h"
#include "QConnectionManager.h"
#include "QGridLayoutManager.h"
#include "QViewManager.h"
#include "SyncFixture.h"

#include <memory>

// Core loaded from the application folder, a local profile connected
// through the connection manager, the view manager and the layout manager
// of that profile, and the simulated recording server on 127.0.0.1 listed
// as the profile's first server (login "op", password "pw").
class OvraTest : public synctest::SyncTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the simulated server with `cameras` cameras (no video) and
    // connects the profile.
    void connectProfile(int cameras);
    // The same with the server's cameras as given.
    void connectProfile(ovrasim::OvraSimConfig config);
    // Core's list, read as the wizard reads it.
    QList<OvraServerEntry> serverList();
    // Waits until the named core object is served.
    bool waitAttached(const QString& object);
    OvraServerEntry simEntry() const;

    QAdminManager m_admin;
    QViewManager m_views;
    std::unique_ptr<QConnectionManager> m_manager;
    std::unique_ptr<QGridLayoutManager> m_layouts;
    std::unique_ptr<ovrasim::OvraSimServer> m_sim;
};
