/*
 * Builds the shared setup. SetUp plugs the view manager, the admin manager and a new connection
 * manager into m_kov. connectProfile starts the simulated server, writes core's saved list with
 * its port, connects, waits for Connected and only then makes the layout manager. TearDown undoes
 * this in reverse order: layouts first, then a wait for Disconnected, then the manager, then the
 * simulated server.
 */
#include "OvraFixture.h"

#include "ConnectionState.h"
#include "CoreObject.h"
#include "IfObjectProxy.h"
#include "TestOvraServerList.h"

#include <QTest>

void OvraTest::SetUp()
{
    SyncTest::SetUp();
    // A fatal failure in the base set-up leaves no core to wire the managers into, so nothing more
    // is done.
    if (HasFatalFailure())
        return;
    m_views.init();
    m_kov.parts.views = &m_views;
    m_kov.parts.adminManager = &m_admin;
    m_manager = std::make_unique<QConnectionManager>(nullptr, &m_settings);
    m_manager->init(&m_kov);
    m_kov.parts.connection = m_manager.get();
}

void OvraTest::TearDown()
{
    // The layout manager goes first and its pointer is cleared, so m_kov never points at a
    // destroyed manager.
    m_layouts.reset();
    m_kov.parts.layouts = nullptr;
    if (m_manager && m_manager->isConnected()) {
        m_manager->disconnect();
        EXPECT_TRUE(QTest::qWaitFor(
            [this] { return m_manager->state() == int(ConnectionState::Disconnected); }, synctest::kTimeoutMs));
    }
    m_manager.reset();
    if (m_sim)
        m_sim->stop();
    SyncTest::TearDown();
}

void OvraTest::connectProfile(int cameras)
{
    connectProfile(ovrasim::OvraSimConfig::standard(cameras));
}

void OvraTest::connectProfile(ovrasim::OvraSimConfig config)
{
    // These override the caller's config; the login and password must match the ones passed to
    // connect below.
    config.encodeVideo = false;
    config.checkCredentials = true;
    config.login = "op";
    config.password = "pw";
    m_sim = std::make_unique<ovrasim::OvraSimServer>(config);
    m_sim->start();
    writeOvraServerList(m_core.folder() + "/settings", "default", m_sim->port());
    // A failed assertion returns from this helper only, and the layout manager is then never made.
    ASSERT_TRUE(m_manager->connect(QString(), "Here", QString(), 0, "op", "pw"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_manager->state() == int(ConnectionState::Connected); },
                                synctest::kTimeoutMs));
    m_layouts = std::make_unique<QGridLayoutManager>(&m_kov, nullptr);
    m_kov.parts.layouts = m_layouts.get();
    m_layouts->initialize();
}

QList<OvraServerEntry> OvraTest::serverList()
{
    QList<OvraServerEntry> list;
    EXPECT_TRUE(getOvraServerList(&m_kov, nullptr, list));
    return list;
}

bool OvraTest::waitAttached(const QString& object)
{
    return QTest::qWaitFor(
        [&] {
            QIfPtr<IfObjectProxy> proxy = queryCoreObject<IfObjectProxy>(m_core.app(), object);
            return proxy && proxy->isAttached();
        },
        synctest::kTimeoutMs);
}

OvraServerEntry OvraTest::simEntry() const
{
    // Needs connectProfile first, because m_sim is null until then.
    return OvraServerEntry{"127.0.0.1", m_sim->port(), "op", "pw"};
}
