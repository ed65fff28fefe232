#include "QAudioGroupActionFactory.h"

#include "ChannelTree.h"

QAction* QAudioGroupActionFactory::createAction(QObject* parent, const QString& id, const QVariantHash& params)
{
    // LATER (QAudioGroupAction, issue 42): the action made with (root, id, params, parent).
    Q_UNUSED(parent)
    Q_UNUSED(id)
    Q_UNUSED(params)
    return nullptr;
}

void QAudioGroupActionFactory::listItems(QDomNode& parent)
{
    QDomElement folder =
        appendItem(parent, QStringLiteral("audioGroup"), tr("Audio channels"), QStringLiteral("folder"));
    QDomNode node = folder;
    appendChannelTree(m_kov, QStringLiteral("audio"), node);
}
