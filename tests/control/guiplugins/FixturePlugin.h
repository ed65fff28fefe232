#pragma once

#include "KovPluginInterface.h"

#include <QObject>

class KovInterface;

// A GUI plug-in for the plug-in manager's tests. Its name and the answer of
// its init() are fixed when it is built; it writes what happens to it to the
// root's log with the id "fixture", so a test sees init, exit and deletion.
class FixturePlugin : public QObject, public KovPluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "com.ordex.Kov.KovPluginInterface/1.0")
    Q_INTERFACES(KovPluginInterface)

public:
    FixturePlugin();
    ~FixturePlugin() override;

    bool init(const QString& folder, KovInterface* root) override;
    void exit() override;

private:
    void write(const QString& what);

    KovInterface* m_root = nullptr;
};
