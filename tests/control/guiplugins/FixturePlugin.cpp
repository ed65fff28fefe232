/*
 * Reports the plug-in's life to the root's log, each line led by its built-in name.
 */
#include "FixturePlugin.h"

#include "AppLogInterface.h"
#include "KovInterface.h"

FixturePlugin::FixturePlugin()
{
    setObjectName(KOV_FIXTURE_NAME);
}

FixturePlugin::~FixturePlugin()
{
    write("deleted");
}

bool FixturePlugin::init(const QString& folder, KovInterface* root)
{
    m_root = root;
    write("init " + folder);
    return KOV_FIXTURE_INIT;
}

void FixturePlugin::exit()
{
    write("exit");
}

void FixturePlugin::write(const QString& what)
{
    // Nothing is logged until init has given a root.
    if (m_root)
        m_root->appLog()->write(objectName() + ": " + what, "fixture");
}
