#pragma once

#include "QItemActionFactory.h"

#include <QCoreApplication>

// The "current" family: making each existing window the current one.
class QWindowCurrActionFactory : public QItemActionFactory
{
    Q_DECLARE_TR_FUNCTIONS(QWindowCurrActionFactory)

public:
    using QItemActionFactory::QItemActionFactory;

    QAction* createAction(QObject* parent, const QString& id, const QVariantHash& params) override;
    void listItems(QDomNode& parent) override;
};
