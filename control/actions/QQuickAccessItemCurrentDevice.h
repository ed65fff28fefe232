#pragma once

#include "QuickAccessItemInterface.h"

#include <QCoreApplication>

class IfDeviceManager;
class KovInterface;

// The quick access list of the connected devices, choosing the current one.
class QQuickAccessItemCurrentDevice : public QuickAccessItemInterface
{
    Q_DECLARE_TR_FUNCTIONS(QQuickAccessItemCurrentDevice)
    Q_DISABLE_COPY(QQuickAccessItemCurrentDevice)

public:
    explicit QQuickAccessItemCurrentDevice(KovInterface* root);

    QString title() override;
    QString id() override;
    void fillItems(QDomNode& parent) override;
    bool invoke(int index) override;

private:
    IfDeviceManager* devices() const;

    KovInterface* m_root;
};
