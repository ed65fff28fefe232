#pragma once

#include "QItemActionFactory.h"

#include <QCoreApplication>

// The "QuickAccessAction" family: opening each item of the quick access
// manager.
class QQuickAccessActionFactory : public QItemActionFactory
{
    Q_DECLARE_TR_FUNCTIONS(QQuickAccessActionFactory)

public:
    using QItemActionFactory::QItemActionFactory;

    QAction* createAction(QObject* parent, const QString& id, const QVariantHash& params) override;
    void listItems(QDomNode& parent) override;
};
