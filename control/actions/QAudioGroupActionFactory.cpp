/*
 * Creates audio group actions and lists their one folder item, passing the factory's core access
 * to QAudioGroupAction in both.
 */
#include "QAudioGroupActionFactory.h"

#include "QAudioGroupAction.h"

#include <new>

QAction* QAudioGroupActionFactory::createAction(QObject* parent, const QString& id, const QVariantHash& params)
{
    return new (std::nothrow) QAudioGroupAction(m_kov, id, params, parent);
}

void QAudioGroupActionFactory::listItems(QDomNode& parent)
{
    QAudioGroupAction::appendGroup(m_kov, parent);
}
