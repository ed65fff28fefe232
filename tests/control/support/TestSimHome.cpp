/*
 * Gives tests a temporary HOME wired to the simulated server. prepare saves the old HOME, replaces
 * it, starts the server, lists its port under profile "default" and prepares core's folder. The
 * destructor stops the server, then puts HOME back only if prepare got that far.
 */
#include "TestSimHome.h"

#include "TestOvraServerList.h"
#include "TestSimCore.h"

#include <QFile>

TestSimHome::TestSimHome()
    : TestSimHome(TestSimCore::fourMixedCameras())
{
}

TestSimHome::TestSimHome(const ovrasim::OvraSimConfig& config)
    : m_sim(config)
{
}

TestSimHome::~TestSimHome()
{
    m_sim.stop();
    if (m_homeSet)
        qputenv("HOME", m_oldHome);
}

bool TestSimHome::prepare()
{
    if (!m_home.isValid())
        return false;
    m_oldHome = qgetenv("HOME");
    m_homeSet = true;
    qputenv("HOME", QFile::encodeName(m_home.path()));
    m_sim.start();
    // Under the root, core keeps its settings in the home's KOV folder.
    writeOvraServerList(m_home.path() + "/KOV", "default", m_sim.port());
    return m_core.prepareFolder();
}
