/*
 * Reaches core's device manager through the root and app and asks it for one kind's channel tree,
 * doing nothing when any link is null.
 */
#include "ChannelTree.h"

#include "IfApp.h"
#include "IfDeviceManager.h"
#include "KovInterface.h"

#include <QDomNode>
#include <QString>

void appendChannelTree(KovInterface* kov, const QString& kind, QDomNode& parent)
{
    IfApp* app = kov ? kov->app() : nullptr;
    IfDeviceManager* devices = app ? app->deviceManager() : nullptr;
    if (!devices)
        return;
    // Live and archive channels, of every device.
    const int liveAndArchive = 3;
    devices->channelTree(QString(), kind, parent, liveAndArchive);
}
