/*
 * Gives each layout test a temporary folder that serves as both the application folder and the
 * settings path, a settings manager connected to the profile there, and a QGridLayoutManager
 * registered on the root object. disconnect and connect replay, in order, the calls made around a
 * change of connection. restart brings everything down and builds it again on the same folder, so
 * data survives only through what lies on disk.
 */
#include "LayoutFixture.h"

#include "ApplicationFolder.h"
#include "LocalSettingsFile.h"

#include <QFile>

void LayoutFixture::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    setApplicationFolder(m_dir.path());
    setLocalSettingsFile(m_dir.path());
    ASSERT_NO_FATAL_FAILURE(openSettings());
}

void LayoutFixture::openSettings()
{
    m_settings = std::make_unique<QSettingsManager>();
    m_settings->setSettingsPath(m_dir.path());
    ASSERT_TRUE(m_settings->connectServer(QString::fromLatin1(Profile)));
    m_kov.parts.settingsManager = m_settings.get();
    m_kov.parts.settings = m_settings.get();
}

void LayoutFixture::TearDown()
{
    // The manager is released first, and the root's pointer to it cleared, before the settings
    // manager it was built on goes.
    m_manager.reset();
    m_kov.parts.layouts = nullptr;
    m_settings.reset();
}

void LayoutFixture::startManager()
{
    m_manager.reset();
    m_manager = std::make_unique<QGridLayoutManager>(&m_kov, nullptr);
    m_kov.parts.layouts = m_manager.get();
    m_manager->initialize();
}

void LayoutFixture::disconnect()
{
    // Saving comes before the disconnect, so the layouts are written while the server is still
    // connected.
    m_manager->onSaveSettings();
    m_settings->disconnectServer();
    m_manager->onConnectionStateChanged();
}

void LayoutFixture::connect()
{
    ASSERT_TRUE(m_settings->connectServer(QString::fromLatin1(Profile)));
    // The manager is told about the new connection before it reloads, so it loads from the
    // reconnected settings.
    m_manager->onConnectionStateChanged();
    m_manager->onLoadSettings();
}

void LayoutFixture::reconnect()
{
    disconnect();
    connect();
}

void LayoutFixture::restart()
{
    disconnect();
    m_manager.reset();
    m_kov.parts.layouts = nullptr;
    m_kov.parts.settingsManager = nullptr;
    m_kov.parts.settings = nullptr;
    m_settings.reset();
    ASSERT_NO_FATAL_FAILURE(openSettings());
    startManager();
}

QString LayoutFixture::serverFile(const QString& group) const
{
    // For example, the group "layouts" gives <temp dir>/site/layouts.ini.
    return m_dir.path() + "/" + Profile + "/" + group + ".ini";
}

QString LayoutFixture::diskText(const QString& group) const
{
    QFile in(serverFile(group));
    // A missing or unreadable file gives an empty string.
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(in.readAll());
}
