/*
 * Points XDG_CONFIG_HOME and the local settings file into a temporary folder; the destructor
 * restores the saved variable.
 */
#include "TestUserFolder.h"

#include "LocalSettingsFile.h"

TestUserFolder::TestUserFolder()
    : m_oldConfig(qgetenv("XDG_CONFIG_HOME"))
{
    if (!m_dir.isValid())
        return;
    qputenv("XDG_CONFIG_HOME", (m_dir.path() + QStringLiteral("/config")).toUtf8());
    setLocalSettingsFile(m_dir.path());
}

TestUserFolder::~TestUserFolder()
{
    qputenv("XDG_CONFIG_HOME", m_oldConfig);
}
