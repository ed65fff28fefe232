#pragma once

#include "QFixedListActionFactory.h"

#include <QCoreApplication>

// The "PtzIris" family: opening and closing the iris.
class QPtzIrisActionFactory : public QFixedListActionFactory
{
    Q_DECLARE_TR_FUNCTIONS(QPtzIrisActionFactory)

public:
    QPtzIrisActionFactory(KovInterface* kov, int flags);

    QAction* createAction(QObject* parent, const QString& id, const QVariantHash& params) override;
};
