#pragma once

#include "QItemActionFactory.h"

#include <QCoreApplication>

// The "input" family: the inputs of the connected devices, one item per
// device holding its inputs, named by their objects ("input.").
class QInputActionFactory : public QItemActionFactory
{
    Q_DECLARE_TR_FUNCTIONS(QInputActionFactory)

public:
    using QItemActionFactory::QItemActionFactory;

    QAction* createAction(QObject* parent, const QString& id, const QVariantHash& params) override;
    void listItems(QDomNode& parent) override;
};
