#pragma once

#include "QItemActionFactory.h"

#include <QCoreApplication>

// The "output" family: the outputs of the connected devices, one item per
// device holding its outputs, named by their objects ("output.").
class QOutputActionFactory : public QItemActionFactory
{
    Q_DECLARE_TR_FUNCTIONS(QOutputActionFactory)

public:
    using QItemActionFactory::QItemActionFactory;

    QAction* createAction(QObject* parent, const QString& id, const QVariantHash& params) override;
    void listItems(QDomNode& parent) override;
};
