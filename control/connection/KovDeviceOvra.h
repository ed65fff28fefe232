#pragma once

#include "KovPluginInterface.h"

#include <QObject>

// The control's built-in plug-in for the Ovra recording servers: it
// registers the server list page and the camera page with the view manager
// and lists the server list page under core's own device "kov". It needs
// core's Ovra device plug-in and does nothing without it.
class KovDeviceOvra : public QObject, public KovPluginInterface
{
    Q_OBJECT
    Q_INTERFACES(KovPluginInterface)
    Q_DISABLE_COPY(KovDeviceOvra)

public:
    explicit KovDeviceOvra(QObject* parent = nullptr);

    bool init(const QString& folder, KovInterface* root) override;
    void exit() override;

private:
    KovInterface* m_root = nullptr;
};
