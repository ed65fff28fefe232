/*
 * Lists the devices through the device manager and, for a chosen row, makes that device current.
 * The rows come from deviceItems, and the row index is looked up in deviceNames when invoked.
 */
#include "QQuickAccessItemCurrentDevice.h"

#include "CurrentItemInterface.h"
#include "IfApp.h"
#include "IfDeviceManager.h"
#include "KovInterface.h"

#include <QDomNode>

QQuickAccessItemCurrentDevice::QQuickAccessItemCurrentDevice(KovInterface* root)
    : m_root(root)
{
}

QString QQuickAccessItemCurrentDevice::title()
{
    return tr("Set current device");
}

QString QQuickAccessItemCurrentDevice::id()
{
    return QStringLiteral("server");
}

// With no app or device manager, no rows are added.
void QQuickAccessItemCurrentDevice::fillItems(QDomNode& parent)
{
    if (IfDeviceManager* manager = devices())
        manager->deviceItems(QString(), parent);
}

bool QQuickAccessItemCurrentDevice::invoke(int index)
{
    IfDeviceManager* manager = devices();
    CurrentItemInterface* current = m_root ? m_root->currentItem() : nullptr;
    if (!manager || !current)
        return false;
    // The row index is matched against deviceNames read at invoke time, so the rows and the names
    // have to come in the same order.
    const QStringList names = manager->deviceNames();
    // Negative or too-large indexes fail without changing the current device.
    if (index < 0 || index >= names.size())
        return false;
    current->setDevice(names.at(index));
    return true;
}

IfDeviceManager* QQuickAccessItemCurrentDevice::devices() const
{
    IfApp* app = m_root ? m_root->app() : nullptr;
    return app ? app->deviceManager() : nullptr;
}
