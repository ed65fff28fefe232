/*
 * Registers the seven archive commands under the "ArchiveAction" family. Each action is made from
 * the id's last fields, which name the command passed to QArchiveAction.
 */
#include "QArchiveActionFactory.h"

#include "QArchiveAction.h"

QArchiveActionFactory::QArchiveActionFactory(KovInterface* kov, int flags)
    : QFixedListActionFactory(kov, flags, QStringLiteral("ArchiveAction"), QStringLiteral(""))
{
    add(QStringLiteral("stop"), tr("Stop"));
    add(QStringLiteral("play_back"), tr("Play Back"));
    add(QStringLiteral("play"), tr("Play X1"));
    add(QStringLiteral("play_x2"), tr("Play X2"));
    add(QStringLiteral("play_max"), tr("Play Max"));
    add(QStringLiteral("step_back"), tr("Step Back"));
    add(QStringLiteral("step_forward"), tr("Step Forward"));
}

QAction* QArchiveActionFactory::createAction(QObject* parent, const QString& id, const QVariantHash& params)
{
    // An id whose last fields name no command yields a disabled action.
    return new QArchiveAction(m_kov, lastFields(id), params, parent);
}
