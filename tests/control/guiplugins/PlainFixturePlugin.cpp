/*
 * Gives the interface-less object the same built-in name as the fixture.
 */
#include "PlainFixturePlugin.h"

PlainFixturePlugin::PlainFixturePlugin()
{
    setObjectName(KOV_FIXTURE_NAME);
}
