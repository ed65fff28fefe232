#pragma once

#include "QQuickAccessChannelItem.h"

#include <QCoreApplication>

// The quick access list of the current device's inputs, for acknowledging a device input that is not acknowledged yet.
class QQuickAccessItemInputs : public QQuickAccessChannelItem
{
    Q_DECLARE_TR_FUNCTIONS(QQuickAccessItemInputs)

public:
    explicit QQuickAccessItemInputs(KovInterface* root);

    QString title() override;
    QString id() override;
    bool invoke(int index) override;
};
