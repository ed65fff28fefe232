#pragma once

#include "QItemActionFactory.h"

#include <QCoreApplication>

// The "window" family: showing each existing window. Items carry
// "window." + the window name; the action is given the name alone.
class QWindowShowActionFactory : public QItemActionFactory
{
    Q_DECLARE_TR_FUNCTIONS(QWindowShowActionFactory)

public:
    using QItemActionFactory::QItemActionFactory;

    QAction* createAction(QObject* parent, const QString& id, const QVariantHash& params) override;
    void listItems(QDomNode& parent) override;

    // The window name of an id: everything after its first ".".
    static QString windowName(const QString& id);
};
