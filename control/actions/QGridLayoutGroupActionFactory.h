#pragma once

#include "QItemActionFactory.h"

#include <QCoreApplication>

// The "layoutGroup" family: the layout tree, whose layouts and groups
// resolve to the "layout" and "layoutGroup" factories.
class QGridLayoutGroupActionFactory : public QItemActionFactory
{
    Q_DECLARE_TR_FUNCTIONS(QGridLayoutGroupActionFactory)

public:
    using QItemActionFactory::QItemActionFactory;

    QAction* createAction(QObject* parent, const QString& id, const QVariantHash& params) override;
    void listItems(QDomNode& parent) override;
};
