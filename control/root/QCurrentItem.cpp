/*
 * Holds the operator's current device, video channel and audio channel as texts. Each setter
 * stores through change() and emits its signal only when the text differs. The constructor follows
 * the root's connection, and every state change of that connection clears all three.
 */
#include "QCurrentItem.h"

#include "KovInterface.h"
#include "QConnectionManager.h"

namespace {

// Stores a new text; false when it is the one already there.
bool change(QString& stored, const QString& text)
{
    if (stored == text)
        return false;
    stored = text;
    return true;
}

} // namespace

QCurrentItem::QCurrentItem(KovInterface* root, QObject* parent)
    : QObject(parent)
    , m_root(root)
{
    if (m_root)
        followConnection(m_root->connection());
}

void QCurrentItem::followConnection(QObject* connection)
{
    if (connection)
        connect(connection, SIGNAL(connectionStateChanged(bool)), this, SLOT(onConnectionStateChanged(bool)));
}

void QCurrentItem::setDevice(const QString& device)
{
    if (change(m_device, device))
        emit deviceChanged();
}

QString QCurrentItem::device()
{
    return m_device;
}

void QCurrentItem::setVideoChannel(const QString& channel)
{
    if (change(m_videoChannel, channel))
        emit videoChannelChanged();
}

QString QCurrentItem::videoChannel()
{
    return m_videoChannel;
}

void QCurrentItem::setAudioChannel(const QString& channel)
{
    if (change(m_audioChannel, channel))
        emit audioChannelChanged();
}

QString QCurrentItem::audioChannel()
{
    return m_audioChannel;
}

// Whatever the new state, the selection of the old connection is gone.
void QCurrentItem::onConnectionStateChanged(bool)
{
    // The channels are cleared before the device, so their signals come first; a field that is
    // already empty emits nothing.
    setVideoChannel(QString());
    setAudioChannel(QString());
    setDevice(QString());
}
