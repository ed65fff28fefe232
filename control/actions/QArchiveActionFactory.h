#pragma once

#include "QFixedListActionFactory.h"

#include <QCoreApplication>

// The "ArchiveAction" family: the transport commands of an archive player.
class QArchiveActionFactory : public QFixedListActionFactory
{
    Q_DECLARE_TR_FUNCTIONS(QArchiveActionFactory)

public:
    QArchiveActionFactory(KovInterface* kov, int flags);

    QAction* createAction(QObject* parent, const QString& id, const QVariantHash& params) override;
};
