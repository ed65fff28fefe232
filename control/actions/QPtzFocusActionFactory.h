/*
 * Declares the factory that registers the two focus parameters and builds a held focus action from
 * the last field of an id.
 */
#pragma once

#include "QFixedListActionFactory.h"

#include <QCoreApplication>

// The "PtzFocus" family: focusing near and far.
class QPtzFocusActionFactory : public QFixedListActionFactory
{
    Q_DECLARE_TR_FUNCTIONS(QPtzFocusActionFactory)

public:
    QPtzFocusActionFactory(KovInterface* kov, int flags);

    QAction* createAction(QObject* parent, const QString& id, const QVariantHash& params) override;
};
