/*
 * Holds what channel actions share: the core object's name, the icon state last shown, and a
 * callback set bound to the GUI thread's task queue.
 */
#include "QChannelStateAction.h"

#include "KovCoreAccess.h"
#include "IconManagerInterface.h"
#include "KovInterface.h"
#include "QCoreCallback.h"

QChannelStateAction::QChannelStateAction(KovInterface* kov, const QString& objectName, QObject* parent)
    : QAction(parent)
    , m_kov(kov)
    , m_objectName(objectName)
    , m_callbacks(std::make_unique<QCoreCallback>(guiTaskQueue(kov)))
{
}

QChannelStateAction::~QChannelStateAction()
{
    unsubscribeAll();
}

void QChannelStateAction::showState(int state)
{
    // The state is recorded even without an icon manager, so iconState reports the requested
    // state.
    m_iconState = state;
    if (IconManagerInterface* icons = m_kov ? m_kov->iconManager() : nullptr)
        setIcon(icons->icon(m_objectName, state));
}

void QChannelStateAction::unsubscribeAll()
{
    m_callbacks->disconnectAll();
}

bool QChannelStateAction::canSubscribe() const
{
    return m_callbacks->queue() != nullptr;
}
