/*
 * Gives each test a new settings manager on a temporary directory, which also holds the local
 * settings file, and helpers to find, read and open its groups.
 */
#include "SettingsFixture.h"

#include "LocalSettingsFile.h"

#include <QFile>

void SettingsTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    setLocalSettingsFile(m_dir.path());
    m_manager = std::make_unique<QSettingsManager>();
    m_manager->setSettingsPath(m_dir.path());
    // Lines logged while the manager is made don't count against a test.
    m_log.clear();
}

void SettingsTest::TearDown()
{
    m_manager.reset();
}

QString SettingsTest::serverFile(const QString& server, const QString& group) const
{
    // For server "c1" and group "window1", this is <dir>/c1/window1.ini.
    return m_dir.path() + "/" + server + "/" + group + ".ini";
}

QString SettingsTest::diskText(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(in.readAll());
}

Handle SettingsTest::handle(const QString& group, bool validated)
{
    Handle result(m_manager->globalSettings(group));
    if (validated)
        result->validate();
    return result;
}
