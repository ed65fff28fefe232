/*
 * Lists the current device's video channels and, for a chosen row, makes that channel the current
 * video channel, that is, the current camera.
 */
#include "QQuickAccessItemCurrentCamera.h"

#include "KovInterface.h"
#include "CurrentItemInterface.h"

QQuickAccessItemCurrentCamera::QQuickAccessItemCurrentCamera(KovInterface* root)
    : QQuickAccessChannelItem(root, QStringLiteral("video"))
{
}

QString QQuickAccessItemCurrentCamera::title()
{
    return tr("Set current camera");
}

QString QQuickAccessItemCurrentCamera::id()
{
    return QStringLiteral("video");
}

// Returns false for a row outside the last filled list or when there is no current item. Otherwise
// it sets the row's channel object.
bool QQuickAccessItemCurrentCamera::invoke(int index)
{
    const QString object = objectAt(index);
    CurrentItemInterface* current = m_root ? m_root->currentItem() : nullptr;
    if (object.isEmpty() || !current)
        return false;
    current->setVideoChannel(object);
    return true;
}
