/*
 * Starts the simulated server, points core's settings at its port, then builds core with those
 * settings and log paths. No connection is made until connect().
 */
#include "TestSimCore.h"

#include "IfApp.h"
#include "IfConnectionManager.h"
#include "TestOvraServerList.h"

TestSimCore::TestSimCore(const ovrasim::OvraSimConfig& config, const QString& folder, const QStringList& extraArgs)
    : m_sim(config)
{
    // Started first, because the port written into core's settings is read from the running
    // server.
    m_sim.start();
    const QString settings = folder + "/core-settings";
    writeOvraServerList(settings, "site", m_sim.port());
    // Core reads the server list written just above through "-settings_path".
    m_core = std::make_unique<TestCoreApp>(
        QStringList{"-log_path", folder + "/logs", "-settings_path", settings} + extraArgs);
}

ovrasim::OvraSimConfig TestSimCore::fourMixedCameras()
{
    ovrasim::OvraSimConfig config = ovrasim::OvraSimConfig::standard(4);
    config.width = 640;
    config.height = 480;
    for (int i = 0; i < 4; ++i)
        config.cameras[size_t(i)].codec = i % 2 ? ovrasim::CodecMpeg4 : ovrasim::CodecH264;
    return config;
}

bool TestSimCore::connect()
{
    // app() is null when core failed to start; the && stops before calling through it.
    return app() && app()->connectionManager()->connect("site", "op", "pw");
}
