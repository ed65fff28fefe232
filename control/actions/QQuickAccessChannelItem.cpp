/*
 * Lists the current device's channels of one kind as quick access rows. It records each row's
 * channel object in m_objects, so that subclasses can map a chosen row index back to its object
 * with objectAt. fillItems has to run before a row is invoked, and each run replaces the objects
 * of the previous one.
 */
#include "QQuickAccessChannelItem.h"

#include "CurrentItemInterface.h"
#include "IfApp.h"
#include "IfDeviceInfo.h"
#include "IfDeviceManager.h"
#include "KovInterface.h"
#include "QIfPtr.h"
#include "QItemActionFactory.h"

#include <QDomNode>

QQuickAccessChannelItem::QQuickAccessChannelItem(KovInterface* root, const QString& kind)
    : m_root(root)
    , m_kind(kind)
{
}

void QQuickAccessChannelItem::fillItems(QDomNode& parent)
{
    // Cleared first, so every early return below leaves an empty list and objectAt returns an
    // empty string for any row.
    m_objects.clear();
    CurrentItemInterface* current = m_root ? m_root->currentItem() : nullptr;
    IfApp* app = m_root ? m_root->app() : nullptr;
    IfDeviceManager* devices = app ? app->deviceManager() : nullptr;
    if (!current || !devices)
        return;
    const QString deviceName = current->device();
    // Asking the manager for a device it does not know would create one and
    // announce it to every device list.
    if (deviceName.isEmpty() || !devices->isConnected(deviceName))
        return;
    // The device is fetched only after the checks above confirm the device is connected.
    IfDeviceInfo* out = nullptr;
    devices->device(deviceName, &out);
    QIfPtr<IfDeviceInfo> device;
    device.adopt(out);
    if (!device)
        return;

    const int liveAndArchive = 3;
    const QBitArray channels = device->channels(m_kind, liveAndArchive);
    // Only set bits become rows, appended in channel order, so row n maps to the n-th set bit.
    // With bits 0 and 2 set, rows 0 and 1 map to channels 0 and 2.
    for (int i = 0; i < channels.size(); ++i) {
        if (!channels.testBit(i))
            continue;
        const QString object = device->objectName(m_kind, i, -1);
        QItemActionFactory::appendItem(parent, object, device->channelName(m_kind, i), object);
        // Appended together with the row, so m_objects stays index-aligned with the rows written
        // to parent.
        m_objects << object;
    }
}

QString QQuickAccessChannelItem::objectAt(int index) const
{
    // Any index outside the last list, negative ones included, gives an empty string, which the
    // subclasses treat as failure.
    return index >= 0 && index < m_objects.size() ? m_objects.at(index) : QString();
}
