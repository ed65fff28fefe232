#pragma once

#include <QObject>

// A plug-in object without the plug-in interface: the manager registers it
// but never sets it up or tells it to exit.
class PlainFixturePlugin : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "com.ordex.Kov.KovPluginInterface/1.0")

public:
    PlainFixturePlugin();
};
