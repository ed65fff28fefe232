#pragma once

#include "QItemActionFactory.h"

#include <QCoreApplication>

// The "audioGroup" family: one folder item "audioGroup" holding the audio
// channels of the connected devices, grouped per device; the folder is
// there even when it stays empty.
class QAudioGroupActionFactory : public QItemActionFactory
{
    Q_DECLARE_TR_FUNCTIONS(QAudioGroupActionFactory)

public:
    using QItemActionFactory::QItemActionFactory;

    QAction* createAction(QObject* parent, const QString& id, const QVariantHash& params) override;
    void listItems(QDomNode& parent) override;
};
