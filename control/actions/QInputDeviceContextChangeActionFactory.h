#pragma once

#include "QItemActionFactory.h"

#include <QCoreApplication>

// The "InputDeviceContextChangeAction" family: switching to the PTZ, view
// and zoom input contexts (neither the default nor the text context).
class QInputDeviceContextChangeActionFactory : public QItemActionFactory
{
    Q_DECLARE_TR_FUNCTIONS(QInputDeviceContextChangeActionFactory)

public:
    using QItemActionFactory::QItemActionFactory;

    QAction* createAction(QObject* parent, const QString& id, const QVariantHash& params) override;
    void listItems(QDomNode& parent) override;
};
