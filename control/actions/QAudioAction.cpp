/*
 * Binds an action to one audio channel core object, looked up by the action id. The constructor
 * takes the channel's name as its text and routes the channel's state notifications and the
 * device-change notifications through a callback queued to the GUI thread. It also follows the
 * current item's audio channel, and triggering sets or clears that channel. The icon state comes
 * from onAudioChannelChanged, except while the channel is not attached, when onConnectionChanged
 * disables the action and shows state 3.
 */
#include "QAudioAction.h"

#include "AppActionSupport.h"
#include "CoreObject.h"
#include "CurrentItemInterface.h"
#include "IfAudioChannel.h"
#include "KovCoreAccess.h"
#include "KovInterface.h"
#include "QCoreCallback.h"
#include "QCurrentItem.h"
#include "QIconManager.h"

namespace {

const int StateCurrent = 1;
const int StateOther = 2;
const int StateUnavailable = 3;

} // namespace

QAudioAction::QAudioAction(KovInterface* kov, const QString& id, const QVariantHash& params, QObject* parent)
    : QAction(parent)
    , m_kov(kov)
    , m_objectName(id)
    , m_callbacks(std::make_unique<QCoreCallback>(guiTaskQueue(kov)))
{
    Q_UNUSED(params)
    m_channel = queryCoreObject<IfAudioChannel>(kov ? kov->app() : nullptr, m_objectName);
    if (m_channel) {
        takeName();
        // Core notifies from its own threads: only a callback queued to the
        // GUI thread may touch the action.
        if (m_callbacks->queue()) {
            m_callbacks->connect(m_channel->stateNotify(), this, &QAudioAction::onConnectionChanged);
            // The server names its audio channels after they were attached:
            // an action made in between takes the name when it comes.
            if (IfNotify* devices = deviceChangeNotify(kov))
                m_callbacks->connect(devices, this, &QAudioAction::takeName);
        }
        connect(this, &QAction::triggered, this, &QAudioAction::onTriggered);
        // kov is not null here: a channel can only be found through kov->app().
        if (QCurrentItem* current = kov->current())
            connect(current, &QCurrentItem::audioChannelChanged, this, &QAudioAction::onAudioChannelChanged);
    } else {
        setEnabled(false);
    }
    // Runs for a missing channel too, so even a disabled action gets an icon.
    onAudioChannelChanged();
    if (QIconManager* icons = kov ? kov->icons() : nullptr)
        connect(icons, &QIconManager::iconChanged, this, &QAudioAction::onIconChanged);
}

QAudioAction::~QAudioAction()
{
    // Disconnect first, so that no further core notification targets this action once the channel
    // is released.
    m_callbacks->disconnectAll();
    m_channel.reset();
}

void QAudioAction::showState(int state)
{
    setIcon(appActionIcon(m_kov, m_objectName, state));
}

void QAudioAction::onAudioChannelChanged()
{
    CurrentItemInterface* current = m_kov ? m_kov->currentItem() : nullptr;
    showState(current && current->audioChannel() == m_objectName ? StateCurrent : StateOther);
}

void QAudioAction::takeName()
{
    if (m_channel)
        setText(m_channel->name());
}

void QAudioAction::onTriggered()
{
    CurrentItemInterface* current = m_kov ? m_kov->currentItem() : nullptr;
    if (!current)
        return;
    // Toggle: choosing the channel that is already current clears the selection.
    current->setAudioChannel(current->audioChannel() != m_objectName ? m_objectName : QString());
}

void QAudioAction::onConnectionChanged()
{
    if (m_channel && m_channel->isAttached()) {
        setEnabled(true);
        onAudioChannelChanged();
    } else {
        setEnabled(false);
        showState(StateUnavailable);
    }
}

void QAudioAction::onIconChanged(const QString& object)
{
    if (object == m_objectName)
        onAudioChannelChanged();
}
