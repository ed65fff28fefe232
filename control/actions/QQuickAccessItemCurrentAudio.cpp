/*
 * Lists the current device's audio channels and, for a chosen row, makes that channel the current
 * audio channel.
 */
#include "QQuickAccessItemCurrentAudio.h"

#include "KovInterface.h"
#include "CurrentItemInterface.h"

QQuickAccessItemCurrentAudio::QQuickAccessItemCurrentAudio(KovInterface* root)
    : QQuickAccessChannelItem(root, QStringLiteral("audio"))
{
}

QString QQuickAccessItemCurrentAudio::title()
{
    return tr("Set audio channel");
}

QString QQuickAccessItemCurrentAudio::id()
{
    return QStringLiteral("audio");
}

// Returns false for a row outside the last filled list or when there is no current item. Otherwise
// it sets the row's channel object.
bool QQuickAccessItemCurrentAudio::invoke(int index)
{
    const QString object = objectAt(index);
    CurrentItemInterface* current = m_root ? m_root->currentItem() : nullptr;
    if (object.isEmpty() || !current)
        return false;
    current->setAudioChannel(object);
    return true;
}
