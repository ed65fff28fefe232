/*
 * Declares the PtzZoom factory: a fixed list of two zoom ids, each turned into a QPtzZoomAction.
 */
#pragma once

#include "QFixedListActionFactory.h"

#include <QCoreApplication>

// The "PtzZoom" family: zooming in and out.
class QPtzZoomActionFactory : public QFixedListActionFactory
{
    Q_DECLARE_TR_FUNCTIONS(QPtzZoomActionFactory)

public:
    QPtzZoomActionFactory(KovInterface* kov, int flags);

    QAction* createAction(QObject* parent, const QString& id, const QVariantHash& params) override;
};
