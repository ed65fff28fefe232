#pragma once

#include "QFixedListActionFactory.h"

#include <QCoreApplication>

// The "PtzMove" family: the camera's eight directions of motion.
class QPtzMoveActionFactory : public QFixedListActionFactory
{
    Q_DECLARE_TR_FUNCTIONS(QPtzMoveActionFactory)

public:
    QPtzMoveActionFactory(KovInterface* kov, int flags);

    QAction* createAction(QObject* parent, const QString& id, const QVariantHash& params) override;
};
