/*
 * Declares the PtzSpeed factory: it fills a fixed list of speeds and builds a QPtzSpeedAction for
 * any id of that list.
 */
#pragma once

#include "QFixedListActionFactory.h"

#include <QCoreApplication>

// The "PtzSpeed" family: the PTZ speeds.
class QPtzSpeedActionFactory : public QFixedListActionFactory
{
    Q_DECLARE_TR_FUNCTIONS(QPtzSpeedActionFactory)

public:
    QPtzSpeedActionFactory(KovInterface* kov, int flags);

    QAction* createAction(QObject* parent, const QString& id, const QVariantHash& params) override;
};
